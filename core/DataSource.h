// DataSource: the common input of every decoder, a read-only view of bytes with an optional path hint.
#pragma once

#include "core/Buffer.h"
#include "core/Stream.h"

#include <memory>
#include <string>

namespace qv {

class DataSource {
public:
    virtual ~DataSource() = default;
    // True when the source names a file on disk a decoder may open by path.
    virtual bool hasFilePath() const = 0;
    // True when the source is a locator other than a file; unused by the show.
    virtual bool isUrl() const = 0;
    // A new stream over the bytes. The caller keeps the source alive while reading.
    virtual IStreamRef openStream() = 0;

    // The bytes, fetched on first request.
    Buffer buffer();
    const std::string& filePath() const { return mFilePath; }
    const std::string& pathHint() const { return mPathHint; }

protected:
    virtual void fetchBuffer() = 0;

    Buffer mBuffer;
    std::string mFilePath;
    std::string mPathHint;
    std::string mUrl;
};

using DataSourceRef = std::shared_ptr<DataSource>;

class DataSourceBuffer : public DataSource {
public:
    explicit DataSourceBuffer(Buffer buffer) { mBuffer = std::move(buffer); }
    bool hasFilePath() const override { return false; }
    bool isUrl() const override { return false; }
    IStreamRef openStream() override;
    void setPathHint(const std::string& hint) { mPathHint = hint; }

protected:
    void fetchBuffer() override {}
};

// A buffer-backed source with the given path hint (may be empty).
DataSourceRef makeBufferDataSource(Buffer buffer, const std::string& pathHint = std::string());

} // namespace qv
