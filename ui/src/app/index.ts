// The frame every page stands in: settings store, theme, layout and widgets.
export * from "@/app/widgets";
export { useUiStore, safeLocalStorage } from "./store";
export type { Density } from "./store";

export type { Theme } from "@/app/theme/applyTheme";
export { useSidebarCollapsed, useToggleSidebar } from "./narrowWindow";
export { choiceField, flagField, idField, textField, transient, useSearchState } from "./searchState";
export type { SearchSchema } from "./searchState";
