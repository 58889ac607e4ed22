// The files of a release on the update server, as the update check reads them.
//
// A version is whole numbers separated by dots ("21", "1.10"), compared number by number, a missing
// number counting as 0: "1.10" is newer than "1.9", "1" and "1.0" are the same version. A version
// file ("defver", "mainver") holds its version on the first line, then the SHA-256 of the file it
// describes ("sha256 " and 64 hexadecimal digits), so a signature over the version file also binds
// that file: an older list served beside a newer version file does not match. The program's
// trusted keys are the PEM blocks of "update.pub" in its folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

using Version = std::vector<std::uint32_t>;

// The version in `line`: blanks around it are allowed, nothing else; nothing when it is not one.
std::optional<Version> ParseVersion(const std::string& line);

// Below 0 when `a` is older than `b`, 0 when they are the same version, above 0 when newer.
int CompareVersions(const Version& a, const Version& b);

struct VersionFile {
    Version version;
    std::string sha256;  // the 32 bytes of the described file's digest; empty when the file names none
};

// Reads a version file: nothing when its first line is not a version or a later line is neither
// blank nor a well-formed "sha256 HEX".
std::optional<VersionFile> ParseVersionFile(const std::string& text);

// The "-----BEGIN PUBLIC KEY-----" blocks of `pem`, each whole with its two marker lines.
std::vector<std::string> PublicKeyBlocks(const std::string& pem);

}  // namespace vantorel
