import { useEffect, useEffectEvent, useLayoutEffect, useMemo, useRef, useState, type ComponentType, type FocusEvent, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { Award, Copy, Download, EyeOff, ExternalLink, FolderOpen, Info, Layers, Play, Star, Trophy, type LucideProps } from "lucide-react";
import type { SteamGame } from "@/api";
import { useUiStore } from "@/app";
import { fallbackLabel } from "./libraryView";
import { useMarksStore } from "@/features/gameActions";
import { menuHeading, menuItems, nextEnabled, type MenuIconName, type MenuItemId } from "./menuItems";
import { menuPosition } from "./menuPosition";

const ICONS: Record<MenuIconName, ComponentType<LucideProps>> = {
  play: Play,
  download: Download,
  folder: FolderOpen,
  star: Star,
  hide: EyeOff,
  info: Info,
  trophy: Trophy,
  award: Award,
  external: ExternalLink,
  copy: Copy,
  layers: Layers,
};

const VIEWPORT_MARGIN = 8;

export interface GameMenuProps {
  game: SteamGame;
  x: number;
  y: number;
  onClose: () => void;
  onAction: (id: MenuItemId, game: SteamGame) => void;
}

/**
 * The card's context menu. It is drawn at the requested point first, measured,
 * and then moved so that it stays inside the viewport. It holds the focus
 * while open; the keys drive it only there, and the focus leaving closes it.
 */
export function GameMenu({ game, x, y, onClose, onAction }: GameMenuProps) {
  const chineseNames = useUiStore((state) => state.chineseNames);
  const favourite = useMarksStore((state) => state.favourites.includes(game.appid));
  const hidden = useMarksStore((state) => state.hidden.includes(game.appid));
  const items = useMemo(() => menuItems(game, chineseNames, { favourite, hidden }), [game, chineseNames, favourite, hidden]);
  const [active, setActive] = useState(0);
  const [position, setPosition] = useState({ left: x, top: y });
  const menuRef = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (!menu) return;
    const rect = menu.getBoundingClientRect();
    setPosition(menuPosition(x, y, rect.width, rect.height, window.innerWidth, window.innerHeight, VIEWPORT_MARGIN));
  }, [x, y]);

  // Keyboard users land in the menu and go back to where they were when it closes.
  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    menuRef.current?.focus({ preventScroll: true });
    return () => {
      if (previous?.isConnected) previous.focus({ preventScroll: true });
    };
  }, []);

  // The window listeners call the latest onClose, so that they are attached
  // once for the menu's whole life.
  const close = useEffectEvent(() => onClose());

  // Pointer, wheel and resize close the menu wherever they happen; the keys
  // act only while the focus is inside it (see onKeyDown below).
  useEffect(() => {
    function onPointerDown(event: MouseEvent) {
      if (menuRef.current && event.target instanceof Node && menuRef.current.contains(event.target)) return;
      close();
    }
    function onWheel() {
      close();
    }
    function onResize() {
      close();
    }
    document.addEventListener("mousedown", onPointerDown, true);
    window.addEventListener("wheel", onWheel, { capture: true, passive: true });
    window.addEventListener("resize", onResize);
    return () => {
      document.removeEventListener("mousedown", onPointerDown, true);
      window.removeEventListener("wheel", onWheel, { capture: true });
      window.removeEventListener("resize", onResize);
    };
  }, []);

  function onKeyDown(event: ReactKeyboardEvent<HTMLDivElement>) {
    switch (event.key) {
      case "Escape":
        event.preventDefault();
        event.stopPropagation();
        onClose();
        break;
      case "ArrowDown":
        event.preventDefault();
        setActive(nextEnabled(items, active, 1));
        break;
      case "ArrowUp":
        event.preventDefault();
        setActive(nextEnabled(items, active, -1));
        break;
      case "Enter":
        event.preventDefault();
        runItem(active);
        break;
      case "Tab":
        // The menu is one stop: leaving it closes it.
        onClose();
        break;
    }
  }

  // Focus that moves out of the menu (a click elsewhere, the window losing
  // it to another element) closes the menu.
  function onBlur(event: FocusEvent<HTMLDivElement>) {
    const next = event.relatedTarget;
    if (next instanceof Node && menuRef.current?.contains(next)) return;
    onClose();
  }

  function runItem(index: number) {
    const item = items[index];
    if (!item || item.disabled) return;
    onClose();
    onAction(item.id, game);
  }

  return (
    <div
      ref={menuRef}
      role="menu"
      tabIndex={-1}
      aria-label={`${fallbackLabel(game, chineseNames)} 的操作菜单`}
      onContextMenu={(event) => event.preventDefault()}
      onKeyDown={onKeyDown}
      onBlur={onBlur}
      // A press on an item keeps the focus on the menu, so it is not taken
      // for the focus leaving.
      onMouseDown={(event) => event.preventDefault()}
      className="fixed z-50 min-w-[212px] rounded-lg border border-line bg-panel p-1 shadow-2 outline-hidden"
      style={{ left: position.left, top: position.top }}
    >
      <div className="truncate px-2 py-1 text-2xs text-ink-faint" title={menuHeading(game, chineseNames)}>
        {menuHeading(game, chineseNames)}
      </div>
      {items.map((item, index) => {
        const Icon = ICONS[item.icon];
        const highlighted = index === active && !item.disabled;
        return (
          <div key={item.id}>
            {item.separatorAbove ? <div role="separator" className="my-1 h-px bg-line" /> : null}
            <button
              type="button"
              role="menuitem"
              tabIndex={-1}
              disabled={item.disabled}
              aria-disabled={item.disabled || undefined}
              data-highlighted={highlighted || undefined}
              onMouseEnter={() => setActive(index)}
              onClick={() => runItem(index)}
              className={`flex w-full items-center gap-2 rounded-md p-2 text-left text-sm ${
                highlighted ? "bg-acc-soft text-ink" : "text-ink-dim"
              } ${item.disabled ? "cursor-not-allowed opacity-40" : ""}`}
            >
              <Icon size={16} aria-hidden="true" className="shrink-0" />
              <span className="min-w-0 flex-1 truncate">{item.label}</span>
              {item.hint != null ? <span className="text-2xs text-ink-faint">{item.hint}</span> : null}
            </button>
          </div>
        );
      })}
    </div>
  );
}
