#include "desktop/src/window/shared/context_menu.hpp"

#include <gtest/gtest.h>

namespace zf {
namespace {

using enum EditAction;

TEST(ContextMenu, KeepsEditingItemsOnlyForFieldsAndSelections) {
  struct Case {
    const char* name;
    ContextMenuTarget target;
    std::vector<EditAction> kept;
  };
  const Case cases[] = {
      {"plain page", {false, false}, {}},
      {"editable field", {true, false}, {Cut, Copy, Paste, SelectAll}},
      {"selection in a field", {true, true}, {Cut, Copy, Paste, SelectAll}},
      {"selected page text", {false, true}, {Copy, SelectAll}},
  };
  for (const auto& c : cases) EXPECT_EQ(kept_edit_actions(c.target), c.kept) << c.name;
}

}  // namespace
}  // namespace zf
