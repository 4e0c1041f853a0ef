#include "desktop/src/window/shared/context_menu.hpp"

namespace zf {

std::vector<EditAction> kept_edit_actions(const ContextMenuTarget& target) {
  if (target.editable) return {EditAction::Cut, EditAction::Copy, EditAction::Paste, EditAction::SelectAll};
  // Selected page text can only be copied (or the selection widened).
  if (target.selection) return {EditAction::Copy, EditAction::SelectAll};
  return {};
}

}  // namespace zf
