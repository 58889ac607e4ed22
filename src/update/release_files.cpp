/*
 * Reads the plain-text release files: ParseVersion turns dotted text into numbers, CompareVersions
 * orders two versions, ParseVersionFile splits a version file into its version and binary SHA-256,
 * and PublicKeyBlocks cuts public keys out of a PEM text.
 */
#include "update/release_files.h"

#include <algorithm>

namespace vantorel {
namespace {

// CR is stripped with the blanks so lines of a CRLF file, split on LF alone, still parse.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Version> ParseVersion(const std::string& line) {
    const std::string text = Trim(line);
    Version version;
    std::size_t i = 0;
    while (true) {
        std::uint64_t number = 0;
        const std::size_t start = i;
        // At most 10 digits per number keep the uint64 below 10^10 before the 32-bit check; an
        // 11th digit then fails the dot test. "1.10" gives {1, 10}; "1." and ".1" give nothing.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 10) {
            number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
            ++i;
        }
        if (i == start || number > 0xFFFFFFFFu) return std::nullopt;
        version.push_back(static_cast<std::uint32_t>(number));
        if (i == text.size()) return version;
        if (text[i] != '.') return std::nullopt;
        ++i;
    }
}

int CompareVersions(const Version& a, const Version& b) {
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Missing numbers count as 0: {1} and {1, 0} are equal, and {1, 10} against {1, 9} gives
        // 1.
        const std::uint32_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<VersionFile> ParseVersionFile(const std::string& text) {
    VersionFile file;
    std::size_t start = 0;
    // start may reach text.size(), so text ending in LF yields a final empty line, which is
    // skipped.
    for (bool first = true; start <= text.size(); first = false) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (first) {
            std::optional<Version> version = ParseVersion(line);
            if (!version) return std::nullopt;
            file.version = *version;
        } else if (!line.empty()) {
            // Exactly "sha256 " plus 64 hex digits, and a second hash line rejects the file; each
            // digit pair becomes one byte, 32 in all.
            if (line.size() != 7 + 64 || line.compare(0, 7, "sha256 ") != 0 || !file.sha256.empty())
                return std::nullopt;
            for (std::size_t i = 7; i < line.size(); i += 2) {
                const int high = HexDigit(line[i]), low = HexDigit(line[i + 1]);
                if (high < 0 || low < 0) return std::nullopt;
                file.sha256 += static_cast<char>(high * 16 + low);
            }
        }
    }
    return file;
}

std::vector<std::string> PublicKeyBlocks(const std::string& pem) {
    static const std::string kBegin = "-----BEGIN PUBLIC KEY-----", kEnd = "-----END PUBLIC KEY-----";
    std::vector<std::string> blocks;
    // The search resumes one past each BEGIN; a BEGIN with no END after it ends the scan.
    for (std::size_t begin = pem.find(kBegin); begin != std::string::npos; begin = pem.find(kBegin, begin + 1)) {
        const std::size_t end = pem.find(kEnd, begin);
        if (end == std::string::npos) break;
        blocks.push_back(pem.substr(begin, end + kEnd.size() - begin) + "\n");
    }
    return blocks;
}

}  // namespace vantorel
