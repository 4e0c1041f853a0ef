#pragma once
// A command begun before its front is ready. The window starts reading the
// library as soon as the program starts, while GTK, WebKit and the page are
// still loading; the page's first request for the library then takes that
// answer instead of reading every file again.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/util/json.hpp"
#include "desktop/src/lib/dispatcher.hpp"

namespace zf {

class EarlyCommand {
 public:
  // Runs `run` (which answers its responder exactly once) for the command
  // `name` without arguments, on a thread of its own.
  EarlyCommand(std::string name, std::function<void(Responder)> run);
  ~EarlyCommand();
  EarlyCommand(const EarlyCommand&) = delete;
  EarlyCommand& operator=(const EarlyCommand&) = delete;

  // For the first request for this command without arguments (`args` null
  // or an empty object): waits for the early answer, hands it to `respond`
  // and returns true. Returns false for any other request and for every
  // later one, which the caller then runs as usual.
  bool answer_first(std::string_view name, const Json& args, const Responder& respond);

 private:
  const std::string name_;
  std::mutex lock_;
  std::condition_variable ready_;
  std::optional<CommandReply> reply_;  // guarded by lock_
  bool taken_ = false;                 // guarded by lock_
  std::thread worker_;
};

}  // namespace zf
