import type { ReactNode } from "react";
import { Panel } from "@/app";

/** One figure of the overview with its title. */
export function StatCard({ title, value, hint }: { title: string; value: ReactNode; hint?: string }) {
  return (
    <Panel className="p-4">
      <div className="text-xs text-ink-dim">{title}</div>
      <div className="mt-2 text-2xl font-semibold text-ink">{value}</div>
      {hint ? <div className="mt-1 text-xs text-ink-faint">{hint}</div> : null}
    </Panel>
  );
}
