'use client';

import { AlertCircle, AlertTriangle, CheckCircle2, Info, X, type LucideIcon } from 'lucide-react';
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';
import { displayText } from './display-text';
import { cn } from './lib/cn';
import { useIsClient } from './lib/use-is-client';

export type ToastVariant = 'success' | 'error' | 'warning' | 'info';

export interface ToastAction {
  label: string;
  onClick: () => void;
}

export interface Toast {
  id: string;
  variant: ToastVariant;
  title: string;
  description?: string;
  action?: ToastAction;
  duration: number;
}

export interface ToastOptions {
  description?: string;
  action?: ToastAction;
  /** Milliseconds; 0 keeps the toast until it is dismissed. */
  duration?: number;
}

export interface ToastApi {
  success: (title: string, options?: ToastOptions) => string;
  error: (title: string, options?: ToastOptions) => string;
  warning: (title: string, options?: ToastOptions) => string;
  info: (title: string, options?: ToastOptions) => string;
  dismiss: (id: string) => void;
}

export const MAX_TOASTS = 5;
export const DEFAULT_TOAST_DURATION = 5000;

/** Appends a toast, keeping only the newest ones. */
export function addToast(list: readonly Toast[], toast: Toast): Toast[] {
  return [...list.slice(-(MAX_TOASTS - 1)), toast];
}

const ToastContext = createContext<ToastApi | null>(null);

const VARIANTS: Record<ToastVariant, { icon: LucideIcon; stripe: string; text: string }> = {
  success: { icon: CheckCircle2, stripe: 'bg-status-success', text: 'text-status-success' },
  error: { icon: AlertCircle, stripe: 'bg-status-error', text: 'text-status-error' },
  warning: { icon: AlertTriangle, stripe: 'bg-status-warning', text: 'text-status-warning' },
  info: { icon: Info, stripe: 'bg-status-info', text: 'text-status-info' },
};

function ToastItem({ toast, onDismiss }: { toast: Toast; onDismiss: (id: string) => void }) {
  const { icon: Glyph, stripe, text } = VARIANTS[toast.variant];
  useEffect(() => {
    if (toast.duration <= 0) return;
    const timer = window.setTimeout(() => onDismiss(toast.id), toast.duration);
    return () => window.clearTimeout(timer);
  }, [toast.id, toast.duration, onDismiss]);
  return (
    <div
      data-slot="toast"
      data-variant={toast.variant}
      role={toast.variant === 'error' ? 'alert' : 'status'}
      className="pointer-events-auto relative flex w-[360px] max-w-[calc(100vw-2rem)] gap-3 overflow-hidden rounded-modal border border-border-default bg-surface-elevated py-3 pr-10 pl-5 text-text-primary shadow-console-lg"
    >
      <span aria-hidden className={cn('absolute inset-y-0 left-0 w-1', stripe)} />
      <Glyph aria-hidden size={16} className={cn('mt-0.5 shrink-0', text)} />
      <div className="min-w-0 flex-1">
        <p className="text-desktop-sm font-semibold">{displayText(toast.title)}</p>
        {toast.description && (
          <p className="mt-0.5 text-desktop-sm text-text-secondary">{displayText(toast.description)}</p>
        )}
        {toast.action && (
          <button
            type="button"
            onClick={toast.action.onClick}
            className="mt-1 text-desktop-sm font-medium text-accent-current hover:underline focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
          >
            {toast.action.label}
          </button>
        )}
      </div>
      <button
        type="button"
        aria-label="Dismiss notification"
        onClick={() => onDismiss(toast.id)}
        className="absolute top-2 right-2 flex size-7 items-center justify-center rounded-data text-text-tertiary hover:bg-surface-overlay hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
      >
        <X aria-hidden size={14} />
      </button>
    </div>
  );
}

export function ToastProvider({ children }: { children: ReactNode }) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const isMounted = useIsClient();
  const nextNumber = useRef(1);

  const dismiss = useCallback((id: string) => {
    setToasts((list) => list.filter((toast) => toast.id !== id));
  }, []);

  const api = useMemo<ToastApi>(() => {
    const show =
      (variant: ToastVariant) =>
      (title: string, options: ToastOptions = {}) => {
        const id = `toast-${nextNumber.current++}`;
        const toast: Toast = {
          id,
          variant,
          title,
          description: options.description,
          action: options.action,
          duration: options.duration ?? DEFAULT_TOAST_DURATION,
        };
        setToasts((list) => addToast(list, toast));
        return id;
      };
    return {
      success: show('success'),
      error: show('error'),
      warning: show('warning'),
      info: show('info'),
      dismiss,
    };
  }, [dismiss]);

  return (
    <ToastContext.Provider value={api}>
      {children}
      {isMounted &&
        createPortal(
          <div
            data-slot="toast-region"
            aria-live="polite"
            className="pointer-events-none fixed top-4 right-4 z-toast flex flex-col gap-2"
          >
            {toasts.map((toast) => (
              <ToastItem key={toast.id} toast={toast} onDismiss={dismiss} />
            ))}
          </div>,
          document.body,
        )}
    </ToastContext.Provider>
  );
}

export function useToast(): ToastApi {
  const api = useContext(ToastContext);
  if (!api) throw new Error('useToast must be used within ToastProvider');
  return api;
}

export function useToastOptional(): ToastApi | null {
  return useContext(ToastContext);
}
