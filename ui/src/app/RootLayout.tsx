import { useState } from "react";
import { Outlet } from "react-router";
import { EndedNotice } from "./BrowserMode";
import { DemoBanner, isDemoMachine } from "./DemoBanner";
import { Sidebar } from "./Sidebar";

/** The frame of every page: the sidebar, the demo banner and the scrolling main area. */
export function RootLayout() {
  // Read once: the entry document does not change while the page lives.
  const [demo] = useState(isDemoMachine);
  return (
    <div className="flex h-full w-full bg-bg">
      <Sidebar />
      <div className="flex min-w-0 flex-1 flex-col">
        {demo ? <DemoBanner /> : null}
        <main className="relative min-h-0 min-w-0 flex-1 overflow-y-auto">
          <Outlet />
        </main>
      </div>
      <EndedNotice />
    </div>
  );
}
