// The page's one list of native commands: each command's name with the type
// of its argument object and of its result. The client (one call per
// command), the query hooks, the test fake and the transport's time-outs all
// read it, and a native test checks that it names the same commands as the
// native command table and the README's table. One entry per line, in the
// native table's order: `name: command<Args, Result>(options),`.
import type {
  AchievementOverview,
  AchievementReport,
  BadgeReport,
  CoreInfo,
  LaunchAnswer,
  LaunchRequest,
  LibrarySources,
  PlatformGame,
  PlatformListing,
  Screenshot,
  Settings,
  SteamAccount,
  SteamCollection,
  SteamGame,
  SteamNameMap,
  SteamRootInfo,
  StorageReport,
  UpdateInfo,
} from "./types";

/** The argument object of a command that takes none. */
export type NoArgs = Record<string, never>;

export interface AppidArgs {
  appid: number;
}

export interface PlatformsArgs {
  gogUsername: string | null;
  withNotes?: boolean;
}

export interface ImportPlatformsArgs extends PlatformsArgs {
  paths: string[];
}

export interface UpdateChannelArgs {
  channel?: string;
}

interface CommandOptions {
  /** May take longer than the page's time-out; reports progress instead (install_update). */
  untimed?: boolean;
}

/** One entry of the list; the two types exist only for the compiler. */
export interface CommandEntry<Args, Result> extends CommandOptions {
  readonly args?: Args;
  readonly result?: Result;
}

function command<Args, Result>(options: CommandOptions = {}): CommandEntry<Args, Result> {
  return options;
}

export const commands = {
  core_info: command<NoArgs, CoreInfo>(),
  steam_root: command<NoArgs, SteamRootInfo>(),
  library: command<NoArgs, SteamGame[]>(),
  collections: command<NoArgs, SteamCollection[]>(),
  library_sources: command<NoArgs, LibrarySources>(),
  steam_accounts: command<NoArgs, SteamAccount[]>(),
  storage: command<NoArgs, StorageReport>(),
  screenshots: command<AppidArgs, Screenshot[]>(),
  game_achievements: command<AppidArgs, AchievementReport>(),
  achievement_overview: command<NoArgs, AchievementOverview>(),
  game_badges: command<AppidArgs, BadgeReport>(),
  steam_names: command<{ ids: number[] }, SteamNameMap>(),
  /** The records, or with `withNotes` the records and the sources' notes (older servers answer the records alone). */
  platforms: command<PlatformsArgs, PlatformGame[] | PlatformListing>(),
  import_platforms: command<ImportPlatformsArgs, PlatformGame[] | PlatformListing>(),
  open_external: command<{ url: string }, null>(),
  launch_game: command<LaunchRequest, LaunchAnswer>(),
  settings: command<NoArgs, Settings>(),
  update_settings: command<Partial<Settings>, Settings>(),
  /** The bundled demo machine until the program ends; answers as steam_root. */
  open_demo: command<NoArgs, SteamRootInfo>(),
  check_update: command<UpdateChannelArgs, UpdateInfo>(),
  install_update: command<UpdateChannelArgs, UpdateInfo>({ untimed: true }),
};

type List = typeof commands;
export type CommandName = keyof List;
export type ArgsOf<N extends CommandName> = Exclude<List[N]["args"], undefined>;
export type ResultOf<N extends CommandName> = Exclude<List[N]["result"], undefined>;

/** Every command name, in the list's order. */
export const commandNames = Object.keys(commands) as CommandName[];

export function isCommandName(name: string): name is CommandName {
  return Object.hasOwn(commands, name);
}
