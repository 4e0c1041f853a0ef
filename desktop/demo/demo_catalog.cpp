#include "desktop/demo/demo_catalog.hpp"

#include <array>

namespace zf::demo {
namespace {

using enum Folder;

// appid, name, Chinese name, type, folder, install folder, MB on disk,
// minutes played, days since last played (-1: never), parent of a DLC.
constexpr DemoApp kApps[] = {
    // Installed in the Steam folder itself.
    {570, "Dota 2", "", "Game", SteamRoot, "dota 2 beta", 41870, 187340, 1},
    {730, "Counter-Strike 2", "反恐精英 2", "Game", SteamRoot, "Counter-Strike Global Offensive", 35210, 52110, 3},
    {440, "Team Fortress 2", "军团要塞 2", "Game", SteamRoot, "Team Fortress 2", 27640, 8450, 160},
    {620, "Portal 2", "传送门 2", "Game", SteamRoot, "Portal 2", 12520, 1260, 410},
    {292030, "The Witcher 3: Wild Hunt", "巫师 3：狂猎", "Game", SteamRoot, "The Witcher 3", 61930, 9340, 44},
    {1245620, "ELDEN RING", "艾尔登法环", "Game", SteamRoot, "ELDEN RING", 58410, 12480, 5},
    {1086940, "Baldur's Gate 3", "博德之门 3", "Game", SteamRoot, "Baldurs Gate 3", 128750, 15720, 2},
    {413150, "Stardew Valley", "星露谷物语", "Game", SteamRoot, "Stardew Valley", 652, 6930, 12},
    {367520, "Hollow Knight", "空洞骑士", "Game", SteamRoot, "Hollow Knight", 7830, 3010, 27},
    {1145360, "Hades", "哈迪斯", "Game", SteamRoot, "Hades", 15140, 2880, 63},
    {646570, "Slay the Spire", "杀戮尖塔", "Game", SteamRoot, "SlayTheSpire", 1210, 7420, 9},
    {105600, "Terraria", "泰拉瑞亚", "Game", SteamRoot, "Terraria", 482, 11860, 95},
    {2358720, "Black Myth: Wukong", "黑神话：悟空", "Game", SteamRoot, "BlackMythWukong", 132460, 4120, 8},
    {1366540, "Dyson Sphere Program", "戴森球计划", "Game", SteamRoot, "Dyson Sphere Program", 4310, 9830, 20},
    {427520, "Factorio", "异星工厂", "Game", SteamRoot, "Factorio", 3870, 21460, 4},
    {294100, "RimWorld", "环世界", "Game", SteamRoot, "RimWorld", 1680, 13370, 31},
    {228980, "Steamworks Common Redistributables", "", "Tool", SteamRoot, "Steamworks Shared", 390, 0, -1},
    {1493710, "Proton Experimental", "", "Tool", SteamRoot, "Proton - Experimental", 1460, 0, -1},
    {1628350, "Steam Linux Runtime 3.0 (sniper)", "", "Tool", SteamRoot, "SteamLinuxRuntime_sniper", 640, 0, -1},
    // Installed in the second library folder.
    {1091500, "Cyberpunk 2077", "赛博朋克 2077", "Game", SecondLibrary, "Cyberpunk 2077", 84350, 8650, 15},
    {1174180, "Red Dead Redemption 2", "荒野大镖客：救赎 2", "Game", SecondLibrary, "Red Dead Redemption 2", 121880, 6210, 72},
    {271590, "Grand Theft Auto V", "", "Game", SecondLibrary, "Grand Theft Auto V", 98310, 5780, 230},
    {814380, "Sekiro™: Shadows Die Twice", "只狼：影逝二度", "Game", SecondLibrary, "Sekiro", 15160, 3470, 140},
    {374320, "DARK SOULS™ III", "黑暗之魂 III", "Game", SecondLibrary, "DARK SOULS III", 25470, 5230, 310},
    {582010, "Monster Hunter: World", "怪物猎人：世界", "Game", SecondLibrary, "Monster Hunter World", 51630, 18920, 48},
    {1203220, "NARAKA: BLADEPOINT", "永劫无间", "Game", SecondLibrary, "NARAKA BLADEPOINT", 38920, 7640, 6},
    {289070, "Sid Meier's Civilization VI", "席德·梅尔的文明 VI", "Game", SecondLibrary, "Sid Meier's Civilization VI", 17420, 14250, 18},
    {892970, "Valheim", "英灵神殿", "Game", SecondLibrary, "Valheim", 1590, 3860, 120},
    {1593500, "God of War", "战神", "Game", SecondLibrary, "GodOfWar", 66210, 2140, 200},
    {990080, "Hogwarts Legacy", "霍格沃茨之遗", "Game", SecondLibrary, "Hogwarts Legacy", 79840, 0, -1},
    {1794680, "Vampire Survivors", "吸血鬼幸存者", "Game", SecondLibrary, "Vampire Survivors", 640, 1580, 11},
    {504230, "Celeste", "蔚蓝", "Game", SecondLibrary, "Celeste", 1260, 1120, 340},
    {753640, "Outer Wilds", "星际拓荒", "Game", SecondLibrary, "Outer Wilds", 6120, 1340, 260},
    {883710, "Resident Evil 2", "生化危机 2", "Game", SecondLibrary, "RESIDENT EVIL 2  BIOHAZARD RE2", 24380, 1890, 380},
    {252950, "Rocket League", "火箭联盟", "Game", SecondLibrary, "rocketleague", 20870, 860, 540},
    {1172470, "Apex Legends", "Apex 英雄", "Game", SecondLibrary, "Apex Legends", 74960, 3320, 90},
    {578080, "PUBG: BATTLEGROUNDS", "绝地求生", "Game", SecondLibrary, "PUBG", 41230, 9980, 150},
    {945360, "Among Us", "", "Game", SecondLibrary, "Among Us", 420, 410, 620},
    {255710, "Cities: Skylines", "城市：天际线", "Game", SecondLibrary, "Cities_Skylines", 5830, 4470, 180},
    {281990, "Stellaris", "群星", "Game", SecondLibrary, "Stellaris", 13950, 8160, 39},
    {1158310, "Crusader Kings III", "王国风云 3", "Game", SecondLibrary, "Crusader Kings III", 9410, 2950, 58},
    {1070560, "Steam Linux Runtime 1.0 (scout)", "", "Tool", SecondLibrary, "SteamLinuxRuntime", 780, 0, -1},
    {1391110, "Steam Linux Runtime 2.0 (soldier)", "", "Tool", SecondLibrary, "SteamLinuxRuntime_soldier", 620, 0, -1},
    // Played on this account, not installed any more.
    {70, "Half-Life", "半条命", "Game", NotInstalled, "", 0, 480, 1500},
    {220, "Half-Life 2", "半条命 2", "Game", NotInstalled, "", 0, 1040, 1200},
    {400, "Portal", "传送门", "Game", NotInstalled, "", 0, 310, 1180},
    {550, "Left 4 Dead 2", "求生之路 2", "Game", NotInstalled, "", 0, 3280, 700},
    {4000, "Garry's Mod", "", "Game", NotInstalled, "", 0, 2210, 900},
    {8930, "Sid Meier's Civilization V", "席德·梅尔的文明 V", "Game", NotInstalled, "", 0, 12300, 1000},
    {72850, "The Elder Scrolls V: Skyrim", "上古卷轴 V：天际", "Game", NotInstalled, "", 0, 9640, 1400},
    {250900, "The Binding of Isaac: Rebirth", "以撒的结合：重生", "Game", NotInstalled, "", 0, 5120, 480},
    {322330, "Don't Starve Together", "饥荒联机版", "Game", NotInstalled, "", 0, 2740, 420},
    {588650, "Dead Cells", "死亡细胞", "Game", NotInstalled, "", 0, 1970, 330},
    {275850, "No Man's Sky", "无人深空", "Game", NotInstalled, "", 0, 1560, 510},
    {238960, "Path of Exile", "流放之路", "Game", NotInstalled, "", 0, 4380, 600},
    {359550, "Tom Clancy's Rainbow Six® Siege", "彩虹六号：围攻", "Game", NotInstalled, "", 0, 2560, 760},
    {379720, "DOOM", "毁灭战士", "Game", NotInstalled, "", 0, 880, 1100},
    {782330, "DOOM Eternal", "毁灭战士：永恒", "Game", NotInstalled, "", 0, 1420, 800},
    // Downloadable content the client has seen being used.
    {378648, "The Witcher 3: Wild Hunt - Blood and Wine", "巫师 3：狂猎 - 血与酒", "DLC", NotInstalled, "", 0, 0, 46, 292030},
    {378649, "The Witcher 3: Wild Hunt - Hearts of Stone", "巫师 3：狂猎 - 石之心", "DLC", NotInstalled, "", 0, 0, 52, 292030},
    {2138330, "Cyberpunk 2077: Phantom Liberty", "赛博朋克 2077：往日之影", "DLC", NotInstalled, "", 0, 0, 15, 1091500},
    {2778580, "ELDEN RING Shadow of the Erdtree", "艾尔登法环 黄金树幽影", "DLC", NotInstalled, "", 0, 0, 5, 1245620},
};

// Apps the client knows about without them being in this library: the
// app-information cache holds every app the client has looked at.
constexpr DemoApp kKnownApps[] = {
    {870780, "Control Ultimate Edition", "控制 终极版", "Game", NotInstalled, "", 0, 0, -1},
    {1426210, "It Takes Two", "双人成行", "Game", NotInstalled, "", 0, 0, -1},
    {264710, "Subnautica", "深海迷航", "Game", NotInstalled, "", 0, 0, -1},
    {379430, "Kingdom Come: Deliverance", "天国：拯救", "Game", NotInstalled, "", 0, 0, -1},
    {1222670, "The Sims™ 4", "模拟人生 4", "Game", NotInstalled, "", 0, 0, -1},
    {2208920, "Assassin's Creed Valhalla", "刺客信条：英灵殿", "Game", NotInstalled, "", 0, 0, -1},
};

constexpr std::uint32_t kFavorites[] = {1245620, 1086940, 413150, 367520, 292030, 646570, 427520};
constexpr std::uint32_t kHidden[] = {578080, 945360};
constexpr std::uint32_t kSouls[] = {1245620, 814380, 374320, 367520, 2358720, 1593500};
constexpr std::uint32_t kRoguelikes[] = {1145360, 646570, 588650, 250900, 1794680, 504230};
constexpr std::uint32_t kBuilders[] = {427520, 1366540, 294100, 289070, 255710, 281990, 1158310, 8930};

// A dynamic collection: the client stores its filter groups and, once it
// has evaluated them, the matching apps.
constexpr std::string_view kBuilderFilter =
    R"({"nFormatVersion":2,"strSearchText":"","filterGroups":[{"rgOptions":[],"bAcceptUnion":false},)"
    R"({"rgOptions":[],"bAcceptUnion":false},{"rgOptions":[],"bAcceptUnion":false},)"
    R"({"rgOptions":[599,1643],"bAcceptUnion":true},{"rgOptions":[],"bAcceptUnion":false},)"
    R"({"rgOptions":[],"bAcceptUnion":false},{"rgOptions":[],"bAcceptUnion":false},)"
    R"({"rgOptions":[],"bAcceptUnion":false},{"rgOptions":[],"bAcceptUnion":false}],"setSuggestions":{}})";

constexpr DemoCollection kCollections[] = {
    {"favorite", "收藏", kFavorites, "", 3},
    {"uc-Q9wHn4ReVx7C", "Roguelike 之夜", kRoguelikes, "", 10},
    {"uc-Zk3Yt8qLmZ2P", "魂系与类魂", kSouls, "", 24},
    {"uc-Dz5mB8tLcP1s", "经营与自动化", kBuilders, kBuilderFilter, 40},
    {"hidden", "隐藏", kHidden, "", 120},
};

using enum Unlock;

constexpr DemoAchievement kHollowKnight[] = {
    {1, 0, "FALSE_KNIGHT", "Falsehood", "虚伪", "Defeat the False Knight.", "击败假骑士。", false, Unlocked, 300},
    {1, 1, "MANTIS_LORDS", "Blade Dancer", "刀舞者", "Defeat the Mantis Lords.", "击败螳螂领主。", false, Unlocked, 290},
    {1, 2, "HORNET_1", "Protected", "守护者", "Defeat Hornet in Greenpath.", "在苍绿之径击败大黄蜂。", false, Unlocked, 296},
    {1, 3, "SOUL_MASTER", "Soul Master", "灵魂大师", "Defeat the Soul Master.", "击败灵魂大师。", false, Unlocked, 280},
    {1, 4, "DREAMER_1", "Dream Seeker", "寻梦者", "Find the first Dreamer.", "找到第一位守梦人。", true, Unlocked, 270},
    {1, 5, "WATCHER_KNIGHTS", "Watched Over", "守望", "Defeat the Watcher Knights.", "击败守望者骑士。", false, Unlocked, 262},
    {1, 6, "GRIMM", "Grimm", "格林", "Defeat Troupe Master Grimm.", "击败剧团团长格林。", true, Locked, 0},
    {1, 7, "HIVE", "Hive Explorer", "蜂巢探索者", "Reach the heart of the Hive.", "抵达蜂巢深处。", false, Locked, 0},
    {1, 8, "PANTHEON_1", "Brothers in Arms", "战友", "Complete the first Pantheon.", "完成第一神殿。", false, Locked, 0},
    {1, 9, "STEEL_SOUL", "Steel Soul", "钢铁之魂", "Complete the game in Steel Soul mode.", "以钢铁之魂模式通关。", false, Locked, 0},
    {2, 0, "SPEEDRUN", "Speedrun", "速通", "Complete the game in under five hours.", "在五小时内通关。", false, Unknown, 0},
    {2, 1, "SEALED_SIBLING", "Sealed Siblinghood", "封印的手足", "Complete the secret ending.", "达成隐藏结局。", true, Unknown, 0},
};

constexpr DemoAchievement kStardew[] = {
    {1, 0, "Achievement_0", "Greenhorn", "新手", "Earn 15,000g.", "赚取 15,000 金。", false, Unlocked, 140},
    {1, 1, "Achievement_1", "Cowpoke", "牛仔", "Earn 50,000g.", "赚取 50,000 金。", false, Unlocked, 120},
    {1, 2, "Achievement_2", "Homesteader", "农场主", "Earn 250,000g.", "赚取 250,000 金。", false, Unlocked, 60},
    {1, 3, "Achievement_3", "Millionaire", "百万富翁", "Earn 1,000,000g.", "赚取 1,000,000 金。", false, Locked, 0},
    {1, 4, "Achievement_4", "A New Friend", "新朋友", "Reach a 5-heart friend level with someone.", "与某人的友谊达到 5 颗心。", false, Unlocked, 138},
    {1, 5, "Achievement_5", "Best Friends", "挚友", "Reach a 10-heart friend level with someone.", "与某人的友谊达到 10 颗心。", false, Unlocked, 70},
    {1, 6, "Achievement_6", "Full House", "人丁兴旺", "Get married and have two kids.", "结婚并拥有两个孩子。", false, Locked, 0},
    {1, 7, "Achievement_7", "Fisherman", "渔夫", "Catch 10 different fish.", "钓到 10 种不同的鱼。", false, Unlocked, 130},
    {1, 8, "Achievement_8", "Master Angler", "钓鱼大师", "Catch every fish.", "钓到所有的鱼。", false, Locked, 0},
    {1, 9, "Achievement_9", "Local Legend", "本地传奇", "Restore the Pelican Town Community Center.", "修复鹈鹕镇社区中心。", false, Unlocked, 25},
    {1, 10, "Achievement_10", "Protector of the Valley", "山谷守护者", "Complete all the Monster Slayer goals.", "完成所有怪物讨伐目标。", true, Locked, 0},
    {2, 1, "Achievement_11", "Gofer", "跑腿小弟", "Complete 10 help-wanted requests.", "完成 10 个求助委托。", false, Unknown, 0},
    {2, 0, "Achievement_12", "Mystery Of The Stardrops", "星之果实之谜", "Find every Stardrop.", "找到所有的星之果实。", true, Unknown, 0},
    {1, 11, "Achievement_13", "Polyculture", "多样化种植", "Ship 15 of each crop.", "每种作物各出货 15 个。", false, Unlocked, 48},
};

constexpr DemoAchievement kSlayTheSpire[] = {
    {1, 0, "SHRUG_IT_OFF", "Shrug It Off", "不以为然", "Have 99 Block.", "获得 99 点格挡。", false, Unlocked, 200},
    {1, 1, "PURITY", "Purity", "纯净", "Remove every Strike and Defend from your deck.", "移除卡组中所有的打击和防御。", false, Unlocked, 190},
    {1, 2, "COME_AT_ME", "Come at Me", "放马过来", "Win a fight without attacking.", "不攻击赢得一场战斗。", false, Unlocked, 180},
    {1, 3, "THE_PACT", "The Pact", "契约", "Have 25 cards in your exhaust pile.", "消耗堆中有 25 张牌。", false, Locked, 0},
    {1, 4, "ADRENALINE", "Adrenaline", "肾上腺素", "Play 10 cards in a single turn.", "一个回合内打出 10 张牌。", false, Unlocked, 160},
    {1, 5, "THE_GUARDIAN", "The Guardian", "守护者", "Defeat the Guardian.", "击败守护者。", false, Unlocked, 210},
    {1, 6, "THE_AWAKENED_ONE", "The Awakened One", "觉醒者", "Defeat the Awakened One.", "击败觉醒者。", false, Unlocked, 150},
    {1, 7, "THE_HEART", "The End?", "终结？", "Defeat the Heart.", "击败心脏。", true, Locked, 0},
    {1, 8, "ASCEND_20", "Ascension 20", "进阶 20", "Win with Ascension 20.", "在进阶 20 下获胜。", false, Locked, 0},
    {2, 0, "MINIMALIST", "Minimalist", "极简主义", "Win with a deck of 5 or fewer cards.", "以不超过 5 张牌的卡组获胜。", false, Unknown, 0},
};

constexpr DemoAchievementGame kAchievementGames[] = {
    {367520, kHollowKnight},
    {413150, kStardew},
    {646570, kSlayTheSpire},
};

constexpr DemoEpicGame kEpicGames[] = {
    {"Hydrangea", "7a3c1f2e9b6d4e08", "4c9d2a71e6b84f5c9a0d3e27b1f6c842", "Alan Wake 2", "AlanWake2",
     "3F1A9C2E4B7D4E8F9A0B1C2D3E4F5A6B", false},
    {"Coot", "d5f2b8e1c7a94630", "9e4b7c2a1d8f4e6b8c3a5d7e9f1b2c4d", "Control", "Control",
     "8B2E4F6A1C3D4E5F8A9B0C1D2E3F4A5B", false},
    {"Sugar", "9773aa1aa54f4f7b80e44bef04986cea", "530145df28a24424923f5828cc9031a1", "Rocket League®",
     "rocketleague", "5C6D7E8F9A0B4C1D8E2F3A4B5C6D7E8F", false},
    {"Min", "5b1a8e3c9d2f4a60", "c1e7a3b9d5f24e80a6b2c8d4e0f6a2b8", "Hades", "Hades",
     "1D2E3F4A5B6C4D7E8F9A0B1C2D3E4F5A", false},
    {"Salt", "e8c4a2f6b0d94173", "2f8d6b4a0e9c4725b1d3f5a7c9e1b3d5", "Celeste", "Celeste", "", true},
    {"Jaguar", "a9e3c7f1b5d24806", "6d0b4f8a2c6e4a19b3d5f7a9c1e3b5d7", "Subnautica", "Subnautica", "", true},
    {"Eel", "f2d6a0e4c8b14395", "8a2c4e6f0b1d4378a5c7e9b1d3f5a7c9", "Kingdom Come: Deliverance", "KingdomCome", "",
     true},
};

}  // namespace

std::span<const DemoApp> demo_apps() { return kApps; }
std::span<const DemoApp> demo_known_apps() { return kKnownApps; }
std::span<const DemoCollection> demo_collections() { return kCollections; }
std::span<const DemoAchievementGame> demo_achievement_games() { return kAchievementGames; }
std::span<const DemoEpicGame> demo_epic_games() { return kEpicGames; }

}  // namespace zf::demo
