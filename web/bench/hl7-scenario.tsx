import { createElement } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { HL7MessageViewer, parseHL7Lines, tokenizeLine } from '@/investigation';

const FAMILY = ['DOE', 'SMITH', 'GARCIA', 'NGUYEN', 'OKAFOR', 'MÜLLER', 'ROSSI', 'TANAKA'];
const GIVEN = ['JANE', 'JOHN', 'MARIA', 'AN', 'CHIDI', 'LENA', 'LUCA', 'YUKI'];

/** A typical ADT message with the default delimiters. */
export function adtMessage(index: number): string {
  const family = FAMILY[index % FAMILY.length];
  const given = GIVEN[(index * 3) % GIVEN.length];
  const mrn = 100000 + index;
  return [
    `MSH|^~\\&|EPICADT|MAIN_HOSP|EMPI|MAIN_HOSP|20260220${String(index % 24).padStart(2, '0')}1530||ADT^A0${(index % 8) + 1}^ADT_A01|MSG-${mrn}|P|2.5.1`,
    `EVN|A0${(index % 8) + 1}|202602201530|||OP${index % 97}^NURSE^ANNE`,
    `PID|1||${mrn}^^^MAIN_HOSP^MR~${900000 + index}^^^SSA^SS||${family}^${given}^Q^^^^L||19${50 + (index % 50)}0${(index % 9) + 1}15|${index % 2 ? 'F' : 'M'}|||${index} MAIN ST^^SPRINGFIELD^IL^62701^USA^H||(217)555-${String(1000 + (index % 9000))}|||S||ACC-${mrn}`,
    `NK1|1|${family}^PAT|SPO|${index} MAIN ST^^SPRINGFIELD^IL^62701`,
    `PV1|1|I|4N^${400 + (index % 40)}^B^MAIN_HOSP||||1234^ATTEND^ALICE^^^^MD|||MED||||ADM|||||||||||||||||||||||||202602201500`,
    `PV2|||CHEST PAIN`,
    `AL1|1|DA|PCN^PENICILLIN^RXNORM|SV|HIVES`,
    `DG1|1||R07.9^CHEST PAIN UNSPECIFIED^I10||202602201530|A`,
    `IN1|1|BCBS^BLUE CROSS|555|BLUE CROSS IL|PO BOX 1^^CHICAGO^IL^60601`,
  ].join('\r');
}

const DECLARED: Record<string, string> = { '|': '#', '^': '$', '~': '*', '\\': '!', '&': '@' };

/** The same message with other encoding characters declared in its header. */
export function withDeclaredDelimiters(message: string): string {
  return message.replace(/[|^~\\&]/g, (character) => DECLARED[character] ?? character);
}

export function tokenizeAll(messages: readonly string[]): number {
  let tokens = 0;
  for (const message of messages) {
    for (const line of parseHL7Lines(message)) tokens += tokenizeLine(line).length;
  }
  return tokens;
}

export function longMessage(segments: number): string {
  const lines = [adtMessage(0).split('\r')[0]!];
  for (let index = 1; index < segments; index += 1) {
    lines.push(
      `OBX|${index}|NM|GLU^GLUCOSE^LN~2345-7^Glucose^LOINC||${90 + (index % 40)}|mg/dL^milligrams per deciliter|70-99|${index % 7 ? 'N' : 'H'}|||F|||20260220${String(index % 24).padStart(2, '0')}00`,
    );
  }
  return lines.join('\r');
}

/**
 * Mounts the viewer, committing its first render before it returns: every row is in the
 * page at once, and those far from the view hold their line as plain text.
 */
export function mountViewer(
  container: HTMLElement,
  message: string,
): { rowsOnFirstPaint: number; rowsDrawnInFull: number } {
  const root = createRoot(container);
  flushSync(() => root.render(createElement(HL7MessageViewer, { message, showReferenceTool: false })));
  const rows = container.querySelectorAll('[data-line]').length;
  return {
    rowsOnFirstPaint: rows,
    rowsDrawnInFull: rows - container.querySelectorAll('[data-plain-line]').length,
  };
}
