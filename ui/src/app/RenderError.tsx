import { isRouteErrorResponse, useLocation, useNavigate, useRouteError } from "react-router";
import { errorTextOf } from "@/api";
import { ErrorState } from "@/app/widgets/ErrorState";

/** Text of whatever a route threw while rendering. */
function renderErrorText(error: unknown): string {
  if (isRouteErrorResponse(error)) return `${error.status} ${error.statusText}`.trim();
  return errorTextOf(error);
}

/**
 * Replaces the whole layout, sidebar included, when any route fails to
 * render: the error's text, centred, without code or retry.
 */
export function RenderError() {
  const error = useRouteError();
  return (
    <div className="flex h-full items-center justify-center bg-bg">
      <ErrorState detail={renderErrorText(error)} />
    </div>
  );
}

/**
 * A page that fails to render inside the layout: the sidebar stays, and
 * "重试" draws the page again (a navigation to the same address clears the
 * caught error).
 */
export function RouteError() {
  const error = useRouteError();
  const location = useLocation();
  const navigate = useNavigate();
  return (
    <div className="flex h-full items-center justify-center">
      <ErrorState
        detail={renderErrorText(error)}
        onRetry={() => void navigate({ pathname: location.pathname, search: location.search }, { replace: true })}
      />
    </div>
  );
}
