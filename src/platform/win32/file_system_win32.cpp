/*
 * Puts the platform file-system interface on top of the ANSI Windows file calls, and turns each
 * failure into a platform::FileError that holds the GetLastError code and its system message.
 * CreateNew and OpenAppend hand out one of two writers. The first gathers writes into 64 KiB
 * blocks and only writes the last partial block, flushes and closes in Close. The second passes
 * each write straight to an append-only handle. A file made by CreateNew must be closed
 * successfully before Replace moves it over another file, or its tail may never reach the disk.
 */
#include "platform/win32/file_system_win32.h"

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include "platform/win32/system_message.h"
#include "platform/win32/unique_handle.h"

namespace vantorel::win32 {
namespace {

// Must run straight after the failing call, before any other call can overwrite the thread's
// last-error code.
platform::FileError LastError() {
    DWORD code = ::GetLastError();
    return {static_cast<std::int32_t>(code), SystemMessage(code)};
}

// "C:\dir\" names the folder "C:\dir"; a drive root keeps its backslash.
std::string FolderName(std::string path) {
    while (path.size() > 1 && path.back() == '\\' && !(path.size() == 3 && path[1] == ':')) path.pop_back();
    // By here "C:\dir\\" has become "C:\dir", while "C:\" stays as it is (three characters with a
    // colon at index 1), and a lone "\" is kept by the size guard.
    return path;
}

// Coalesces the caller's small writes into blocks of 64 KiB: under Wine each WriteFile costs about
// 2 µs whatever its size, a fifth of what receiving a 1024-byte chunk costs.
class Win32FileWriter final : public platform::FileWriter {
public:
    // Write sends the whole buffer once it reaches this size, so one WriteFile can carry more than
    // 64 KiB when the last piece overshoots.
    static constexpr std::size_t kBlock = 64 * 1024;

    // Reserving up front keeps the first block from reallocating as it fills.
    explicit Win32FileWriter(UniqueFile file) : file_(std::move(file)) { pending_.reserve(kBlock); }
    bool Write(const std::string& data, platform::FileError& error) override {
        pending_ += data;
        // Below the block size the data only waits in the buffer. For example, 63 writes of 1024
        // bytes leave 64512 bytes pending, and the 64th brings the buffer to 65536 and sends it in
        // one call.
        return pending_.size() < kBlock || WritePending(error);
    }
    bool Close(platform::FileError& error) override {
        // With no handle held there is nothing to write or close, and Close reports success.
        if (!file_) return true;
        bool ok = WritePending(error);
        // A failed final write skips the flush, but the handle is still closed below.
        if (ok && !::FlushFileBuffers(file_.get())) {
            error = LastError();
            ok = false;
        }
        // The handle is always closed. A close failure only sets the error when nothing failed
        // before it, so the first error is the one reported.
        if (!CloseNow(file_) && ok) {
            error = LastError();
            ok = false;
        }
        return ok;
    }

private:
    bool WritePending(platform::FileError& error) {
        DWORD written = 0;
        // After a flush the buffer can be empty, and this then writes zero bytes and succeeds.
        bool ok = ::WriteFile(file_.get(), pending_.data(), static_cast<DWORD>(pending_.size()), &written, nullptr);
        if (!ok) {
            error = LastError();
        } else if (written != pending_.size()) {
            error = {ERROR_DISK_FULL, SystemMessage(ERROR_DISK_FULL)};
            ok = false;
        }
        // The buffer is cleared on failure too, so the lost bytes are never retried by a later
        // Write.
        pending_.clear();
        return ok;
    }

    UniqueFile file_;
    std::string pending_;
};

// Each Write is one WriteFile at the end of the file (FILE_APPEND_DATA alone), nothing held back.
class Win32AppendWriter final : public platform::FileWriter {
public:
    explicit Win32AppendWriter(UniqueFile file) : file_(std::move(file)) {}
    bool Write(const std::string& data, platform::FileError& error) override {
        DWORD written = 0;
        if (!::WriteFile(file_.get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr)) {
            error = LastError();
            return false;
        }
        // As in the buffered writer, a short write counts as a full disk.
        if (written == data.size()) return true;
        error = {ERROR_DISK_FULL, SystemMessage(ERROR_DISK_FULL)};
        return false;
    }
    bool Close(platform::FileError& error) override {
        // Unlike Win32FileWriter, nothing is flushed here, so a failed close is the only error
        // Close can report.
        if (!file_ || CloseNow(file_)) return true;
        error = LastError();
        return false;
    }

private:
    UniqueFile file_;
};

}  // namespace

// Falls back to the fixed path when the shell call fails or the path converts to an empty string.
// Conversion uses the ANSI code page, so characters outside it are substituted.
std::string ProgramDataFolder() {
    PWSTR wide = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &wide))) {
        // With -1 as the input length, the count includes the terminator, so a length of 1 means
        // an empty path. The second call writes that terminator into the slot std::string keeps
        // past size().
        int length = ::WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (length > 1) {
            folder.resize(length - 1);
            ::WideCharToMultiByte(CP_ACP, 0, wide, -1, folder.data(), length, nullptr, nullptr);
        }
    }
    ::CoTaskMemFree(wide);
    return folder.empty() ? std::string("C:\\ProgramData") : folder;
}

// True for files and folders alike, unlike FileExists and FolderExists.
bool Win32FileSystem::Exists(const std::string& path) { return ::PathFileExistsA(path.c_str()) != FALSE; }

bool Win32FileSystem::ReadAll(const std::string& path, std::string& content) {
    // Shared for writing too: the interception history is read while the program appends to it.
    UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    // The size is fixed here. A file that grows later is read only up to this size, and one that
    // shrinks makes ReadFile return 0 bytes, which fails the whole read.
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return false;
    std::string data;
    data.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < data.size()) {
        // ReadFile's count is a DWORD, so reads go in pieces of at most 1 GiB: a 3.5 GiB file
        // takes four calls (1, 1, 1 and 0.5 GiB).
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
        DWORD read = 0;
        // Without the zero-byte test, a file cut short under this loop would spin it forever.
        if (!::ReadFile(file.get(), data.data() + done, chunk, &read, nullptr) || read == 0) return false;
        done += read;
    }
    // The caller's content is replaced only on success; every failure above leaves it untouched.
    content.swap(data);
    return true;
}

// Returns nullopt alike for a file that cannot be opened and one whose size cannot be read.
std::optional<std::uint64_t> Win32FileSystem::ReadableSize(const std::string& path) {
    // Opened exactly as ReadAll opens it, so a file this accepts can be read.
    UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

// GetModuleFileNameA returns the buffer size when it had to truncate, so the buffer doubles until
// the path fits, as in 260, 520, 1040 characters.
std::string ProgramFolder() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // If the module name cannot be read at all, the current directory "." stands in.
        if (length == 0) return ".";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // Either kind of slash ends the folder part; a name with no slash gives ".".
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool Win32FileSystem::FileExists(const std::string& path) {
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::FolderExists(const std::string& path) {
    // The path is trimmed first, so "C:\dir\" is found like "C:\dir".
    DWORD attributes = ::GetFileAttributesA(FolderName(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<platform::FolderEntry> Win32FileSystem::ListFolder(const std::string& path) {
    std::vector<platform::FolderEntry> entries;
    std::string pattern = path;
    // An empty path becomes the pattern "*", which searches the current directory.
    if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA found{};
    HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
    // A missing folder and a failed search both give an empty list, the same as an empty folder.
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::string name = found.cFileName;
        // In a do-while, continue still jumps to the FindNextFileA test, so skipping "." and ".."
        // does not end the loop.
        if (name == "." || name == "..") continue;
        platform::FolderEntry entry;
        entry.name = name;
        entry.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // The two 32-bit halves are joined, so sizes above 4 GiB come out whole.
        entry.size = std::uint64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow;
        // The raw FILETIME count is kept: 100-nanosecond steps since 1601 UTC.
        entry.modified = static_cast<std::int64_t>(std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32 |
                                                   found.ftLastWriteTime.dwLowDateTime);
        entries.push_back(std::move(entry));
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return entries;
}

bool Win32FileSystem::CreateFolder(const std::string& path, platform::FileError& error) {
    // CreateDirectoryA makes only the last level. It fails if the parent is missing or the folder
    // already exists.
    if (::CreateDirectoryA(FolderName(path).c_str(), nullptr)) return true;
    error = LastError();
    return false;
}

bool Win32FileSystem::CreateProtectedFolder(const std::string& path, platform::FileError& error) {
    // Protected (no rights inherited from above): Administrators and SYSTEM full control, Users read
    // and list, for the folder and everything created in it.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const wchar_t* const kRights = L"D:P(A;OICI;GA;;;BA)(A;OICI;GA;;;SY)(A;OICI;GRGX;;;BU)";
    // The system allocates the descriptor, and it is freed with LocalFree below whether or not the
    // folder was made.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kRights, SDDL_REVISION_1, &descriptor, nullptr)) {
        error = LastError();
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    bool ok = ::CreateDirectoryA(FolderName(path).c_str(), &attributes) != FALSE;
    if (!ok) error = LastError();
    ::LocalFree(descriptor);
    return ok;
}

std::unique_ptr<platform::FileWriter> Win32FileSystem::OpenAppend(const std::string& path, platform::FileError& error) {
    // Delete sharing lets others rename or delete the file while it is open for appending.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // OPEN_ALWAYS creates a missing file and keeps an existing one's content.
    UniqueFile file(
        ::CreateFileA(path.c_str(), FILE_APPEND_DATA, share, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = LastError();
        return nullptr;
    }
    return std::make_unique<Win32AppendWriter>(std::move(file));
}

std::unique_ptr<platform::FileWriter> Win32FileSystem::CreateNew(const std::string& path, platform::FileError& error) {
    // CREATE_ALWAYS empties an existing file. With read sharing only, no one else can write to it
    // until Close.
    UniqueFile file(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        error = LastError();
        return nullptr;
    }
    return std::make_unique<Win32FileWriter>(std::move(file));
}

bool Win32FileSystem::Replace(const std::string& from, const std::string& to, platform::FileError& error) {
    // Write-through makes the call return only once the move is on disk. Without a copy flag, a
    // move across volumes fails.
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    error = LastError();
    return false;
}

// A failure here carries no error detail, only false.
bool Win32FileSystem::Delete(const std::string& path) { return ::DeleteFileA(path.c_str()) != FALSE; }

bool Win32FileSystem::QueryDiskFreeSpace(const std::string& root, std::uint32_t& bytesPerSector,
                                         std::uint32_t& sectorsPerCluster, std::uint32_t& freeClusters) {
    // The total cluster count is fetched but not passed back.
    DWORD spc = 0, bps = 0, free = 0, total = 0;
    BOOL ok = ::GetDiskFreeSpaceA(root.c_str(), &spc, &bps, &free, &total);
    // On failure all three outputs are set to zero, not left as they were.
    bytesPerSector = ok ? bps : 0;
    sectorsPerCluster = ok ? spc : 0;
    freeClusters = ok ? free : 0;
    return ok != FALSE;
}

}  // namespace vantorel::win32
