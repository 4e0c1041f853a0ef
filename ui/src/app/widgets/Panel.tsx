import type { ReactNode } from "react";
import { cx } from "./cx";

export interface PanelProps {
  className?: string;
  children?: ReactNode;
}

/** A raised surface; the caller sets the padding. */
export function Panel({ className, children }: PanelProps) {
  return <div className={cx("rounded-lg border bg-panel shadow-1", className)}>{children}</div>;
}
