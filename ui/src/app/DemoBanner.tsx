import { Info } from "lucide-react";

/** The text of the banner every page shows on the demo machine. */
export const DEMO_BANNER_TEXT = "演示库：这里是随程序附带的示例数据，不是你的游戏库。不带 --demo 重新打开即可回到你自己的库。";

/**
 * True when the native side marked the entry document as the demo machine's
 * (`zenfold --demo`, in the window and in `zenfold serve` alike). The mark is
 * a meta element, so no command's result carries it.
 */
export function isDemoMachine(doc: Document | undefined = typeof document === "undefined" ? undefined : document): boolean {
  return doc?.querySelector('meta[name="zf-demo"][content="1"]') != null;
}

/** A slim line above every page saying that the data is the demo's. */
export function DemoBanner() {
  return (
    <div
      role="note"
      className="flex items-center gap-2 border-b border-line bg-gold-soft px-6 py-1 text-xs text-ink-dim"
      data-testid="demo-banner"
    >
      <Info size={14} aria-hidden="true" className="shrink-0 text-gold" />
      <span className="truncate" title={DEMO_BANNER_TEXT}>
        {DEMO_BANNER_TEXT}
      </span>
    </div>
  );
}
