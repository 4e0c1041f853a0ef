import { Outlet } from "react-router";
import { Sidebar } from "./Sidebar";

/** The frame of every page: the sidebar and the scrolling main area. */
export function RootLayout() {
  return (
    <div className="flex h-full w-full bg-bg">
      <Sidebar />
      <main className="relative min-w-0 flex-1 overflow-y-auto">
        <Outlet />
      </main>
    </div>
  );
}
