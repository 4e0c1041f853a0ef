#include "desktop/src/lib/dispatcher.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/open_external.hpp"

namespace zf {
namespace {

// What one call left behind. An empty reply means the responder was not called, which is how a
// test tells an unhandled name from a failed command.
struct Dispatched {
  bool handled = false;
  std::optional<CommandReply> reply;
  std::vector<std::string> log;
  std::vector<std::string> opened;
};

// The callbacks hold references to the local record, so they must not run after this function
// returns. spawn_task and emit stay empty, and calling an empty std::function throws, so a command
// that needs either one has to be tested with an environment of its own. The default opener
// reports success.
Dispatched dispatch(std::string_view name, const std::string& args_json = "{}",
                    Opener opener = [](const std::string&) -> Expected<void, std::string> { return {}; }) {
  Dispatched out;
  DispatchEnvironment env;
  env.log = [&out](std::string_view line) { out.log.emplace_back(line); };
  // The URL is recorded before the opener runs, so it is listed even when the opener fails or
  // throws.
  env.open_url = [&out, opener](const std::string& url) {
    out.opened.push_back(url);
    return opener(url);
  };
  out.handled = dispatch_command(name, Json::parse(args_json), [&out](CommandReply r) { out.reply = std::move(r); }, env);
  return out;
}

// The comparison covers the whole text, so the order of the keys and the absence of spaces count
// too.
TEST(Dispatcher, CoreInfoAnswersItsConstants) {
  auto d = dispatch("core_info");
  ASSERT_TRUE(d.handled);
  ASSERT_TRUE(d.reply);
  EXPECT_EQ(d.reply->kind, ReplyKind::Success);
  EXPECT_EQ(d.reply->text, R"({"version":"0.1.0","stage":"S1"})");
}

// Covers both kinds of throw. A std::runtime_error contributes its what() text after the prefix,
// while the int 42 is no std::exception and has no text, so a fixed phrase takes its place. Both
// arrive as ordinary failures through the responder, not as exceptions in the caller.
TEST(Dispatcher, WhatACommandThrowsBecomesAnInternalError) {
  // The opener stands in for any part that throws inside a command body.
  auto d = dispatch("open_external", R"({"url":"https://store.steampowered.com/app/10"})",
                    [](const std::string&) -> Expected<void, std::string> { throw std::runtime_error("opener broke"); });
  ASSERT_TRUE(d.handled);
  ASSERT_TRUE(d.reply);
  EXPECT_EQ(d.reply->kind, ReplyKind::Failure);
  EXPECT_EQ(d.reply->text, R"({"code":"internal_error","detail":"内部错误：opener broke"})");
  auto other = dispatch("open_external", R"({"url":"https://store.steampowered.com/"})",
                        [](const std::string&) -> Expected<void, std::string> { throw 42; });
  ASSERT_TRUE(other.reply);
  EXPECT_EQ(other.reply->text, R"({"code":"internal_error","detail":"内部错误：未知异常"})");
  // The process lives on and answers the next command.
  EXPECT_EQ(dispatch("core_info").reply->kind, ReplyKind::Success);
}

// Each name is a near miss of a real command: other letter case, a trailing space, nothing at all,
// or one letter too many. Trimming, case folding or prefix matching would make one of them pass.
TEST(Dispatcher, UnknownNamesAndOtherLetterCaseAreNotHandled) {
  for (const char* name : {"Core_info", "CORE_INFO", "library ", "", "core_infos"}) {
    auto d = dispatch(name);
    EXPECT_FALSE(d.handled) << name;
    EXPECT_FALSE(d.reply) << name;
  }
  EXPECT_EQ(command_not_found_text("Library"), "Command Library not found");
}

TEST(Dispatcher, BadArgumentsAreRejectedWithPlainText) {
  struct Case {
    const char* command;
    const char* args;
    const char* text;
  };
  // The wording depends on what is wrong. 1.5 is no integer, so its type is invalid; -1 and
  // 4294967296 (2^32, one past the largest u32) are integers, so their value is. A bad list is
  // reported by its offending element, -3 or 1, unless the argument is no list at all. The
  // import_platforms row that has a bad gogUsername and no paths expects the complaint about
  // paths, which fixes the order of decoding.
  const Case cases[] = {
      {"game_badges", R"({"appid":1.5})", "invalid args `appid` for command `game_badges`: invalid type: floating point `1.5`, expected u32"},
      {"game_badges", R"({"appid":-1})", "invalid args `appid` for command `game_badges`: invalid value: integer `-1`, expected u32"},
      {"game_achievements", R"({"appid":4294967296})", "invalid args `appid` for command `game_achievements`: invalid value: integer `4294967296`, expected u32"},
      {"game_achievements", R"({"appid":"570"})", "invalid args `appid` for command `game_achievements`: invalid type: string \"570\", expected u32"},
      {"game_achievements", R"({})", "invalid args `appid` for command `game_achievements`: command game_achievements missing required key appid"},
      {"game_badges", R"({"appid":null})", "invalid args `appid` for command `game_badges`: invalid type: null, expected u32"},
      {"steam_names", R"({"ids":[1,2,-3]})", "invalid args `ids` for command `steam_names`: invalid value: integer `-3`, expected u32"},
      {"steam_names", R"({"ids":"1,2"})", "invalid args `ids` for command `steam_names`: invalid type: string \"1,2\", expected a sequence"},
      {"platforms", R"({"gogUsername":5})", "invalid args `gogUsername` for command `platforms`: invalid type: integer `5`, expected a string"},
      {"import_platforms", R"({"gogUsername":5})", "invalid args `paths` for command `import_platforms`: command import_platforms missing required key paths"},
      {"import_platforms", R"({"paths":["a",1]})", "invalid args `paths` for command `import_platforms`: invalid type: integer `1`, expected a string"},
      {"import_platforms", R"({"paths":[],"gogUsername":true})", "invalid args `gogUsername` for command `import_platforms`: invalid type: boolean `true`, expected a string"},
      {"open_external", R"({"url":null})", "invalid args `url` for command `open_external`: invalid type: null, expected a string"},
      {"check_update", R"({"channel":1})", "invalid args `channel` for command `check_update`: invalid type: integer `1`, expected a string"},
  };
  // The check_update row passes although the helper sets no spawn_task, so its arguments must be
  // decoded before a task is spawned.
  for (const auto& c : cases) {
    auto d = dispatch(c.command, c.args);
    ASSERT_TRUE(d.handled) << c.command;
    ASSERT_TRUE(d.reply) << c.command;
    EXPECT_EQ(d.reply->kind, ReplyKind::Rejection) << c.command << c.args;
    EXPECT_EQ(d.reply->text, c.text);
  }
}

// Calls the decoders directly, at both ends of the u32 range: 0 and 4294967295, which is 2^32 - 1.
// For optional text, null and a missing key both give nullopt; a required text such as the url of
// open_external rejects null. The "c" is just the command name for error texts.
TEST(Dispatcher, ArgumentDecodingAcceptsTheWholeRange) {
  const Json args = Json::parse(R"({"a":0,"b":4294967295,"ids":[],"t":null,"s":"x","extra":{}})");
  EXPECT_EQ(decode_u32(args, "c", "a").value(), 0u);
  EXPECT_EQ(decode_u32(args, "c", "b").value(), 4294967295u);
  EXPECT_TRUE(decode_u32_list(args, "c", "ids").value().empty());
  EXPECT_EQ(decode_optional_text(args, "c", "t").value(), std::nullopt);
  EXPECT_EQ(decode_optional_text(args, "c", "missing").value(), std::nullopt);
  EXPECT_EQ(decode_optional_text(args, "c", "s").value(), std::optional<std::string>("x"));
}

TEST(Dispatcher, OpenExternalChecksSchemeAndHostAsABrowserReadsThem) {
  struct Case {
    const char* url;
    const char* code;    // empty: opens
    const char* result;  // the detail, or the link the opener receives
  };
  const Case cases[] = {
      {"http://store.steampowered.com/", "invalid_url", "只允许 https 外链"},
      {"HTTPS://store.steampowered.com/", "invalid_url", "只允许 https 外链"},
      {"https:/", "invalid_url", "只允许 https 外链"},
      {"https://store.steampowered.com:abc/", "invalid_url", "只允许 https 外链"},
      {"https://[::1/", "invalid_url", "只允许 https 外链"},
      {"https://Store.SteamPowered.com/app/570/", "", "https://store.steampowered.com/app/570/"},
      {"https://ＳＴＯＲＥ.steampowered.com/app/570", "", "https://store.steampowered.com/app/570"},
      {"https://steamcommunity.com:443/stats/570/achievements", "", "https://steamcommunity.com/stats/570/achievements"},
      {"https://user:pw@shared.akamai.steamstatic.com/x.jpg", "invalid_url", "只允许 https 外链"},
      {"https://user@store.steampowered.com/", "invalid_url", "只允许 https 外链"},
      {"https://:pw@store.steampowered.com/", "invalid_url", "只允许 https 外链"},
      {"https://store.steampowered.com:8443/app/570", "invalid_url", "只允许 https 外链"},
      {"https://store.steampowered.com:0443/app/570", "", "https://store.steampowered.com/app/570"},
      {"https://store.steampowered.com@evil.example/", "invalid_url", "只允许 https 外链"},
      {"https://evil.example\\@store.steampowered.com/", "host_not_allowed", "域名不在放行名单里：evil.example"},
      {"https://store.steampowered.com.evil.example/", "host_not_allowed",
       "域名不在放行名单里：store.steampowered.com.evil.example"},
      {"https:///path", "host_not_allowed", "域名不在放行名单里：path"},
      {"https://steamcommunity.com?x=1", "", "https://steamcommunity.com/?x=1"},
      {"https://steamcommunity.com#frag", "", "https://steamcommunity.com/#frag"},
      {"https://store.steampowered.com/a b/../c/./d?q=\"x\"#f g", "", "https://store.steampowered.com/c/d?q=%22x%22#f%20g"},
  };
  for (const auto& c : cases) {
    auto d = dispatch("open_external", Json{{"url", c.url}}.dump());
    ASSERT_TRUE(d.reply) << c.url;
    if (std::string(c.code).empty()) {
      EXPECT_EQ(d.reply->kind, ReplyKind::Success) << c.url << d.reply->text;
      EXPECT_EQ(d.reply->text, "null");
      ASSERT_EQ(d.opened.size(), 1u) << c.url;
      EXPECT_EQ(d.opened[0], c.result);  // the link as parsed, not the raw text
    } else {
      EXPECT_EQ(d.reply->kind, ReplyKind::Failure) << c.url;
      EXPECT_EQ(d.reply->text, to_json_text(Json{{"code", c.code}, {"detail", c.result}})) << c.url;
      EXPECT_TRUE(d.opened.empty()) << c.url;
    }
  }
}

// An error the opener returns keeps its text but gets the code open_failed, unlike one it throws,
// which becomes internal_error.
TEST(Dispatcher, OpenerErrorsBecomeOpenFailed) {
  auto d = dispatch("open_external", R"({"url":"https://steamcommunity.com/"})",
                    [](const std::string&) -> Expected<void, std::string> { return make_unexpected(std::string("no browser")); });
  ASSERT_TRUE(d.reply);
  EXPECT_EQ(d.reply->kind, ReplyKind::Failure);
  EXPECT_EQ(d.reply->text, R"({"code":"open_failed","detail":"打开失败：no browser"})");
}

TEST(Dispatcher, UpdateCommandsRunThroughTheTaskRunner) {
  int spawned = 0;
  std::optional<CommandReply> reply;
  DispatchEnvironment env;
  std::function<void()> pending;
  // Keeps the task instead of running it, so the test can look at the moment between the spawn and
  // the answer.
  env.spawn_task = [&](std::function<void()> task) {
    ++spawned;
    pending = std::move(task);
  };
  ASSERT_TRUE(dispatch_command("check_update", Json::object(), [&](CommandReply r) { reply = std::move(r); }, env));
  EXPECT_EQ(spawned, 1);
  EXPECT_FALSE(reply);  // answered by the task, not before
  pending();
  // Checks only that an answer arrived, not its kind, so the test does not depend on how the
  // update check turns out.
  EXPECT_TRUE(reply);
}

}  // namespace
}  // namespace zf
