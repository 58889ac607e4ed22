// The lists read from a real lists folder through the Win32 file system: FindFirstFileA listing, a
// plain and a gzip list (unpacked by the zlib linked into the program), a subfolder and a partial
// download left aside.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/list_check.h"
#include "platform/win32/file_system_win32.h"

namespace vantorel::testing {
namespace {

TEST(ListsWin32, LoadsARealListsFolder) {
    win32::Win32FileSystem files;
    char temp[MAX_PATH] = {0};
    ASSERT_NE(::GetTempPathA(MAX_PATH, temp), 0u);
    // The process id in the folder name keeps runs in separate processes from sharing files.
    const std::string root = std::string(temp) + "vantorel-lists-" + std::to_string(::GetCurrentProcessId());
    const std::string folder = root + "\\lists";
    platform::FileError error;
    ASSERT_TRUE(files.CreateFolder(root, error)) << error.description;
    ASSERT_TRUE(files.CreateFolder(folder, error)) << error.description;
    ASSERT_TRUE(files.CreateFolder(folder + "\\sub", error)) << error.description;
    auto write = [&](const std::string& path, const std::string& bytes) {
        auto writer = files.CreateNew(path, error);
        ASSERT_TRUE(writer && writer->Write(bytes, error) && writer->Close(error)) << path;
    };
    write(folder + "\\level1.gz", fuzzing::Gzip("Org One:1.0.0.0-1.0.0.255\r\nOrg Two:2.0.0.0-2.0.0.15\r\n"));
    const std::string drop = "; DROP\r\n3.0.0.0/24 ; SBL1\r\nnot an address\r\n";
    write(folder + "\\drop.txt", drop);
    write(folder + "\\next.gz.part", "4.0.0.0/8\n");
    write(folder + "\\sub\\inner.txt", "5.0.0.0/8\n");
    // allow.txt sits beside the lists folder, not in it, and is handed to LoadLists on its own.
    write(root + "\\allow.txt", "1.0.0.1\n");

    std::vector<platform::FolderEntry> entries = files.ListFolder(folder);
    // Four entries are expected: level1.gz, drop.txt, next.gz.part and the folder sub; inner.txt
    // inside sub is not among them.
    EXPECT_EQ(entries.size(), 4u);
    for (const auto& entry : entries) {
        if (entry.name == "drop.txt") {
            EXPECT_EQ(entry.size, drop.size());
        }
        EXPECT_EQ(entry.folder, entry.name == "sub") << entry.name;
        EXPECT_NE(entry.modified, 0) << entry.name;
    }

    std::vector<ListReport> reports;
    const auto set = LoadLists(files, folder, root + "\\allow.txt", {}, reports);
    // The partial download and the subfolder give no report, and drop.txt is reported before
    // level1.gz.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].name, "drop.txt");
    // Of drop.txt's three lines, only "not an address" counts as not understood.
    EXPECT_EQ(reports[0].linesNotUnderstood, 1u);
    EXPECT_EQ(reports[1].name, "level1.gz");
    EXPECT_TRUE(reports[1].read && reports[1].compressed);
    EXPECT_EQ(reports[1].format, ListFormat::P2p);
    EXPECT_EQ(reports[1].addresses, 256u + 16u);
    EXPECT_EQ(reports[2].name, "allow.txt");
    EXPECT_EQ(set->Blocked().Addresses(), 256u + 16u + 256u - 1u);
    EXPECT_EQ(set->Find(0x02000003u).label, "Org Two");
    EXPECT_FALSE(set->Contains(0x01000001u));
    EXPECT_FALSE(set->Contains(0x04000001u) || set->Contains(0x05000001u));
    // A folder that does not exist lists as empty.
    EXPECT_TRUE(files.ListFolder(root + "\\missing").empty());

    for (const char* name : {"\\lists\\level1.gz", "\\lists\\drop.txt", "\\lists\\next.gz.part",
                             "\\lists\\sub\\inner.txt", "\\allow.txt"})
        files.Delete(root + name);
    ::RemoveDirectoryA((folder + "\\sub").c_str());
    ::RemoveDirectoryA(folder.c_str());
    ::RemoveDirectoryA(root.c_str());
}

}  // namespace
}  // namespace vantorel::testing
