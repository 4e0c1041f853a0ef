export interface MissingValueProps {
  label?: string;
}

/** A value the native side could not read, told apart from zero. */
export function MissingValue({ label = "未知" }: MissingValueProps) {
  return (
    <span className="text-ink-faint" title="数据拿不到（未知 ≠ 0）">
      {label}
    </span>
  );
}
