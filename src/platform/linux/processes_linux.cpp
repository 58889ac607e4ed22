/*
 * Answers process questions from /proc. StartTime parses the stat file, counting fields after the
 * last ')'. ProgramPath reads the exe link. SocketOwner scans the fd folder of every numeric /proc
 * entry for a link that names the socket's inode. ForEachNumber walks the numeric entries of a
 * folder and stops at the first callback that answers true, and Link turns a symbolic link into
 * its target text.
 */
#include "platform/linux/processes_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vantorel::linux_platform {

namespace {

// readlink does not terminate the buffer, so the returned length marks the end of the text; a
// failure or a zero length gives empty text.
std::string Link(const std::string& path) {
    char target[4096];
    ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// Calls `each` with the number of every numeric entry of `folder` until it answers true.
template <typename Each>
bool ForEachNumber(const std::string& folder, Each each) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool done = false;
    while (!done) {
        dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        char* end = nullptr;
        unsigned long number = std::strtoul(entry->d_name, &end, 10);
        // Only names made wholly of digits count: strtoul must consume at least one character and
        // stop at the terminator, so ".", ".." and "self" are skipped.
        if (end != entry->d_name && *end == '\0') done = each(number);
    }
    ::closedir(dir);
    // True only when some callback answered true; a folder that cannot be opened also gives false.
    return done;
}

}  // namespace

std::optional<std::uint64_t> LinuxProcesses::StartTime(std::uint32_t pid) {
    char path[32], text[1024];
    std::snprintf(path, sizeof path, "/proc/%u/stat", pid);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) return std::nullopt;
    text[length] = '\0';
    // The command name in parentheses may hold anything: the fields are counted after its last ')'.
    const char* at = std::strrchr(text, ')');
    // Each step moves to the next space, starting from the ')' that ends field 2; after the 20
    // steps for fields 2 to 21, `at` is the space just before field 22.
    for (int field = 2; at != nullptr && field < 22; ++field) at = std::strchr(at + 1, ' ');
    if (at == nullptr) return std::nullopt;
    return std::strtoull(at + 1, nullptr, 10);  // field 22, starttime
}

std::string LinuxProcesses::ProgramPath(std::uint32_t pid) { return Link("/proc/" + std::to_string(pid) + "/exe"); }

std::uint32_t SocketOwner(std::uint32_t inode) {
    // Inode 0 names no socket, so it answers 0 without scanning /proc.
    if (inode == 0) return 0;
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    std::uint32_t owner = 0;
    // The first process with a matching descriptor wins, and its true answer stops the outer scan.
    // A process whose fd folder cannot be read counts as not holding the socket.
    ForEachNumber("/proc", [&](unsigned long pid) {
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        bool found =
            ForEachNumber(fds, [&](unsigned long fd) { return Link(fds + "/" + std::to_string(fd)) == wanted; });
        if (found) owner = static_cast<std::uint32_t>(pid);
        return found;
    });
    return owner;
}

}  // namespace vantorel::linux_platform
