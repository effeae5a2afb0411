// The decoder registry: file extensions and data of any kind mapped to source creators by priority.
#pragma once

#include "audio/Io.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace audio {

// Makes a source over a data source (may throw; may answer an empty handle).
using SourceCreator = SourceRef (*)(const DataSourceRef& dataSource);

class IoRegistrar {
public:
    // An empty registry (the process-wide one comes from instance()).
    IoRegistrar() = default;

    // The process-wide registry, with the built-in MPEG and WAVE creators registered.
    static IoRegistrar& instance();

    // Registers a creator for an extension (any case); lower numbers win, equal ones keep
    // registration order; a creator already listed for the extension is not added again.
    void addExtensionCreator(const std::string& extension, SourceCreator creator, int32_t priority);
    // Registers a creator for data of any kind; a priority already taken keeps its first creator.
    void addFallbackCreator(SourceCreator creator, int32_t priority);
    // The source made by the best creator for the extension, else by the best fallback;
    // an empty handle when neither table can serve.
    SourceRef createSource(const DataSourceRef& dataSource, const std::string& extension) const;

private:
    std::map<std::string, std::multimap<int32_t, SourceCreator>> mExtensions;
    std::map<int32_t, SourceCreator> mFallbacks;
};

// The text after the last "." of a path; empty without a "." or with a "\" after the last ".".
std::string pathExtension(const std::string& path);

// Opens a data source as audio; an empty extension means the data source's path hint decides.
SourceRef openAudioSource(const DataSourceRef& dataSource, const std::string& extension = std::string());

} // namespace audio
} // namespace qv
