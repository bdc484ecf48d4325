import type { ReactNode } from 'react';
import { SettingsSection } from '../common/settings-section';

const OLLAMA_MIT_LICENSE = `MIT License

Copyright (c) Ollama

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.
`;

function License({ name, license, children }: { name: string; license: string; children: ReactNode }) {
  return (
    <li className="flex flex-col gap-1 border-t border-border-subtle pt-3 first:border-t-0 first:pt-0">
      <div className="flex flex-wrap items-baseline gap-2">
        <h3 className="text-desktop-sm font-semibold text-text-primary">{name}</h3>
        <span className="text-desktop-xs text-text-tertiary">{license}</span>
      </div>
      {children}
    </li>
  );
}

export function AboutTab() {
  return (
    <SettingsSection
      title="Open-source licenses"
      description="Third-party software this app runs, and the licenses it ships under."
    >
      <ul className="flex flex-col gap-3">
        <License name="Ollama" license="MIT License">
          <p className="text-desktop-sm text-text-secondary">
            On-device AI inference runtime. Downloaded at first on-device AI use from Ollama’s official
            releases, checksum-verified against a pinned version, and run locally — it is not embedded in this
            installer, and model weights are pulled by your machine, never redistributed by Corvane.
          </p>
          <details className="text-desktop-sm">
            <summary className="cursor-pointer text-text-secondary hover:text-text-primary">
              View MIT license text
            </summary>
            <pre className="mt-2 overflow-x-auto rounded-data bg-surface-raised p-3 font-mono text-desktop-xs whitespace-pre-wrap text-text-secondary">
              {OLLAMA_MIT_LICENSE}
            </pre>
          </details>
        </License>
        <License name="Corvane engine & CLI" license="Mozilla Public License 2.0">
          <p className="text-desktop-sm text-text-secondary">
            The shared healthcare-standards engine (Corvane.Core) and the corvane CLI are open source under
            MPL-2.0.
          </p>
        </License>
      </ul>
      <p className="mt-4 text-desktop-xs text-text-tertiary">
        The complete third-party notice text also ships with the app beside the runtime manifest
        (ollama-NOTICE.txt).
      </p>
    </SettingsSection>
  );
}
