#pragma once

#include <optional>

// The command lines the viewer answers without a display and without its
// window: --help, --version, --list-sonars (with --json) and every usage
// error (exit status 2 with the usage text). Answered before
// the application object exists, so that they work on a machine with no
// display at all.
namespace AnswerWithoutWindow {

// The exit status when the command line was answered here; nothing when the
// viewer is to start.
std::optional<int> answer(int argc, char *argv[]);

} // namespace AnswerWithoutWindow
