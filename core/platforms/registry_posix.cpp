#include "core/platforms/registry.hpp"

namespace zf::platforms {

std::vector<std::string> registry_subkeys(RegistryRoot, std::string_view) { return {}; }

std::optional<RegistryValues> registry_values(RegistryRoot, std::string_view) { return std::nullopt; }

}  // namespace zf::platforms
