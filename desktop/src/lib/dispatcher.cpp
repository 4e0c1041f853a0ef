#include "desktop/src/lib/dispatcher.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <utility>

#include "core/util/skipped_files.hpp"
#include "desktop/src/lib/command_table.hpp"

namespace zf {
namespace {

// Runs a command body; whatever it throws becomes the "internal_error"
// answer, so no failure inside a command ends the process.
template <typename Body>
CommandOutcome guarded(Body&& body) {
  try {
    return body();
  } catch (const std::exception& error) {
    return make_unexpected(internal_error(error.what()));
  } catch (...) {
    return make_unexpected(internal_error("未知异常"));
  }
}

// Joins the pieces of an answer written in pieces into its text, for fronts
// that take the answer whole.
CommandOutcome joined(CommandOutcome outcome, const DispatchEnvironment& env) {
  if (!outcome || !outcome->write_json || env.write_answer) return outcome;
  std::string text;
  text.reserve(outcome->json_size_hint);
  outcome->write_json([&text](std::string_view piece) { text.append(piece); });
  outcome->json_text = std::move(text);
  outcome->write_json = nullptr;
  return outcome;
}

// The answer's text is handed on, not copied: a library answer is megabytes.
void answer(const Responder& respond, CommandOutcome outcome, const DispatchEnvironment& env) {
  if (outcome && outcome->write_json) {
    // Only with env.write_answer (joined() took the others); what the writer
    // throws still becomes the failure answer.
    auto written = guarded([&]() -> CommandOutcome {
      outcome->write_json(env.write_answer);
      return CommandSuccess{};
    });
    if (!written) outcome = make_unexpected(std::move(written.error()));
  }
  if (!outcome) {
    respond(CommandReply{ReplyKind::Failure, to_json_text(to_json(outcome.error()))});
    return;
  }
  respond(CommandReply{ReplyKind::Success, std::move(outcome->json_text), static_cast<bool>(outcome->write_json)});
  // Diagnostic lines follow the answer and never affect it.
  if (env.log) {
    try {
      for (const auto& line : outcome->log_lines) env.log(line);
    } catch (...) {
    }
  }
}

// Runs the body, answers, and then names every file the body's readers left
// out, one diagnostic line each the first time this process meets it,
// whether the command succeeded or not.
template <typename Body>
void run_and_answer(const Responder& respond, Body&& body, const DispatchEnvironment& env) {
  SkippedFiles skipped;
  CommandOutcome outcome = [&] {
    const SkippedFilesScope scope(&skipped);
    return guarded([&] { return joined(body(), env); });
  }();
  answer(respond, std::move(outcome), env);
  if (!env.log) return;
  try {
    for (const auto& line : first_mentions(skipped.lines())) env.log("[Zenfold] " + line);
  } catch (...) {
  }
}

void reject(const Responder& respond, std::string text) {
  respond(CommandReply{ReplyKind::Rejection, std::move(text)});
}

// Runs a command body as a task; the task answers the responder.
void run_as_task(const DispatchEnvironment& env, Responder respond, PreparedCommand body) {
  auto task = [respond = std::move(respond), body = std::move(body), env]() {
    run_and_answer(respond, [&] { return body(env); }, env);
  };
  if (env.spawn_task) {
    env.spawn_task(std::move(task));
  } else {
    task();
  }
}

}  // namespace

CommandError internal_error(std::string_view what) { return CommandError{"internal_error", fmt::format("内部错误：{}", what)}; }

std::string command_not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

void write_line_quietly(std::FILE* stream, std::string_view line) {
  if (!stream) return;
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
  std::clearerr(stream);
}

bool dispatch_command(std::string_view name, const Json& args, Responder respond, const DispatchEnvironment& env) {
  const CommandRow* row = find_command(name);
  if (!row) return false;
  auto prepared = row->prepare(args);
  if (!prepared) {
    reject(respond, std::move(prepared.error()));
    return true;
  }
  if (row->runs == CommandRuns::OnATask) {
    run_as_task(env, std::move(respond), std::move(*prepared));
  } else {
    run_and_answer(respond, [&] { return (*prepared)(env); }, env);
  }
  return true;
}

}  // namespace zf
