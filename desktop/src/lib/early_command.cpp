/*
 * Runs one command on its own thread from construction on and keeps the reply under a mutex until
 * the first matching request takes it. Destruction joins that thread, so it waits for a run still
 * in progress.
 */
#include "desktop/src/lib/early_command.hpp"

#include <utility>

namespace zf {

EarlyCommand::EarlyCommand(std::string name, std::function<void(Responder)> run) : name_(std::move(name)) {
  worker_ = std::thread([this, run = std::move(run)] {
    run([this](CommandReply reply) {
      std::lock_guard guard(lock_);
      reply_ = std::move(reply);
      ready_.notify_all();
    });
  });
}

EarlyCommand::~EarlyCommand() {
  if (worker_.joinable()) worker_.join();
}

bool EarlyCommand::answer_first(std::string_view name, const Json& args, const Responder& respond) {
  if (name != name_ || !(args.is_null() || (args.is_object() && args.empty()))) return false;
  std::unique_lock guard(lock_);
  if (taken_) return false;
  // Set before the wait, which releases the lock: a second request arriving meanwhile returns
  // false at once instead of waiting for a reply it cannot have.
  taken_ = true;
  ready_.wait(guard, [this] { return reply_.has_value(); });
  CommandReply reply = std::move(*reply_);
  reply_.reset();
  // respond runs without the lock, so a slow one holds up no other request.
  guard.unlock();
  respond(std::move(reply));
  return true;
}

}  // namespace zf
