// Files and folders held in memory, with a scriptable free space and scriptable failures of each
// operation. Paths are compared as given; a folder's trailing "\" is ignored.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vantorel::testing {

// In-memory platform::FileSystem for tests. Files and folders are kept in separate containers, and
// folders start with "C:" and "C:\Vantorel" so files can be created directly in the program
// folder. Each optional failure, while set, makes every call of its operation fail with that error
// until the test resets it.
class FakeFileSystem final : public platform::FileSystem {
public:
    std::map<std::string, std::string> files;
    // Paths listed here stay in `files` and still count for Exists and FileExists, but ReadAll
    // refuses them.
    std::set<std::string> unreadable;
    std::set<std::string> folders{"C:", "C:\\Vantorel"};
    // QueryDiskFreeSpace reports 512 bytes per sector and 8 sectors per cluster, so 1 free cluster
    // is 4096 bytes.
    std::uint32_t freeClusters = 1000000;  // of 4096 bytes
    // createFails applies to both CreateNew and OpenAppend.
    std::optional<platform::FileError> createFolderFails, createFails, writeFails, closeFails, replaceFails;
    // Only used while writeFails is set. For example, with a limit of 2048 and 2000 bytes already
    // written, a 100-byte write makes 2100 and fails, and nothing from it is appended.
    std::size_t writeFailsAt = 0;  // a write fails once the file would grow beyond this size

    bool Exists(const std::string& path) override { return files.count(path) != 0 || FolderExists(path); }
    bool ReadAll(const std::string& path, std::string& content) override {
        auto it = files.find(path);
        if (it == files.end() || unreadable.count(path) != 0) return false;
        content = it->second;
        return true;
    }

    // Files and folders directly inside `path`; a file's time is its entry in `modified` (0 when absent).
    std::map<std::string, std::int64_t> modified;
    // Lists only direct children: names that begin with the trimmed path plus "\" and have no
    // further backslash. "C:\Vantorel\lists\a.p2p" is therefore not listed under "C:\Vantorel".
    // Files come first, then folders, each in map order.
    std::vector<platform::FolderEntry> ListFolder(const std::string& path) override {
        std::vector<platform::FolderEntry> entries;
        const std::string prefix = Trim(path) + "\\";
        auto child = [&](const std::string& full) {
            // The size check keeps the folder itself out of its own listing.
            return full.size() > prefix.size() && full.compare(0, prefix.size(), prefix) == 0 &&
                   full.find('\\', prefix.size()) == std::string::npos;
        };
        if (!FolderExists(path)) return entries;
        for (const auto& [name, content] : files)
            if (child(name)) {
                auto time = modified.find(name);
                entries.push_back({name.substr(prefix.size()), false, content.size(),
                                   time == modified.end() ? 0 : time->second});
            }
        for (const std::string& name : folders)
            if (child(name)) entries.push_back({name.substr(prefix.size()), true, 0, 0});
        return entries;
    }

    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    bool FolderExists(const std::string& path) override { return folders.count(Trim(path)) != 0; }
    bool CreateFolder(const std::string& path, platform::FileError& error) override {
        std::string folder = Trim(path);
        // The scripted failure is checked before the parent. Parents are never created here, and
        // re-creating an existing folder succeeds.
        if (!Succeeds(createFolderFails, error) || !ParentExists(folder, error)) return false;
        folders.insert(folder);
        return true;
    }
    std::unique_ptr<platform::FileWriter> CreateNew(const std::string& path, platform::FileError& error) override {
        if (!Succeeds(createFails, error) || !ParentExists(path, error)) return nullptr;
        // Truncates an existing file, so a new writer always starts empty.
        files[path].clear();
        return std::make_unique<Writer>(*this, path);
    }
    std::unique_ptr<platform::FileWriter> OpenAppend(const std::string& path, platform::FileError& error) override {
        if (!Succeeds(createFails, error) || !ParentExists(path, error)) return nullptr;
        // Creates an empty entry only when the file is absent, so writes extend any existing
        // content.
        files[path];
        return std::make_unique<Writer>(*this, path);
    }
    bool Replace(const std::string& from, const std::string& to, platform::FileError& error) override {
        if (!Succeeds(replaceFails, error)) return false;
        auto it = files.find(from);
        // A missing source gives error 2 and leaves `to` untouched.
        if (it == files.end()) {
            error = {2, "The system cannot find the file specified."};
            return false;
        }
        files[to] = it->second;
        files.erase(from);
        return true;
    }
    // Removes files only; a folder path or an absent file gives false.
    bool Delete(const std::string& path) override { return files.erase(path) != 0; }
    bool QueryDiskFreeSpace(const std::string&, std::uint32_t& bps, std::uint32_t& spc, std::uint32_t& free) override {
        bps = 512;
        spc = 8;
        free = freeClusters;
        return true;
    }

private:
    static std::string Trim(std::string path) {
        while (!path.empty() && path.back() == '\\') path.pop_back();
        return path;
    }
    static bool Succeeds(const std::optional<platform::FileError>& failure, platform::FileError& error) {
        if (failure) error = *failure;
        return !failure;
    }
    // The text before the last backslash must be a known folder, so a path with no backslash
    // always fails with error 3.
    bool ParentExists(const std::string& path, platform::FileError& error) const {
        std::size_t slash = path.rfind('\\');
        if (slash != std::string::npos && folders.count(path.substr(0, slash)) != 0) return true;
        error = {3, "The system cannot find the path specified."};
        return false;
    }

    class Writer final : public platform::FileWriter {
    public:
        Writer(FakeFileSystem& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
        bool Write(const std::string& data, platform::FileError& error) override {
            // This is the entry made when the writer was opened; at() throws if that file was
            // deleted or replaced away since.
            std::string& content = owner_.files.at(path_);
            if (owner_.writeFails && content.size() + data.size() > owner_.writeFailsAt) {
                error = *owner_.writeFails;
                return false;
            }
            content += data;
            return true;
        }
        // Each Write already landed in `files`, so Close only reports the scripted failure.
        bool Close(platform::FileError& error) override { return Succeeds(owner_.closeFails, error); }

    private:
        FakeFileSystem& owner_;
        std::string path_;
    };
};

}  // namespace vantorel::testing
