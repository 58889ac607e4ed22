// The interception history on the real file system and the real process calls, under Wine: the log
// in a folder it creates, its header, whole lines, and its rollover keeping one previous file; this
// process's own program named by its id.
#include <windows.h>

#include <gtest/gtest.h>

#include "history/history_recorder.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/processes_win32.h"

namespace vantorel {
namespace {

TEST(HistoryWin32, LinesGoWholeToTheFileWhichRollsOverKeepingOnePreviousFile) {
    char temp[MAX_PATH];
    ASSERT_GT(::GetTempPathA(MAX_PATH, temp), 0u);
    const std::string folder = std::string(temp) + "vantorel-history-" + std::to_string(::GetCurrentProcessId());
    win32::Win32FileSystem files;
    HistoryEntry entry{"2026-12-07T23:26:54Z", "127.0.0.1", 0, "127.0.0.2", 443, 0, "unknown", "sw2.def"};
    const std::string header = std::string(kHistoryHeader) + "\r\n";
    std::string current, previous;
    {
        HistoryLog log(files, folder, nullptr, header.size() + 3 * HistoryCsvLine(entry).size());
        for (entry.localPort = 0; entry.localPort < 8; ++entry.localPort)
            ASSERT_TRUE(log.Append(HistoryCsvLine(entry)));
        ASSERT_TRUE(files.ReadAll(HistoryPath(folder), current)) << "readable while the log is open";
    }
    ASSERT_TRUE(files.ReadAll(PreviousHistoryPath(folder), previous));
    // Three lines a file: 0-2, 3-5 (kept), 6-7 (current); the first file replaced.
    for (auto [text, ports] : {std::pair(current, "67"), std::pair(previous, "345")}) {
        std::string seen;
        std::size_t at = header.size();
        for (HistoryEntry read; ReadHistoryRecord(text, at, read);) seen += std::to_string(read.localPort);
        EXPECT_EQ(header + seen, text.substr(0, header.size()) + ports);
        EXPECT_EQ(at, text.size());
    }
    ::DeleteFileA(HistoryPath(folder).c_str());
    ::DeleteFileA(PreviousHistoryPath(folder).c_str());
    ::RemoveDirectoryA(folder.c_str());
}

TEST(HistoryWin32, AProcessIsNamedByItsProgramAndAMissingOneIsNot) {
    win32::Win32Processes processes;
    const std::uint32_t self = ::GetCurrentProcessId();
    ASSERT_TRUE(processes.StartTime(self).has_value());
    const std::string path = processes.ProgramPath(self);
    EXPECT_NE(path.find("history_win32_tests.exe"), std::string::npos) << path;
    EXPECT_FALSE(processes.StartTime(0xFFFFFFF0u).has_value());
}

}  // namespace
}  // namespace vantorel
