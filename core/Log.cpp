// Reporting lines on the error stream, each written with one call so threads do not interleave them.
#include "core/Log.h"

#include <cstdio>

namespace qv::log {

namespace {

void writeLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// "program: [subsystem: ]message" on one line.
std::string lineOf(const std::string& program, const char* subsystem, const std::string& message)
{
    std::string line = program + ": ";
    if (subsystem)
        line += std::string(subsystem) + ": ";
    for (char c : message)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    return line;
}

} // namespace

std::string formatLine(const char* subsystem, const std::string& message)
{
    return lineOf(kProgram, subsystem, message);
}

void warning(const char* subsystem, const std::string& message) { writeLine(formatLine(subsystem, message)); }

void error(const std::string& message) { writeLine(formatLine(nullptr, message)); }

void error(const std::string& program, const std::string& message) { writeLine(lineOf(program, nullptr, message)); }

} // namespace qv::log
