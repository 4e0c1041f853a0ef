#pragma once
// Starting helper programs (the opener, the notifier, the proxy probes) so
// that they inherit nothing of this process but its environment and the
// standard streams: every signal at its default disposition, an empty
// signal mask (the servers block SIGINT and SIGTERM in all their threads,
// see stop_request.hpp) and no descriptor above standard error (the
// server's listening and accepted sockets among them). POSIX only.
#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/util/result.hpp"

namespace zf {

class CleanSpawn {
 public:
  CleanSpawn();
  ~CleanSpawn();
  CleanSpawn(const CleanSpawn&) = delete;
  CleanSpawn& operator=(const CleanSpawn&) = delete;

  // For the caller's own redirections of descriptors 0 to 2, added before
  // spawn() closes the rest.
  posix_spawn_file_actions_t* actions() { return &actions_; }

  // The child leads a process group of its own (its id), so that it can be
  // ended together with whatever it starts: kill(-pid, ...).
  void own_process_group();

  // posix_spawnp of `program` (searched on PATH) with `arguments` after the
  // program's name; the child's id or the reason it could not start. Call
  // once.
  Expected<pid_t, std::string> spawn(const std::string& program, const std::vector<std::string>& arguments);

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

// Starts `program` cleanly (standard input from /dev/null) and waits at most
// `limit` for it to end: its exit status (128 + the signal's number when a
// signal ended it), or none when it is still running then; it is then left
// to run and reaped by a thread of its own. Fails when it cannot start.
Expected<std::optional<int>, std::string> run_for_at_most(const std::string& program,
                                                          const std::vector<std::string>& arguments,
                                                          std::chrono::milliseconds limit);

}  // namespace zf
