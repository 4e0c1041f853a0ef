#pragma once
// How the old GET routes for scripts turn a query into a command's argument
// object (the ScriptRoute of a row in command_table.cpp). Query values that
// read as JSON numbers become numbers, others stay texts, so the command's
// own decoding decides what is acceptable; a missing parameter leaves its
// argument member out.
#include "core/util/json.hpp"
#include "desktop/src/lib/command_table.hpp"

namespace zf {

// No arguments: {}.
Json no_query_args(const QueryParams& params);
// appid=<n>
Json appid_query_args(const QueryParams& params);
// ids=<n>,<n>,...  (empty: no ids)
Json steam_names_query_args(const QueryParams& params);
// gog=<name> (absent: null), notes=1 for the answer with the sources' notes
Json platforms_query_args(const QueryParams& params);
// paths=<p>U+001F<p>..., and the parameters of platforms_query_args
Json import_platforms_query_args(const QueryParams& params);

}  // namespace zf
