#pragma once
// The one entry point for page commands. Every front (the window's bridge, the
// command line, the local API server) hands requests to dispatch_command.
#include <functional>
#include <string>
#include <string_view>

#include "core/util/command_error.hpp"
#include "core/util/json.hpp"
#include "core/util/result.hpp"
#include "desktop/src/lib/scheme_handler.hpp"

namespace zf {

enum class ReplyKind {
  Success,    // text is the result's JSON text
  Failure,    // text is the CommandError envelope's JSON text
  Rejection,  // text is a plain rejection message (argument decoding)
};

struct CommandReply {
  ReplyKind kind;
  std::string text;
  // The answer's text went to DispatchEnvironment::write_answer in pieces;
  // `text` is empty.
  bool written = false;
};

// Hands on one piece of an answer's text.
using AnswerSink = std::function<void(std::string_view piece)>;
// Writes an answer's text to the sink, piece after piece.
using AnswerWriter = std::function<void(const AnswerSink& write)>;

// Answered exactly once for every handled command.
using Responder = std::function<void(CommandReply)>;

// Hands a URL to the system's default handler; the error is the opener's text.
using Opener = std::function<Expected<void, std::string>(const std::string& url)>;

// Sends a named event with a JSON payload to the page.
using EventSink = std::function<void(std::string_view event, const std::string& payload_json)>;

// What the front provides to the dispatcher. Every member may be called from
// the thread that runs the command; `emit` also from update tasks.
struct DispatchEnvironment {
  // Writes one diagnostic line (without its line feed).
  std::function<void(std::string_view line)> log;
  // Runs the update commands off the calling thread; the task answers the
  // responder itself.
  std::function<void(std::function<void()>)> spawn_task;
  EventSink emit;
  Opener open_url;
  // Whether a URL scheme has a program registered; empty means ask the
  // system (scheme_handler_state).
  std::function<SchemeHandler(std::string_view scheme)> scheme_handler;
  // Where a front that can take an answer in pieces (the command line's
  // standard output) wants them: a successful answer written in pieces goes
  // here before the responder gets its reply, marked `written`. Empty, the
  // reply holds the whole text.
  AnswerSink write_answer;
};

// Matches `name` byte for byte against the command names, decodes
// `args` (a JSON object), runs the body and answers `respond`. Returns false,
// answering nothing, for any other name; the front then rejects with
// command_not_found_text(name).
bool dispatch_command(std::string_view name, const Json& args, Responder respond, const DispatchEnvironment& env);

// The answer for anything a command body throws: code "internal_error",
// detail "内部错误：" followed by `what`.
CommandError internal_error(std::string_view what);

// "Command {} not found".
std::string command_not_found_text(std::string_view name);

// Writes a line to a stream and ignores failures of a broken stream.
void write_line_quietly(std::FILE* stream, std::string_view line);

}  // namespace zf
