// The processes of this machine through the Windows API: OpenProcess with the limited query right
// (which an administrator gets for nearly every process), GetProcessTimes for the start and
// QueryFullProcessImageNameW for the program, in UTF-8.
#pragma once

#include "platform/processes.h"

namespace vantorel::win32 {

class Win32Processes final : public platform::Processes {
public:
    // The creation time as a FILETIME count.
    std::optional<std::uint64_t> StartTime(std::uint32_t pid) override;
    std::string ProgramPath(std::uint32_t pid) override;
};

}  // namespace vantorel::win32
