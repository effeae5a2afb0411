// The framework's exception base: a standard exception whose message lives in a fixed-size buffer.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <exception>

namespace qv {

// Base of every framework exception. Carries no message of its own.
class Exception : public std::exception {
public:
    const char* what() const noexcept override { return "qv::Exception"; }
};

// An exception with a message in a buffer of N characters inside the object. Formatting
// never writes past the buffer: a message that does not fit is truncated.
template <std::size_t N>
class MessageException : public Exception {
public:
    MessageException() { mMessage[0] = '\0'; }
    const char* what() const noexcept override { return mMessage; }
    static constexpr std::size_t capacity() { return N; }

protected:
    void setMessage(const char* text) { std::snprintf(mMessage, N, "%s", text ? text : ""); }
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    void formatMessage(const char* format, ...) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(mMessage, N, format, args);
        va_end(args);
    }

private:
    char mMessage[N];
};

} // namespace qv
