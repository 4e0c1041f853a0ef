export { Panel } from "./Panel";

export { Button } from "./Button";

export { Spinner } from "./Spinner";

export { EmptyState } from "./EmptyState";

export { MissingValue } from "./MissingValue";

export { ErrorState } from "./ErrorState";

export { Badge } from "./Badge";

export { VirtualGrid, gridColumns } from "./VirtualGrid";
export type { GridLayout } from "./VirtualGrid";
export { QueryErrorState } from "./QueryErrorState";

export { Toast } from "./Toast";
