import type { Metadata } from 'next';
import type { ReactNode } from 'react';
import './fonts.css';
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
