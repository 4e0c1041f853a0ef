import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { coreClient, prefetchStartData, queryClient, startPresenceOutsideShell } from "@/api";
import { App } from "@/app/App";
import { applyTheme, followSystemTheme } from "@/app/theme/applyTheme";
import { useUiStore } from "@/app/store";
import { loadMarks } from "@/features/gameActions";
import "./index.css";

// Importing the store has already restored "zf-ui"; the theme goes on the
// document before React draws anything, so the first frame has the right colours.
applyTheme(useUiStore.getState().theme);
// "跟随系统" follows the system's scheme for as long as the page is open.
followSystemTheme(() => useUiStore.getState().theme);
// The transport is chosen once, here, and kept while the page lives. The
// first screen's data is asked for now, while React is still starting.
prefetchStartData(queryClient, coreClient());
// The favourites and hidden games are the settings file's, shared by every window and tab.
void loadMarks(coreClient());
// In a browser the page tells the local server that it is open (the browser
// mode ends once no page is).
startPresenceOutsideShell();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App queryClient={queryClient} />
    </StrictMode>,
  );
}
