import { defineConfig, globalIgnores } from 'eslint/config';
import nextVitals from 'eslint-config-next/core-web-vitals';
import nextTs from 'eslint-config-next/typescript';
import prettier from 'eslint-config-prettier';

// The feature folders of the web interface. Each one is reached from outside only
// through its index.ts, so that a folder can reorganise its files freely.
const FEATURES = [
  'client-core',
  'design-system',
  'frame',
  'assistant',
  'alerts',
  'monitoring',
  'investigation',
  'settings',
];

// Libraries that one folder wraps for all the others.
const LIBRARY_OWNERS = [
  { owner: 'design-system', patterns: ['@radix-ui/*', '@tanstack/react-table', 'recharts'] },
  { owner: 'frame', patterns: ['@xyflow/react'] },
  { owner: 'client-core', patterns: ['@microsoft/signalr'] },
];

function importFences(self) {
  const others = FEATURES.join('|');
  const patterns = [
    {
      regex: `^@/(${others})/.+`,
      message: 'Import another folder only through its index.ts (for example "@/client-core").',
    },
    {
      regex: `^(\\.\\./)+(${others})(/|$)`,
      message: 'Reach other folders through the "@/" alias and their index.ts, not relative paths.',
    },
  ];
  for (const { owner, patterns: libraryPatterns } of LIBRARY_OWNERS) {
    if (owner !== self) {
      patterns.push({
        group: libraryPatterns,
        message: `Only src/${owner} uses this library directly; use what it exports instead.`,
      });
    }
  }
  return ['error', { patterns }];
}

// Only the client core talks to the network and to the native shell's page API.
const shellAndNetworkFences = {
  'no-restricted-globals': [
    'error',
    { name: 'fetch', message: 'Only src/client-core calls fetch; use its Bridge client.' },
    { name: '__NORV__', message: 'Only src/client-core touches the shell globals.' },
    { name: '__NORV_INTERNALS__', message: 'Only src/client-core touches the shell globals.' },
  ],
  'no-restricted-syntax': [
    'error',
    {
      selector: 'MemberExpression[property.name=/^(__NORV__|__NORV_INTERNALS__|fetch)$/]',
      message: 'Only src/client-core calls fetch or touches the shell globals.',
    },
  ],
};

const folderConfigs = FEATURES.map((feature) => ({
  files: [`src/${feature}/**/*.{ts,tsx}`],
  rules: {
    'no-restricted-imports': importFences(feature),
    ...(feature === 'client-core' ? {} : shellAndNetworkFences),
  },
}));

export default defineConfig([
  ...nextVitals,
  ...nextTs,
  prettier,
  {
    rules: {
      '@typescript-eslint/consistent-type-imports': ['error', { fixStyle: 'inline-type-imports' }],
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      'import/no-default-export': 'error',
    },
  },
  {
    files: ['src/app/**/*.{ts,tsx}'],
    rules: { 'no-restricted-imports': importFences('app'), ...shellAndNetworkFences },
  },
  ...folderConfigs,
  {
    // Next.js requires default exports from its route files and configuration modules.
    files: [
      'src/app/**/{page,page.gallery,layout,not-found,error,loading}.tsx',
      '*.config.{ts,mts,mjs}',
      'eslint.config.mjs',
    ],
    rules: { 'import/no-default-export': 'off' },
  },
  globalIgnores([
    '.next/**',
    'out/**',
    'out-galleries/**',
    'out-package/**',
    'node_modules/**',
    'next-env.d.ts',
    'test-results/**',
  ]),
]);
