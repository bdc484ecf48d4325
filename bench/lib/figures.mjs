// How the benchmarks summarise their samples.

/** The middle sample (the upper of the two middle ones for an even count). */
export const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** The range of the samples in whole milliseconds, as "min–max ms". */
export const spread = (values) =>
  `${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)} ms`;
