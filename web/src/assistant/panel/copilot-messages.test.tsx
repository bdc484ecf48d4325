import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { AssistantMessage } from '../ai-threads';
import { CopilotMessages } from './copilot-messages';
import { REPLY_DRAWN_LENGTH } from './reply-text';

const reply = (content: string): AssistantMessage => ({
  id: 'm-2',
  role: 'assistant',
  content,
  timestamp: '2026-03-10T10:00:01Z',
});
const question: AssistantMessage = {
  id: 'm-1',
  role: 'user',
  content: 'How is the ADT feed?',
  timestamp: '2026-03-10T10:00:00Z',
};

describe('a streamed reply as the conversation draws it', () => {
  it('draws the whole text after every batch of pieces, in blocks of bounded length', () => {
    const pieces = Array.from(
      { length: 60 },
      (_, index) => `${index % 25 === 0 ? '\n\n' : ''}d${index} ${'segment PV1 error '.repeat(12)}`,
    );
    let text = '';
    const { container, rerender } = render(<CopilotMessages messages={[question]} streaming />);
    for (let index = 0; index < pieces.length; index += 1) {
      text += pieces[index];
      if (index % 13 !== 12 && index !== pieces.length - 1) continue;
      rerender(<CopilotMessages messages={[question, reply(text)]} streaming />);
      const drawn = container.querySelector('[data-slot="reply-text"]')!;
      expect(drawn.textContent).toBe(text);
      expect(drawn.children.length).toBeGreaterThan(1);
    }
    rerender(<CopilotMessages messages={[question, reply(text)]} streaming={false} />);
    expect(container.querySelector('[data-slot="reply-text"]')!.textContent).toBe(pieces.join(''));
  });

  it('draws the beginning of a reply past the drawn length and offers the whole', () => {
    const text = `${'segment PV1 error '.repeat(REPLY_DRAWN_LENGTH / 8)}end`;
    render(<CopilotMessages messages={[question, reply(text)]} streaming={false} />);
    const drawn = document.querySelector('[data-slot="reply-text"]')!;
    expect(drawn.textContent).toBe(text.slice(0, REPLY_DRAWN_LENGTH));
    expect(
      screen.getByRole('button', { name: `Show all ${text.length.toLocaleString('en-US')} characters` }),
    ).toBeDefined();
  });
});
