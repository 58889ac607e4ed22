// The processes of a Linux machine through /proc: the start time from /proc/PID/stat (clock ticks
// since boot), the program from the /proc/PID/exe link. The real-teardown tests and the recorder's
// benchmark use it; the product on Windows asks the system's process calls.
#pragma once

#include "platform/processes.h"

namespace vantorel::linux_platform {

class LinuxProcesses final : public platform::Processes {
public:
    std::optional<std::uint64_t> StartTime(std::uint32_t pid) override;
    std::string ProgramPath(std::uint32_t pid) override;
};

// The process holding the socket of inode `inode` open, found under /proc/*/fd; 0 when none is.
std::uint32_t SocketOwner(std::uint32_t inode);

}  // namespace vantorel::linux_platform
