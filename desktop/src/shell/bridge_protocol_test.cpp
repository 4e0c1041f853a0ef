#include "desktop/src/shell/bridge_protocol.hpp"

#include <gtest/gtest.h>

namespace zf {
namespace {

// The arguments are compared as parsed JSON, so the number 570 must arrive as a number and not as
// text.
TEST(BridgeMessage, ParsesAnInvokeWithArguments) {
  auto request = parse_bridge_message(R"({"op":"invoke","cmd":"game_badges","args":{"appid":570}})");
  ASSERT_TRUE(request) << request.error();
  // Reached only when the ASSERT above held; reading request-> on a refused message would not be
  // valid.
  EXPECT_EQ(request->op, BridgeOp::Invoke);
  EXPECT_EQ(request->command, "game_badges");
  EXPECT_EQ(request->args, Json::parse(R"({"appid":570})"));
}

// Both texts must end in the same request, so that a command sees an empty object whether the page
// left args out or sent null.
TEST(BridgeMessage, TreatsMissingOrNullArgumentsAsAnEmptyObject) {
  for (const char* text : {R"({"op":"invoke","cmd":"core_info"})", R"({"op":"invoke","cmd":"core_info","args":null})"}) {
    auto request = parse_bridge_message(text);
    ASSERT_TRUE(request) << text;
    EXPECT_EQ(request->args, Json::object());
  }
}

// Covers four of the ops that take no command: version needs nothing more, confirm and openUrl
// need a text, and the file dialog gets by with options alone.
TEST(BridgeMessage, ParsesTheOtherOps) {
  auto version = parse_bridge_message(R"({"op":"version"})");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->op, BridgeOp::Version);

  auto confirm = parse_bridge_message(R"({"op":"confirm","text":"删除？","options":{"kind":"warning"}})");
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->op, BridgeOp::Confirm);
  EXPECT_EQ(confirm->text, "删除？");
  // Options pass through unread; their meaning is left to the code that builds the dialog.
  EXPECT_EQ(confirm->options["kind"], "warning");

  auto dialog = parse_bridge_message(R"({"op":"openFileDialog","options":{"multiple":true}})");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->op, BridgeOp::OpenFileDialog);

  auto open = parse_bridge_message(R"({"op":"openUrl","text":"https://example.org/"})");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->op, BridgeOp::OpenUrl);
}

TEST(BridgeMessage, RejectsMalformedMessages) {
  // The list follows the parser's checks in order: text that does not parse or is no object, an op
  // that is absent, not a string or unknown, then an invoke without a usable cmd or with args that
  // are no object, and last a text member that is absent or a number.
  for (const char* text : {"", "[]", "null", "{", R"({"cmd":"core_info"})", R"({"op":7})", R"({"op":"launch"})",
                           R"({"op":"invoke"})", R"({"op":"invoke","cmd":3})", R"({"op":"invoke","cmd":"x","args":[1]})",
                           R"({"op":"invoke","cmd":"x","args":"a"})", R"({"op":"message"})", R"({"op":"openUrl","text":1})"}) {
    EXPECT_FALSE(parse_bridge_message(text)) << text;
  }
}

TEST(BridgeEnvelope, WrapsEveryReplyKind) {
  EXPECT_EQ(bridge_envelope({ReplyKind::Success, R"({"version":"0.1.0"})"}), R"({"ok":true,"value":{"version":"0.1.0"}})");
  // A command without a result still needs a value member, hence the literal null.
  EXPECT_EQ(bridge_envelope({ReplyKind::Success, "null"}), R"({"ok":true,"value":null})");
  EXPECT_EQ(bridge_envelope({ReplyKind::Failure, R"({"code":"invalid","detail":"appid 无效"})"}),
            R"({"ok":false,"error":{"code":"invalid","detail":"appid 无效"}})");
  // The rejection text holds quotes, which shows that it is escaped as a JSON string, unlike the
  // two JSON texts above.
  EXPECT_EQ(bridge_envelope({ReplyKind::Rejection, "Command \"x\" not found"}),
            R"({"ok":false,"error":"Command \"x\" not found"})");
}

TEST(BridgeEvent, QuotesNameAndPayloadAsStringLiterals) {
  // The payload object arrives as a quoted string, with its own quotes escaped, because the page's
  // side parses it again.
  EXPECT_EQ(event_script("zf-update-progress", R"({"done":true})"),
            R"(window.__ZF_EVENT__ && window.__ZF_EVENT__("zf-update-progress","{\"done\":true}");)");
  // The quote in the event name would close the string literal if it went in bare; escaped, the
  // alert call stays inside the literal as plain characters.
  const std::string hostile = event_script("x\");alert(1);//", "{}");
  EXPECT_NE(hostile.find(R"(__ZF_EVENT__("x\");alert(1);//","{}");)"), std::string::npos) << hostile;
}

// One row of the navigation table; the name is printed when the row fails.
struct NavigationCase {
  const char* name;
  NavigationRequest request;
  NavigationChoice expected;
};

TEST(Navigation, KeepsTheWindowOnItsOrigin) {
  // Builds a link click with the primary button unless told otherwise. The flags after the URL are
  // new window, Ctrl, Shift and Alt, in that order.
  auto link = [](const char* url, bool new_window, bool ctrl = false, bool shift = false, bool alt = false,
                 unsigned button = 1) {
    NavigationRequest r;
    r.url = url;
    r.new_window = new_window;
    r.link_click = true;
    r.mouse_button = button;
    r.ctrl = ctrl;
    r.shift = shift;
    r.alt = alt;
    return r;
  };
  NavigationRequest load;
  load.url = "zf://app/index.html";
  NavigationRequest reload_deep;
  reload_deep.url = "zf://APP/library";
  NavigationRequest dropped;
  dropped.url = "file:///home/user/export.json";
  NavigationRequest scripted_open;
  scripted_open.url = "https://store.steampowered.com/";
  // link_click stays false here, so this is no user gesture and is dropped although https is a
  // scheme the opener accepts.
  scripted_open.new_window = true;
  NavigationRequest other_origin;
  other_origin.url = "zf://other/index.html";

  const NavigationCase cases[] = {
      {"start", load, NavigationChoice::Allow},
      {"deep path, host case", reload_deep, NavigationChoice::Allow},
      {"same-origin link", link("zf://app/settings", false), NavigationChoice::Allow},
      {"dropped file", dropped, NavigationChoice::Ignore},
      {"other custom origin", other_origin, NavigationChoice::Ignore},
      {"plain link away", link("https://store.steampowered.com/", false), NavigationChoice::Ignore},
      {"target _blank", link("https://store.steampowered.com/app/570/", true), NavigationChoice::OpenExternally},
      {"ctrl click", link("https://steamcommunity.com/", false, true), NavigationChoice::OpenExternally},
      {"shift click", link("http://example.org/", false, false, true), NavigationChoice::OpenExternally},
      {"mailto in new window", link("mailto:someone@example.org", true), NavigationChoice::OpenExternally},
      {"tel with ctrl", link("tel:+100", false, true), NavigationChoice::OpenExternally},
      {"alt click", link("https://example.org/", true, false, false, true), NavigationChoice::Ignore},
      {"middle button", link("https://example.org/", true, false, false, false, 2), NavigationChoice::Ignore},
      {"javascript scheme", link("javascript:alert(1)", true), NavigationChoice::Ignore},
      {"file scheme", link("file:///etc/passwd", true), NavigationChoice::Ignore},
      {"window.open", scripted_open, NavigationChoice::Ignore},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(decide_navigation(row.request, "zf://app"), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace zf
