import { LoaderCircle } from "lucide-react";

export interface SpinnerProps {
  label?: string;
}

/** A busy indicator; an empty label leaves the icon alone. */
export function Spinner({ label = "加载中" }: SpinnerProps) {
  return (
    <div role="status" aria-label={label === "" ? "加载中" : label} className="flex items-center gap-2 text-ink-dim">
      <LoaderCircle size={16} className="animate-spin" aria-hidden="true" />
      {label !== "" && <span className="text-sm">{label}</span>}
    </div>
  );
}
