// The frame every page stands in: settings store, theme, layout and widgets.
export * from "@/app/widgets";
export { useUiStore, UI_STORAGE_KEY, UI_DEFAULTS, safeLocalStorage } from "./store";
export type { UiStore, UiSettings, Density } from "./store";
export { applyTheme } from "@/app/theme/applyTheme";
export type { Theme } from "@/app/theme/applyTheme";
export { NAV_ITEMS, isLinkActive } from "./navigation";
export {
  choiceField,
  flagField,
  idField,
  readSearch,
  rememberedSearch,
  textField,
  transient,
  useSearchState,
  writeSearch,
} from "./searchState";
export type { SearchField, SearchSchema, SearchUpdateOptions } from "./searchState";
