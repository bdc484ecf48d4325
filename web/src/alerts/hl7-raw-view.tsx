'use client';

import { Fragment, useLayoutEffect, useMemo, useRef } from 'react';
import { cn } from '@/design-system';
import type { SelectedField } from './assistant-context';
import { hl7FieldDefinition } from './hl7-dictionary';
import { hl7Lines, isLocatedLine, parseLocator } from './hl7-evidence';

export interface Hl7RawViewProps {
  content: string;
  locatorPath: string | undefined;
  isWrapped: boolean;
  selectedField: SelectedField | null;
  onSelectField: (field: SelectedField) => void;
}

const DIM = 'text-text-tertiary';

/** The message line by line, fields as buttons, the finding's line and field marked and centred. */
export function Hl7RawView({
  content,
  locatorPath,
  isWrapped,
  selectedField,
  onSelectField,
}: Hl7RawViewProps) {
  const lines = useMemo(() => hl7Lines(content), [content]);
  const locator = parseLocator(locatorPath);
  const boxRef = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    const line = box.querySelector<HTMLElement>('[data-evidence-line]');
    if (!line) return;
    const boxRect = box.getBoundingClientRect();
    const lineRect = line.getBoundingClientRect();
    const lineTop = lineRect.top - boxRect.top + box.scrollTop;
    const top = Math.max(0, lineTop - (box.clientHeight - lineRect.height) / 2);
    const field = box.querySelector<HTMLElement>('[data-evidence-field="marked"]');
    let left = box.scrollLeft;
    if (field) {
      const fieldRect = field.getBoundingClientRect();
      const fieldLeft = fieldRect.left - boxRect.left + box.scrollLeft;
      left = Math.max(0, fieldLeft - box.clientWidth / 2 + fieldRect.width / 2);
    }
    box.scrollTo({ top, left });
  }, [content, locatorPath]);

  return (
    <div>
      <p className="border-b border-border-subtle px-3 py-1 text-desktop-xs text-text-tertiary">
        HL7 message
      </p>
      <div
        ref={boxRef}
        data-testid="hl7-raw"
        className={cn(
          'max-h-[360px] overflow-auto p-2 font-mono text-[12px] leading-5',
          isWrapped ? 'break-all whitespace-pre-wrap' : 'whitespace-pre',
        )}
      >
        {lines.map((line) => {
          const isMarkedLine = isLocatedLine(line, locator);
          return (
            <div
              key={line.number}
              data-evidence-line={isMarkedLine ? locatorPath : undefined}
              className={cn('flex gap-3 rounded-[2px] px-1', isMarkedLine && 'bg-status-warning/10')}
            >
              <span aria-hidden className="w-6 shrink-0 text-right text-text-tertiary select-none">
                {line.number}
              </span>
              <span className={cn(!isWrapped && 'whitespace-pre')}>
                <span className="font-semibold text-accent-current">{line.segment}</span>
                {line.fields.map((field) => {
                  const isMarked = isMarkedLine && locator?.field === field.number;
                  const definition = hl7FieldDefinition(line.segment, field.number);
                  const path = `${line.segment}.${field.number}`;
                  const isSelected =
                    selectedField?.path === path && selectedField.value === (field.text || 'Empty');
                  return (
                    <Fragment key={field.number}>
                      <span className={DIM}>|</span>
                      <button
                        type="button"
                        title={`${path} · ${definition.name}`}
                        data-evidence-field={isMarked ? 'marked' : undefined}
                        onClick={() =>
                          onSelectField({
                            path,
                            label: definition.name,
                            description: definition.description,
                            value: field.text === '' ? 'Empty' : field.text,
                          })
                        }
                        className={cn(
                          'rounded-[2px] font-mono hover:bg-surface-overlay focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
                          isMarked && 'bg-status-error/20 font-semibold text-status-error',
                          isSelected && 'ring-1 ring-accent-current',
                        )}
                      >
                        {field.text.split('^').map((component, index) => (
                          <Fragment key={index}>
                            {index > 0 && <span className={DIM}>^</span>}
                            <span
                              className={cn(
                                isMarked && locator?.component === index + 1 && 'underline decoration-2',
                              )}
                            >
                              {component}
                            </span>
                          </Fragment>
                        ))}
                      </button>
                    </Fragment>
                  );
                })}
              </span>
            </div>
          );
        })}
      </div>
      {selectedField && (
        <div data-testid="field-strip" className="border-t border-border-subtle px-3 py-2 text-desktop-xs">
          <p>
            <span className="font-mono font-semibold">{selectedField.path}</span> · {selectedField.label}
          </p>
          <p className="text-text-secondary">{selectedField.description}</p>
          <p className="mt-1 font-mono break-all">{selectedField.value}</p>
        </div>
      )}
    </div>
  );
}
