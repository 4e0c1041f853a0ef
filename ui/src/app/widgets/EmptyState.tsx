import { Inbox } from "lucide-react";
import type { ReactNode } from "react";

export interface EmptyStateProps {
  title: ReactNode;
  hint?: ReactNode;
  action?: ReactNode;
}

export function EmptyState({ title, hint, action }: EmptyStateProps) {
  return (
    <div className="flex flex-col items-center justify-center gap-3 py-10 text-center">
      <Inbox size={32} className="text-ink-faint" aria-hidden="true" />
      <div className="text-lg text-ink">{title}</div>
      {hint !== undefined && hint !== null && hint !== "" && (
        <div className="max-w-[42ch] text-sm text-ink-dim">{hint}</div>
      )}
      {action}
    </div>
  );
}
