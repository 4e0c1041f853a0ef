#pragma once
// One running Zenfold per user session, whichever kind it is: the window or
// the browser mode. A start first claims the session's instance; when
// another process holds it, the start asks that one to show itself (the
// window comes to the front, the browser mode opens a new page) and ends.
//
// On Windows the claim is a named mutex of the session
// ("Local\com.zenfold.desktop.instance") and a message-only window of the
// class "ZenfoldInstance" that answers the requests of later starts; both
// last as long as the claim. A process that ends loses its claim with it, so
// nothing can go stale. Elsewhere the browser mode finds a running one
// through its instance file (browser_instance.hpp), and a claim is always
// granted and does nothing.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace zf {

// Whether this system has the session-wide claim (Windows).
bool session_instance_supported();

class InstanceClaim {
 public:
  virtual ~InstanceClaim() = default;
  // What a later start's request does in this process: true when the
  // instance showed itself. Runs on a thread of the claim's own; empty (the
  // default) answers "not ready", and the later start waits. Replacing it
  // waits for a request being answered.
  virtual void on_request(std::function<bool()> show) = 0;
};

enum class HandOverOutcome {
  Shown,   // the running instance showed itself
  Failed,  // it answered that it could not, or never became ready
};

struct HandOver {
  HandOverOutcome outcome;
  std::string detail;
};

// Claims the session's instance, or hands this start to the process that
// holds it, waiting up to `wait` for one that is still starting (or busy
// with a question). The claim ends when the object goes.
using InstanceStart = std::variant<std::unique_ptr<InstanceClaim>, HandOver>;
InstanceStart claim_or_hand_over(std::chrono::milliseconds wait = std::chrono::seconds(30));

}  // namespace zf
