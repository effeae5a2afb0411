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

} // namespace

std::string formatLine(const char* subsystem, const std::string& message)
{
    std::string line = std::string(kProgram) + ": ";
    if (subsystem)
        line += std::string(subsystem) + ": ";
    for (char c : message)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    return line;
}

void warning(const char* subsystem, const std::string& message) { writeLine(formatLine(subsystem, message)); }

void error(const std::string& message) { writeLine(formatLine(nullptr, message)); }

} // namespace qv::log
