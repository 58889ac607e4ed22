/*
 * Opens a process by id with the limited query right and reads either its creation time or its
 * executable's full path. Both return an empty result when the process cannot be opened or
 * queried.
 */
#include "platform/win32/processes_win32.h"

#include <windows.h>

#include "platform/win32/unique_handle.h"
#include "platform/win32/utf8.h"

namespace vantorel::win32 {

namespace {

UniqueKernelHandle OpenForQuery(std::uint32_t pid) {
    return UniqueKernelHandle(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
}

}  // namespace

std::optional<std::uint64_t> Win32Processes::StartTime(std::uint32_t pid) {
    UniqueKernelHandle process = OpenForQuery(pid);
    FILETIME created{}, exited{}, kernel{}, user{};
    // The handle is tested first, so GetProcessTimes never gets a null handle. The two FILETIME
    // halves are then joined into one 64-bit count.
    if (!process || !::GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) return std::nullopt;
    return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::string Win32Processes::ProgramPath(std::uint32_t pid) {
    UniqueKernelHandle process = OpenForQuery(pid);
    if (!process) return {};
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = static_cast<DWORD>(wide.size());
        if (::QueryFullProcessImageNameW(process.get(), 0, wide.data(), &length)) {
            // On success, length holds the characters written without the terminator, so the
            // resize trims the padding.
            wide.resize(length);
            break;
        }
        // Any other error, or a buffer already at 32768 characters, gives an empty string.
        // Otherwise the buffer doubles (260, 520, 1040 and so on) and the query is tried again.
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || wide.size() >= 32768) return {};
        wide.resize(wide.size() * 2);
    }
    return Narrow(wide);
}

}  // namespace vantorel::win32
