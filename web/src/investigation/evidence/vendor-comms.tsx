'use client';

import { Check, Mail } from 'lucide-react';
import { useState } from 'react';
import { Badge, BridgeTextBlock, Button, displayText, EmptyState, type BadgeVariant } from '@/design-system';

export interface VendorCommunication {
  id: string;
  vendorContact: string;
  draftSubject: string;
  draftBody: string;
  status: 'Draft' | 'Sent' | 'ResponseReceived' | (string & {});
  responseNotes?: string;
}

const STATUS: Record<string, { variant: BadgeVariant; label: string }> = {
  Draft: { variant: 'warning', label: 'Draft' },
  Sent: { variant: 'info', label: 'Sent' },
  ResponseReceived: { variant: 'info', label: 'Response Received' },
};

export function communicationStatus(status: string): { key: string; variant: BadgeVariant; label: string } {
  const key = status in STATUS ? status : 'Draft';
  return { key, ...STATUS[key]! };
}

export function VendorCommunicationList({
  communications,
  onSend,
}: {
  communications: readonly VendorCommunication[];
  onSend?: (id: string) => void;
}) {
  const [openId, setOpenId] = useState<string | null>(null);
  return (
    <ul className="flex flex-col gap-2">
      {communications.map((communication) => {
        const status = communicationStatus(communication.status);
        const isOpen = openId === communication.id;
        return (
          <li key={communication.id} className="rounded-surface border border-shell-border bg-surface-panel">
            <div
              role="button"
              tabIndex={0}
              aria-expanded={isOpen}
              onClick={() => setOpenId(isOpen ? null : communication.id)}
              onKeyDown={(event) => {
                if (event.key !== 'Enter' && event.key !== ' ') return;
                event.preventDefault();
                setOpenId(isOpen ? null : communication.id);
              }}
              className="flex cursor-pointer items-center gap-2 p-3 text-desktop-sm"
            >
              <span className="font-medium">{displayText(communication.vendorContact)}</span>
              <Badge size="sm" variant={status.variant}>
                {status.label}
              </Badge>
              <span className="min-w-0 flex-1 truncate text-text-secondary">
                {displayText(communication.draftSubject)}
              </span>
              {status.key === 'Draft' && onSend && (
                <Button
                  size="sm"
                  onClick={(event) => {
                    event.stopPropagation();
                    onSend(communication.id);
                  }}
                >
                  Send
                </Button>
              )}
              {communication.responseNotes && (
                <Check aria-label="Response received" size={14} className="text-status-success" />
              )}
            </div>
            {isOpen && (
              <div className="border-t border-shell-border p-3 text-desktop-sm">
                <h4 className="text-desktop-xs text-text-secondary">Subject</h4>
                <BridgeTextBlock text={communication.draftSubject} />
                <h4 className="mt-2 text-desktop-xs text-text-secondary">Body</h4>
                <BridgeTextBlock text={communication.draftBody} />
                {communication.responseNotes && (
                  <>
                    <h4 className="mt-2 text-desktop-xs text-text-secondary">Vendor Response</h4>
                    <BridgeTextBlock text={communication.responseNotes} />
                  </>
                )}
              </div>
            )}
          </li>
        );
      })}
    </ul>
  );
}

export function VendorCommsScreen({
  communications = [],
  onSend,
}: {
  communications?: readonly VendorCommunication[];
  onSend?: (id: string) => void;
}) {
  return (
    <div className="flex h-full flex-col gap-4 overflow-auto p-desktop-md">
      <h1 className="cv-text-title flex items-center gap-2">
        <Mail aria-hidden size={18} className="text-accent-current" />
        Vendor Communications
      </h1>
      {communications.length === 0 ? (
        <EmptyState
          title="No vendor communications"
          description="When Norv detects a deviation caused by a vendor change (EHR upgrade, code system migration), you can draft and track communications to the responsible vendor team here."
        />
      ) : (
        <VendorCommunicationList communications={communications} onSend={onSend} />
      )}
    </div>
  );
}
