import type { RouteObject } from "react-router";
import CollectionsPage from "@/pages/collections/CollectionsPage";
import LibraryPage from "@/pages/library/LibraryPage";
import OverviewPage from "@/pages/overview/OverviewPage";
import PlatformsPage from "@/pages/platforms/PlatformsPage";
import SettingsPage from "@/pages/settings/SettingsPage";
import { NotFound } from "./NotFound";
import { RenderError, RouteError } from "./RenderError";
import { RootLayout } from "./RootLayout";

/** One root route with the layout and the five pages below it. */
export const routes: RouteObject[] = [
  {
    path: "/",
    element: <RootLayout />,
    errorElement: <RenderError />,
    children: [
      {
        // A page that fails to render is replaced inside the layout, so the
        // sidebar stays usable; only a failing layout takes the whole window.
        errorElement: <RouteError />,
        children: [
          { index: true, element: <OverviewPage /> },
          { path: "library", element: <LibraryPage /> },
          { path: "collections", element: <CollectionsPage /> },
          { path: "platforms", element: <PlatformsPage /> },
          { path: "settings", element: <SettingsPage /> },
          { path: "*", element: <NotFound /> },
        ],
      },
    ],
  },
];
