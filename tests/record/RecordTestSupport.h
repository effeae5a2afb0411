// Test support for the recorder: a scratch folder and what it holds.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace rectest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qv-record-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no scratch folder");
        mPath = pattern;
    }
    ~ScratchFolder()
    {
        for (const std::string& name : names())
            ::unlink((mPath + "/" + name).c_str());
        ::rmdir(mPath.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return mPath; }
    // A path in the folder.
    std::string file(const std::string& name) const { return mPath + "/" + name; }
    // The names in the folder (hidden ones included), sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        if (DIR* dir = opendir(mPath.c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    result.push_back(name);
            }
            closedir(dir);
        }
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    std::string mPath;
};

} // namespace rectest
