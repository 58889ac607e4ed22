#include "guard/read_definitions.h"

#include <optional>
#include <utility>

namespace vantorel {

std::string DefinitionsPath(const std::string& programFolder) { return programFolder + "\\" + kDefinitionsFileName; }

DefinitionsRead ReadDefinitionsFile(const std::string& path, platform::FileSystem& files, std::string& text) {
    std::optional<std::uint64_t> size = files.ReadableSize(path);
    std::string content;
    // A file that grew past the limit since its size was asked is not kept either.
    if (!size || *size > kMaxDefinitionsBytes || !files.ReadAll(path, content) ||
        content.size() > kMaxDefinitionsBytes) {
        return files.Exists(path) ? DefinitionsRead::Unusable : DefinitionsRead::Missing;
    }
    text = std::move(content);
    return DefinitionsRead::Read;
}

}  // namespace vantorel
