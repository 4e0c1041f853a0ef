import { Link } from "react-router";
import { EmptyState } from "@/app/widgets/EmptyState";

/** Shown inside the layout for a path that matches no route. */
export function NotFound() {
  return (
    <EmptyState
      title="页面不存在"
      hint="这个地址没有对应的页面。"
      action={
        <Link to="/" className="text-sm text-acc hover:underline">
          回到概览
        </Link>
      }
    />
  );
}
