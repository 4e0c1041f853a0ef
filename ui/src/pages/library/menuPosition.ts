export interface MenuPoint {
  left: number;
  top: number;
}

/**
 * Places a menu of the given size near a viewport point: it opens to the left
 * of or above the point when it would cross the right or bottom edge, and it
 * never leaves the margin around the viewport.
 */
export function menuPosition(
  x: number,
  y: number,
  menuWidth: number,
  menuHeight: number,
  viewportWidth: number,
  viewportHeight: number,
  margin = 8,
): MenuPoint {
  const maxLeft = Math.max(margin, viewportWidth - menuWidth - margin);
  const maxTop = Math.max(margin, viewportHeight - menuHeight - margin);
  const left = x + menuWidth + margin > viewportWidth ? x - menuWidth : x;
  const top = y + menuHeight + margin > viewportHeight ? y - menuHeight : y;
  return {
    left: Math.min(Math.max(left, margin), maxLeft),
    top: Math.min(Math.max(top, margin), maxTop),
  };
}
