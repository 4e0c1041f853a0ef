#include "desktop/src/lib/file_dialog.hpp"

namespace zf {
namespace {

std::string text_member(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool usable_extension(const std::string& extension) {
  return !extension.empty() && extension.find_first_of(";*/\\") == std::string::npos;
}

}  // namespace

FileDialogRequest file_dialog_request(const Json& options) {
  FileDialogRequest request;
  if (!options.is_object()) return request;
  request.title = text_member(options, "title");
  const auto multiple = options.find("multiple");
  request.multiple = multiple != options.end() && multiple->is_boolean() && multiple->get<bool>();
  const auto directory = options.find("directory");
  request.directory = directory != options.end() && directory->is_boolean() && directory->get<bool>();
  if (request.directory) return request;
  const auto filters = options.find("filters");
  if (filters == options.end() || !filters->is_array()) return request;
  for (const auto& filter : *filters) {
    if (!filter.is_object()) continue;
    FileTypeFilter type{text_member(filter, "name"), {}};
    const auto extensions = filter.find("extensions");
    if (extensions == filter.end() || !extensions->is_array()) continue;
    for (const auto& extension : *extensions) {
      if (extension.is_string() && usable_extension(extension.get<std::string>())) {
        type.extensions.push_back(extension.get<std::string>());
      }
    }
    if (!type.extensions.empty()) request.filters.push_back(std::move(type));
  }
  return request;
}

std::string file_dialog_answer_json(const FileDialogAnswer& answer) {
  if (answer.outcome != FileDialogOutcome::Chosen || answer.paths.empty()) return "null";
  Json paths = Json::array();
  for (const auto& path : answer.paths) paths.push_back(path);
  return to_json_text(paths);
}

}  // namespace zf
