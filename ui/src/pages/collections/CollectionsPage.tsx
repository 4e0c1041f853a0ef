import { Link } from "react-router";
import type { SteamCollection } from "@/api";
import { useCollections } from "@/api";
import { Badge, EmptyState, Panel, QueryErrorState, Spinner } from "@/app";

/**
 * The count line under a collection's name. A dynamic collection without
 * listed members is not empty: Steam computes its members from the filter,
 * and the file does not list them.
 */
export function collectionSummary(collection: Pick<SteamCollection, "appids" | "removed" | "dynamic">): string {
  if (collection.dynamic && collection.appids.length === 0) {
    const computed = "动态筛选 · 成员由 Steam 计算";
    return collection.removed > 0 ? `${computed} · 已移除 ${collection.removed}` : computed;
  }
  let text = `${collection.appids.length} 款`;
  if (collection.removed > 0) text += ` · 已移除 ${collection.removed}`;
  if (collection.dynamic) text += " · 动态筛选";
  return text;
}

/** The Library page limited to one collection. */
function collectionViewPath(id: string): string {
  return `/library?${new URLSearchParams({ collection: id }).toString()}`;
}

// Each card opens the wall limited to its collection.
function CollectionCard({ collection }: { collection: SteamCollection }) {
  return (
    <Link
      to={collectionViewPath(collection.id)}
      className="block rounded-lg focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-acc"
      title="在游戏库里查看这个分类夹"
    >
    <Panel className="p-4 transition-colors hover:border-acc-line">
      <div className="flex items-start justify-between gap-2">
        <span className="min-w-0 truncate text-base text-ink" title={collection.name}>
          {collection.name}
        </span>
        {collection.native ? <Badge>原生</Badge> : <Badge tone="acc">标签夹</Badge>}
      </div>
      <div className="mt-2 text-xs text-ink-dim">{collectionSummary(collection)}</div>
    </Panel>
    </Link>
  );
}

/** Route "/collections": the user's Steam collections from the local cloud-storage file. */
export default function CollectionsPage() {
  const collections = useCollections();
  let body;
  if (collections.isPending) {
    body = <Spinner label="读取分类…" />;
  } else if (collections.isError) {
    body = <QueryErrorState error={collections.error} onRetry={() => void collections.refetch()} />;
  } else if (!collections.data || collections.data.length === 0) {
    body = (
      <EmptyState
        title="还没有分类夹"
        hint="Steam 客户端里创建收藏夹后，这里会出现。分类文件是 Steam 本机同步的云端数据。"
      />
    );
  } else {
    body = (
      <ul className="grid grid-cols-1 gap-3 md:grid-cols-2 lg:grid-cols-3" aria-label="分类夹列表">
        {collections.data.map((collection) => (
          <li key={collection.id} className="min-w-0">
            <CollectionCard collection={collection} />
          </li>
        ))}
      </ul>
    );
  }
  return (
    <div className="mx-auto flex max-w-[1100px] flex-col gap-6 p-6">
      <header>
        <h1 className="text-2xl font-semibold text-ink">分类夹</h1>
        <p className="mt-1 text-sm text-ink-dim">
          读本机 Steam 客户端同步下来的收藏夹文件，与 Steam 库里看到的收藏夹一致
        </p>
      </header>
      {body}
    </div>
  );
}
