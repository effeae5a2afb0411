// The decoder registry and the routing of data sources to source creators.
#include "audio/IoRegistrar.h"

#include "audio/SourceFileMpg123.h"
#include "audio/SourceFileWav.h"

namespace qv {
namespace audio {

namespace {

// Only ASCII A to Z are folded, so "MP3" and "Mp3" share the key "mp3"; every other byte stays as
// it is.
std::string lowerCase(const std::string& text)
{
    std::string result = text;
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return result;
}

SourceRef createMpg123Source(const DataSourceRef& dataSource)
{
    return std::make_shared<SourceFileMpg123>(dataSource);
}

SourceRef createWavSource(const DataSourceRef& dataSource)
{
    return std::make_shared<SourceFileWav>(dataSource);
}

// The MPEG creator takes mp3, mp2 and mp1, and the WAVE creator takes wav. Both fallbacks are
// added, but the MPEG one at priority 2 sorts before the WAVE one at 3, so data with no known
// extension goes to the MPEG creator.
IoRegistrar makeBuiltInRegistrar()
{
    IoRegistrar registrar;
    registrar.addExtensionCreator("mp3", &createMpg123Source, 2);
    registrar.addExtensionCreator("mp2", &createMpg123Source, 2);
    registrar.addExtensionCreator("mp1", &createMpg123Source, 2);
    registrar.addFallbackCreator(&createMpg123Source, 2);
    registrar.addExtensionCreator("wav", &createWavSource, 1);
    registrar.addFallbackCreator(&createWavSource, 3);
    return registrar;
}

} // namespace

IoRegistrar& IoRegistrar::instance()
{
    // A function-local static is built once, on the first call, and its initialisation is
    // thread-safe.
    static IoRegistrar registrar = makeBuiltInRegistrar();
    return registrar;
}

void IoRegistrar::addExtensionCreator(const std::string& extension, SourceCreator creator, int32_t priority)
{
    // operator[] makes an empty multimap for a new extension, and createSource treats that as
    // having no creator.
    auto& creators = mExtensions[lowerCase(extension)];
    // The duplicate check compares only the creator, so adding it again at another priority keeps
    // its first priority.
    for (const auto& entry : creators) {
        if (entry.second == creator)
            return;
    }
    // A multimap inserts after the entries of equal key, which keeps registration order.
    creators.emplace(priority, creator);
}

void IoRegistrar::addFallbackCreator(SourceCreator creator, int32_t priority)
{
    mFallbacks.emplace(priority, creator);
}

SourceRef IoRegistrar::createSource(const DataSourceRef& dataSource, const std::string& extension) const
{
    const std::string key = lowerCase(extension);
    if (!key.empty()) {
        // begin() of the multimap holds the lowest priority number, and among equal numbers the
        // one registered first.
        auto found = mExtensions.find(key);
        if (found != mExtensions.end() && !found->second.empty())
            return found->second.begin()->second(dataSource);
    }
    if (mFallbacks.empty())
        return SourceRef();
    return mFallbacks.begin()->second(dataSource);
}

std::string pathExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    // Example: "C:\a.b\song" has a backslash after its last dot, so the answer is empty rather
    // than "b\song".
    if (path.find('\\', dot) != std::string::npos)
        return std::string();
    return path.substr(dot + 1);
}

SourceRef openAudioSource(const DataSourceRef& dataSource, const std::string& extension)
{
    std::string ext = extension;
    // An extension the caller gives overrides the path hint.
    if (ext.empty() && dataSource)
        ext = pathExtension(dataSource->pathHint());
    return IoRegistrar::instance().createSource(dataSource, ext);
}

} // namespace audio
} // namespace qv
