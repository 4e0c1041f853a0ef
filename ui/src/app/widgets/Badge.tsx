import type { ReactNode } from "react";
import { cx } from "./cx";

type BadgeTone = "neutral" | "acc" | "gold" | "ok" | "warn";

export interface BadgeProps {
  tone?: BadgeTone;
  className?: string;
  children?: ReactNode;
}

const TONES: Record<BadgeTone, string> = {
  neutral: "bg-panel-2 text-ink-dim",
  acc: "bg-acc-soft text-acc",
  gold: "bg-gold-soft text-gold",
  ok: "bg-gold-soft text-ok",
  warn: "bg-gold-soft text-warn",
};

export function Badge({ tone = "neutral", className, children }: BadgeProps) {
  return (
    <span
      className={cx("inline-flex items-center rounded-full px-2 py-[2px] text-2xs font-medium", TONES[tone], className)}
    >
      {children}
    </span>
  );
}
