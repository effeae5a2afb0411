// The program's one way to report on the error stream: one line, "quelvane: [subsystem: ]message".
#pragma once

#include <string>

namespace qv::log {

// The first word of every reported line.
constexpr const char* kProgram = "quelvane";

// The line reported for a message, newline included: "quelvane: subsystem: message", or
// "quelvane: message" when subsystem is null. Line breaks in the message become spaces, so
// a report is always one line.
std::string formatLine(const char* subsystem, const std::string& message);

// A subsystem's warning ("app", "audio", "gl", "params", ...): something in the environment
// or the data failed, and the program goes on without it. Safe from any thread: each line is
// written whole.
void warning(const char* subsystem, const std::string& message);

// A failure of the program as a whole, reported where the program ends: "quelvane: message".
void error(const std::string& message);
// The same for another program built on the framework: "program: message".
void error(const std::string& program, const std::string& message);

} // namespace qv::log
