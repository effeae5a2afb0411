// The exceptions of the audio decoding layer.
#pragma once

#include "core/Exception.h"

#include <cstdio>

namespace qv {
namespace audio {

// Base of the decoding layer's exceptions. May carry a short reason naming what was wrong.
class IoException : public Exception {
public:
    IoException() { mReason[0] = '\0'; }
    explicit IoException(const char* reason) { std::snprintf(mReason, sizeof(mReason), "%s", reason ? reason : ""); }
    const char* what() const noexcept override { return mReason[0] ? mReason : "qv::audio::IoException"; }

private:
    char mReason[256];
};

// A decoder instance cannot be set up, or the data is malformed.
class IoExceptionFailedLoad : public IoException {
public:
    IoExceptionFailedLoad() : IoException("qv::audio::IoExceptionFailedLoad") {}
    explicit IoExceptionFailedLoad(const char* reason) : IoException(reason) {}
};

// The MPEG decoder rejects the bytes when a source is made over them.
class SourceFileMpg123ExceptionUnsupportedData : public IoException {
public:
    SourceFileMpg123ExceptionUnsupportedData() : IoException("qv::audio::SourceFileMpg123ExceptionUnsupportedData") {}
    explicit SourceFileMpg123ExceptionUnsupportedData(const char* reason) : IoException(reason) {}
};

} // namespace audio
} // namespace qv
