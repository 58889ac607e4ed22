// The processes of this machine, as the interception history names them: a process is known by its
// id and its start time together, since the system gives a finished process's id to a new one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel::platform {

class Processes {
public:
    Processes() = default;
    Processes(const Processes&) = delete;
    Processes& operator=(const Processes&) = delete;
    virtual ~Processes() = default;

    // When process `pid` started, in the system's own units (only compared, never shown); nothing
    // when there is no such process or it cannot be opened.
    virtual std::optional<std::uint64_t> StartTime(std::uint32_t pid) = 0;

    // The full path of the program process `pid` runs, in UTF-8; empty when it cannot be read.
    virtual std::string ProgramPath(std::uint32_t pid) = 0;
};

}  // namespace vantorel::platform
