// Reading sw2.def from the program's folder: one read of the file per load.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace vantorel {

inline constexpr const char* kDefinitionsFileName = "sw2.def";
// The largest definitions file read: far beyond any real list (20 MB holds two million keys).
inline constexpr std::uint64_t kMaxDefinitionsBytes = 256u << 20;

// The definitions path: the program folder followed by "\sw2.def".
std::string DefinitionsPath(const std::string& programFolder);

enum class DefinitionsRead {
    Read,     // the whole file is in the text
    Missing,  // there is nothing at the path
    Unusable  // something is there but cannot be read: locked, no rights, a folder, or too large
};

// Reads the whole file at `path` into `text` (left untouched unless the answer is Read).
DefinitionsRead ReadDefinitionsFile(const std::string& path, platform::FileSystem& files, std::string& text);

}  // namespace vantorel
