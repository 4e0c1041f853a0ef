#pragma once
// Which of the web view's own context-menu items the window keeps. The page
// draws its own menus (and suppresses the web view's there); elsewhere a
// right-click on an editable field or on selected text keeps the editing
// items people expect, and anywhere else shows nothing. Free of GTK so that
// the decision is testable on its own.
#include <vector>

namespace zf {

// The items a kept menu may hold, in the order they are shown.
enum class EditAction { Cut, Copy, Paste, SelectAll };

struct ContextMenuTarget {
  bool editable = false;   // the pointer is over an editable field
  bool selection = false;  // the pointer is over selected text
};

// The actions to keep for `target`, in menu order; empty means no menu.
// Of those, only the ones the web view offered for this target are shown.
std::vector<EditAction> kept_edit_actions(const ContextMenuTarget& target);

}  // namespace zf
