import { useEffect, useEffectEvent, useId, useLayoutEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type ReactNode } from "react";
import { X } from "lucide-react";
import { type SteamGame } from "@/api";
import { appTypeLabel, CoverImage } from "@/shared";
import { Button, useUiStore } from "@/app";
import { AchievementsTab } from "./AchievementsTab";
import { BadgesTab } from "./BadgesTab";
import { DetailTab } from "./DetailTab";
import { useFocusTrap } from "./focusTrap";
import { fallbackLabel } from "./gameLabel";

export type DialogTab = "detail" | "achievements" | "badges";

const TABS: { id: DialogTab; label: string }[] = [
  { id: "detail", label: "详情" },
  { id: "achievements", label: "成就" },
  { id: "badges", label: "卡牌与徽章" },
];

export interface GameDialogProps {
  game: SteamGame;
  tab: DialogTab;
  /** Given, the tab is the caller's (kept in the address); else the dialog keeps it. */
  onTabChange?: (tab: DialogTab) => void;
  onClose: () => void;
  /** Buttons of the page's own (start, install, favourite) in the heading. */
  actions?: ReactNode;
}

/** Modal detail of one library game with its three tabs. */
export function GameDialog({ game, tab, onTabChange, onClose, actions }: GameDialogProps) {
  const [ownTab, setOwnTab] = useState<DialogTab>(tab);
  const current = onTabChange ? tab : ownTab;
  const setCurrent = onTabChange ?? setOwnTab;
  const dialogRef = useRef<HTMLDivElement>(null);
  const tabIdBase = useId();
  useFocusTrap(dialogRef);

  // A new request (another tab or another game) starts at the requested tab.
  const [requested, setRequested] = useState({ tab, appid: game.appid });
  if (requested.tab !== tab || requested.appid !== game.appid) {
    setRequested({ tab, appid: game.appid });
    setOwnTab(tab);
  }

  const close = useEffectEvent(() => onClose());
  // Listening from the moment the dialog is in the document: a dialog opened
  // through the address renders as a transition, whose ordinary effects may
  // run only after the next frame, and an Escape pressed meanwhile would be lost.
  useLayoutEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      if (event.key === "Escape") close();
    }
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    dialogRef.current?.focus({ preventScroll: true });
    return () => {
      if (previous?.isConnected) previous.focus({ preventScroll: true });
    };
  }, []);

  const chineseNames = useUiStore((state) => state.chineseNames);
  const title = fallbackLabel(game, chineseNames);
  const tabRefs = useRef(new Map<DialogTab, HTMLButtonElement>());

  // Arrow keys walk the tabs (wrapping), Home and End jump to the ends; the
  // chosen tab is shown and takes the focus.
  function onTabKeyDown(event: ReactKeyboardEvent<HTMLDivElement>) {
    const index = TABS.findIndex(({ id }) => id === current);
    let next: number;
    if (event.key === "ArrowRight") next = (index + 1) % TABS.length;
    else if (event.key === "ArrowLeft") next = (index + TABS.length - 1) % TABS.length;
    else if (event.key === "Home") next = 0;
    else if (event.key === "End") next = TABS.length - 1;
    else return;
    event.preventDefault();
    const id = TABS[next].id;
    setCurrent(id);
    tabRefs.current.get(id)?.focus();
  }

  return (
    <div
      className="fixed inset-0 z-40 flex items-center justify-center bg-[rgb(0_0_0/0.6)] p-6"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={dialogRef}
        role="dialog"
        aria-modal="true"
        aria-label={`${title} 的信息`}
        tabIndex={-1}
        className="flex h-[min(86vh,720px)] w-full max-w-[860px] flex-col overflow-hidden rounded-lg border border-line bg-panel shadow-2 outline-hidden"
      >
        <div className="flex items-center gap-3 border-b border-line px-5 py-4">
          <div className="h-[54px] w-9 shrink-0 overflow-hidden rounded-sm bg-bg-2">
            <CoverImage appid={game.appid} alt="" className="h-full w-full object-cover" />
          </div>
          <div className="min-w-0 flex-1">
            <div className="truncate text-lg text-ink" title={title}>
              {title}
            </div>
            <div className="text-2xs text-ink-faint">
              #{game.appid}
              {game.appType != null && game.appType !== "" ? ` · ${appTypeLabel(game.appType)}` : ""}
            </div>
          </div>
          {actions}
          <Button size="sm" onClick={onClose} className="shrink-0" aria-label="关闭">
            <X size={16} aria-hidden="true" />
          </Button>
        </div>
        <div className="flex gap-1 border-b border-line px-5 py-2" role="tablist" aria-label="信息分页" onKeyDown={onTabKeyDown}>
          {TABS.map(({ id, label }) => (
            <button
              key={id}
              type="button"
              role="tab"
              id={`${tabIdBase}-${id}`}
              aria-selected={current === id}
              aria-controls={`${tabIdBase}-panel`}
              tabIndex={current === id ? 0 : -1}
              ref={(element) => {
                if (element) tabRefs.current.set(id, element);
                else tabRefs.current.delete(id);
              }}
              onClick={() => setCurrent(id)}
              className={`rounded-md px-3 py-1 text-sm ${
                current === id ? "bg-acc-soft text-acc" : "text-ink-faint hover:bg-panel-2"
              }`}
            >
              {label}
            </button>
          ))}
        </div>
        <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4" role="tabpanel" id={`${tabIdBase}-panel`} aria-labelledby={`${tabIdBase}-${current}`}>
          {current === "detail" ? <DetailTab game={game} /> : null}
          {current === "achievements" ? <AchievementsTab appid={game.appid} /> : null}
          {current === "badges" ? <BadgesTab appid={game.appid} /> : null}
        </div>
      </div>
    </div>
  );
}
