// Re-indents a JSON document by laying out its own tokens, so that only the white space
// between tokens changes. Reading the document into values and writing them out again
// would alter what was sent: a decimal's trailing zeros, a number past a double's range
// or precision, an escape, or a member repeated under the same name.

// Indentation grows with nesting: a document nested thousands deep would be laid out
// as billions of blanks, so past this length it is left as it stands.
const LAID_OUT_UP_TO = 32 * 1024 * 1024;

const OBJECT = 1;
const ARRAY = 2;

const SPACE = 0x20;
const TAB = 0x09;
const LF = 0x0a;
const CR = 0x0d;
const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const MINUS = 0x2d;
const PLUS = 0x2b;
const POINT = 0x2e;
const ZERO = 0x30;
const NINE = 0x39;

const isDigit = (code: number) => code >= ZERO && code <= NINE;
const isHex = (code: number) =>
  isDigit(code) || (code >= 0x41 && code <= 0x46) || (code >= 0x61 && code <= 0x66);
// The characters that may follow a backslash: " \ / b f n r t u.
const ESCAPES = new Set([0x22, 0x5c, 0x2f, 0x62, 0x66, 0x6e, 0x72, 0x74, 0x75]);

/** Reads one JSON document token by token; every `read*` returns where its token ends, or -1. */
class Reader {
  constructor(readonly text: string) {}

  skipBlanks(at: number): number {
    const { text } = this;
    while (at < text.length) {
      const code = text.charCodeAt(at);
      if (code !== SPACE && code !== TAB && code !== LF && code !== CR) break;
      at += 1;
    }
    return at;
  }

  readString(at: number): number {
    const { text } = this;
    if (text.charCodeAt(at) !== QUOTE) return -1;
    for (at += 1; at < text.length; at += 1) {
      const code = text.charCodeAt(at);
      if (code === QUOTE) return at + 1;
      if (code < SPACE) return -1;
      if (code !== BACKSLASH) continue;
      const escape = text.charCodeAt(at + 1);
      if (!ESCAPES.has(escape)) return -1;
      at += 1;
      if (escape !== 0x75) continue;
      for (let digit = 1; digit <= 4; digit += 1) if (!isHex(text.charCodeAt(at + digit))) return -1;
      at += 4;
    }
    return -1;
  }

  readNumber(at: number): number {
    const { text } = this;
    if (text.charCodeAt(at) === MINUS) at += 1;
    if (text.charCodeAt(at) === ZERO) at += 1;
    else if (isDigit(text.charCodeAt(at))) at = this.digits(at);
    else return -1;
    if (text.charCodeAt(at) === POINT) {
      if (!isDigit(text.charCodeAt(at + 1))) return -1;
      at = this.digits(at + 1);
    }
    const exponent = text.charCodeAt(at) | 0x20;
    if (exponent === 0x65) {
      at += 1;
      const sign = text.charCodeAt(at);
      if (sign === PLUS || sign === MINUS) at += 1;
      if (!isDigit(text.charCodeAt(at))) return -1;
      at = this.digits(at);
    }
    return at;
  }

  /** A string, number or literal; -1 for anything else. */
  readScalar(at: number): number {
    const code = this.text.charCodeAt(at);
    if (code === QUOTE) return this.readString(at);
    if (code === MINUS || isDigit(code)) return this.readNumber(at);
    for (const literal of ['true', 'false', 'null'])
      if (this.text.startsWith(literal, at)) return at + literal.length;
    return -1;
  }

  private digits(at: number): number {
    while (isDigit(this.text.charCodeAt(at))) at += 1;
    return at;
  }
}

/** Writes the laid-out text, refusing to grow past `LAID_OUT_UP_TO`. */
class Writer {
  text = '';
  private readonly indents = [''];

  write(piece: string): boolean {
    this.text += piece;
    return this.text.length <= LAID_OUT_UP_TO;
  }

  /** A line end and the indentation of `depth`. */
  newLine(depth: number): boolean {
    if (this.text.length + 1 + 2 * depth > LAID_OUT_UP_TO) return false;
    while (this.indents.length <= depth) this.indents.push(`${this.indents[this.indents.length - 1]}  `);
    return this.write(`\n${this.indents[depth]}`);
  }
}

/**
 * `text` laid out as JSON.stringify(value, null, 2) lays out a document, but from the
 * document's own tokens; null when it is not one JSON document or would lay out too long.
 * It reads the text once and keeps its open containers on a list, not the call stack.
 */
export function reindentJson(text: string): string | null {
  const reader = new Reader(text);
  const writer = new Writer();
  const open: number[] = [];
  let at = reader.skipBlanks(0);
  // Whether a value is expected next (else a comma or a closing bracket is).
  let isValueNext = true;
  for (;;) {
    if (isValueNext) {
      const code = text.charCodeAt(at);
      if (code === 0x7b || code === 0x5b) {
        const kind = code === 0x7b ? OBJECT : ARRAY;
        const close = kind === OBJECT ? '}' : ']';
        const next = reader.skipBlanks(at + 1);
        if (text[next] === close) {
          if (!writer.write(kind === OBJECT ? '{}' : '[]')) return null;
          at = reader.skipBlanks(next + 1);
          isValueNext = false;
          continue;
        }
        open.push(kind);
        if (!writer.write(kind === OBJECT ? '{' : '[') || !writer.newLine(open.length)) return null;
        at = kind === OBJECT ? readKey(reader, writer, next) : next;
        if (at < 0) return null;
        continue;
      }
      const end = reader.readScalar(at);
      if (end < 0 || !writer.write(text.slice(at, end))) return null;
      at = reader.skipBlanks(end);
      isValueNext = false;
      continue;
    }
    const kind = open[open.length - 1];
    if (kind === undefined) return at === text.length ? writer.text : null;
    const code = text.charCodeAt(at);
    if (code === 0x2c) {
      if (!writer.write(',') || !writer.newLine(open.length)) return null;
      const next = reader.skipBlanks(at + 1);
      at = kind === OBJECT ? readKey(reader, writer, next) : next;
      if (at < 0) return null;
      isValueNext = true;
      continue;
    }
    if (code !== (kind === OBJECT ? 0x7d : 0x5d)) return null;
    open.pop();
    if (!writer.newLine(open.length) || !writer.write(kind === OBJECT ? '}' : ']')) return null;
    at = reader.skipBlanks(at + 1);
  }
}

/** Writes a member's name and its colon; where its value starts, or -1. */
function readKey(reader: Reader, writer: Writer, at: number): number {
  const end = reader.readString(at);
  if (end < 0) return -1;
  const colon = reader.skipBlanks(end);
  if (reader.text.charCodeAt(colon) !== 0x3a) return -1;
  if (!writer.write(`${reader.text.slice(at, end)}: `)) return -1;
  return reader.skipBlanks(colon + 1);
}
