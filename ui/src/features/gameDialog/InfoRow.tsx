import type { ReactNode } from "react";

/** A label and its value spread to both ends; rows are separated by a rule. */
export function InfoRow({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div className="flex items-baseline justify-between gap-4 border-b border-line py-2 last:border-b-0">
      <span className="text-sm text-ink-faint">{label}</span>
      <span className="min-w-0 text-right text-sm break-all text-ink">{value}</span>
    </div>
  );
}
