// The program's file and disk operations: whole-file reads of the definitions and version files,
// and what a download does (folders, a file written in pieces, an atomic replace, deletion and the
// free space of a drive). Paths are full Windows paths in the system code page
// ("C:\Program Files\Vantorel\sw2.def").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::platform {

// One entry of a folder: its name (no path), whether it is a folder, its size in bytes and when it
// was last written (FILETIME ticks; only compared, to see a change).
struct FolderEntry {
    std::string name;
    bool folder = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
};

// A failed file operation: the system error number and its description.
struct FileError {
    std::int32_t number = 0;
    std::string description;
};

// A file open for writing; closes itself when dropped.
class FileWriter {
public:
    FileWriter() = default;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    virtual ~FileWriter() = default;

    // Appends all of `data`. An implementation may gather small writes into larger ones; a failure
    // then shows at a later Write or at Close.
    virtual bool Write(const std::string& data, FileError& error) = 0;
    // Closes the file, reporting a failure to flush it.
    virtual bool Close(FileError& error) = 0;
};

class FileSystem {
public:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    virtual ~FileSystem() = default;

    // True when `path` names an existing file or folder.
    virtual bool Exists(const std::string& path) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool FolderExists(const std::string& path) = 0;

    // Reads the whole file as bytes into `content`. On failure returns false and leaves `content`
    // untouched.
    virtual bool ReadAll(const std::string& path, std::string& content) = 0;

    // The size of a file that can be opened for reading; nothing when it is missing, a folder, or
    // cannot be opened for reading (locked by another program, no permission). Reads nothing of a
    // real file; this default reads it whole.
    virtual std::optional<std::uint64_t> ReadableSize(const std::string& path) {
        std::string content;
        if (!Exists(path) || !ReadAll(path, content)) return std::nullopt;
        return content.size();
    }

    // The files and subfolders of the folder `path` (without "." and ".."), in no particular order;
    // empty when the folder is missing or cannot be read. This default knows of none.
    virtual std::vector<FolderEntry> ListFolder(const std::string& path) {
        (void)path;
        return {};
    }

    // Creates one folder level.
    virtual bool CreateFolder(const std::string& path, FileError& error) = 0;
    // Opens `path` for writing as a new, empty file (an existing file of that name is emptied).
    virtual std::unique_ptr<FileWriter> CreateNew(const std::string& path, FileError& error) = 0;
    // Opens `path` for appending, created empty when missing. Each Write of the writer it answers
    // is one system write at the end of the file, never gathered with another, so a program that
    // dies leaves every write either whole or absent.
    virtual std::unique_ptr<FileWriter> OpenAppend(const std::string& path, FileError& error) = 0;
    // Creates one folder level that administrators and the system may change and users only read;
    // this default creates it as CreateFolder does.
    virtual bool CreateProtectedFolder(const std::string& path, FileError& error) { return CreateFolder(path, error); }
    // Puts `from` in place of `to` in one step: `to` holds either its old content or all of `from`.
    virtual bool Replace(const std::string& from, const std::string& to, FileError& error) = 0;
    virtual bool Delete(const std::string& path) = 0;
    // GetDiskFreeSpaceA on `root` (which ends in "\"); false and zeros when it fails.
    virtual bool QueryDiskFreeSpace(const std::string& root, std::uint32_t& bytesPerSector,
                                    std::uint32_t& sectorsPerCluster, std::uint32_t& freeClusters) = 0;
};

}  // namespace vantorel::platform
