#include "platform/linux/processes_linux.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vantorel::linux_platform {

namespace {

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
        if (end != entry->d_name && *end == '\0') done = each(number);
    }
    ::closedir(dir);
    return done;
}

}  // namespace

std::optional<std::uint64_t> LinuxProcesses::StartTime(std::uint32_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold anything: the fields are counted after its last ')'.
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);  // starttime
    }
    return std::nullopt;
}

std::string LinuxProcesses::ProgramPath(std::uint32_t pid) { return Link("/proc/" + std::to_string(pid) + "/exe"); }

std::uint32_t SocketOwner(std::uint32_t inode) {
    if (inode == 0) return 0;
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    std::uint32_t owner = 0;
    ForEachNumber("/proc", [&](unsigned long pid) {
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        bool found = ForEachNumber(fds, [&](unsigned long fd) { return Link(fds + "/" + std::to_string(fd)) == wanted; });
        if (found) owner = static_cast<std::uint32_t>(pid);
        return found;
    });
    return owner;
}

}  // namespace vantorel::linux_platform
