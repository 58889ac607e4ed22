#include "platform/win32/processes_win32.h"

#include <windows.h>

#include "platform/win32/unique_handle.h"

namespace vantorel::win32 {

namespace {

UniqueKernelHandle OpenForQuery(std::uint32_t pid) {
    return UniqueKernelHandle(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
}

}  // namespace

std::optional<std::uint64_t> Win32Processes::StartTime(std::uint32_t pid) {
    UniqueKernelHandle process = OpenForQuery(pid);
    FILETIME created{}, exited{}, kernel{}, user{};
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
            wide.resize(length);
            break;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || wide.size() >= 32768) return {};
        wide.resize(wide.size() * 2);
    }
    int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string path(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), path.data(), bytes, nullptr,
                              nullptr);
    return path;
}

}  // namespace vantorel::win32
