// Presentation rules of achievement items: what a locked hidden achievement
// reveals, which icon shows, and the tab's filters.

export type AchievementFilter = "all" | "unlocked" | "locked" | "hidden";

export interface AchievementLike {
  apiName: string;
  name: string;
  description: string;
  hidden: boolean;
  unlocked: boolean | null;
  iconUrl: string | null;
  iconGrayUrl: string | null;
}

function concealed(item: AchievementLike): boolean {
  return item.hidden && item.unlocked !== true;
}

export function achievementTitle(item: AchievementLike): string {
  if (concealed(item)) return "隐藏成就";
  return item.name !== "" ? item.name : item.apiName;
}

export function achievementDescription(item: AchievementLike): string {
  return concealed(item) ? "解锁后显示描述" : item.description;
}

/** Unknown states (null) belong neither to the unlocked nor to the locked filter. */
export function filterAchievements<A extends AchievementLike>(items: readonly A[], filter: AchievementFilter): A[] {
  switch (filter) {
    case "unlocked":
      return items.filter((item) => item.unlocked === true);
    case "locked":
      return items.filter((item) => item.unlocked === false);
    case "hidden":
      return items.filter((item) => item.hidden);
    default:
      return items.slice();
  }
}

/** The colour icon for unlocked items, the grey one otherwise, each falling back to the other. */
export function achievementIcon(item: AchievementLike): string | null {
  if (item.unlocked === true) return item.iconUrl || item.iconGrayUrl || null;
  return item.iconGrayUrl || item.iconUrl || null;
}

const COMMUNITY_HOST = "https://steamcommunity.com";

export function communityAchievementsUrl(appid: number): string {
  return `${COMMUNITY_HOST}/stats/${appid}/achievements`;
}

export function communityCardsUrl(appid: number): string {
  return `${COMMUNITY_HOST}/my/gamecards/${appid}`;
}
