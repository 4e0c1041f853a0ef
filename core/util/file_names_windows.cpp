/*
 * Gives the Windows answer as a constant, without asking any volume.
 */
#include "core/util/file_names.hpp"

namespace zf {

bool file_names_ignore_case() { return true; }

}  // namespace zf
