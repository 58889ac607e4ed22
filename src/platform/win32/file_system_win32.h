// The program's file and disk operations through the Windows API.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vantorel::win32 {

class Win32FileSystem final : public platform::FileSystem {
public:
    bool Exists(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    bool ReadAll(const std::string& path, std::string& content) override;
    std::optional<std::uint64_t> ReadableSize(const std::string& path) override;
    // FindFirstFileA / FindNextFileA over "path\\*".
    std::vector<platform::FolderEntry> ListFolder(const std::string& path) override;
    bool CreateFolder(const std::string& path, platform::FileError& error) override;
    // The file is flushed to the disk when closed, so a replace never puts a half-written file in place.
    std::unique_ptr<platform::FileWriter> CreateNew(const std::string& path, platform::FileError& error) override;
    // The folder's security descriptor: Administrators and SYSTEM full control, Users read.
    bool CreateProtectedFolder(const std::string& path, platform::FileError& error) override;
    // CreateFileA with FILE_APPEND_DATA: every write lands at the end, whole, even from two handles.
    std::unique_ptr<platform::FileWriter> OpenAppend(const std::string& path, platform::FileError& error) override;
    // MoveFileExA with MOVEFILE_REPLACE_EXISTING: one rename on the same volume.
    bool Replace(const std::string& from, const std::string& to, platform::FileError& error) override;
    bool Delete(const std::string& path) override;
    bool QueryDiskFreeSpace(const std::string& root, std::uint32_t& bytesPerSector, std::uint32_t& sectorsPerCluster,
                            std::uint32_t& freeClusters) override;
};

// The machine's folder for programs' data (FOLDERID_ProgramData, "C:\ProgramData"), in the
// system code page.
std::string ProgramDataFolder();

// The folder of the running executable, without a trailing backslash.
std::string ProgramFolder();

}  // namespace vantorel::win32
