import type { Metadata } from 'next';
import type { ReactNode } from 'react';
// Fonts are served with the page from the local packages, the whole weight range
// of each family; nothing is fetched from the network.
import '@fontsource/inter/latin-100.css';
import '@fontsource/inter/latin-200.css';
import '@fontsource/inter/latin-300.css';
import '@fontsource/inter/latin-400.css';
import '@fontsource/inter/latin-500.css';
import '@fontsource/inter/latin-600.css';
import '@fontsource/inter/latin-700.css';
import '@fontsource/inter/latin-800.css';
import '@fontsource/inter/latin-900.css';
import '@fontsource/jetbrains-mono/latin-100.css';
import '@fontsource/jetbrains-mono/latin-200.css';
import '@fontsource/jetbrains-mono/latin-300.css';
import '@fontsource/jetbrains-mono/latin-400.css';
import '@fontsource/jetbrains-mono/latin-500.css';
import '@fontsource/jetbrains-mono/latin-600.css';
import '@fontsource/jetbrains-mono/latin-700.css';
import '@fontsource/jetbrains-mono/latin-800.css';
import './globals.css';
import { NorvAppShell } from '@/frame';

export const metadata: Metadata = {
  title: 'Norv by Corvane Health',
  description:
    'Watch live HL7/FHIR/NCPDP traffic, validate in real time, alert on failures, and recommend fixes.',
};

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    <html lang="en">
      <body className="min-h-screen">
        <NorvAppShell>{children}</NorvAppShell>
      </body>
    </html>
  );
}
