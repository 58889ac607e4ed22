// The CSV lines of the interception history, read back as written.
#include "history/history_entry.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// The program path holds a comma, quotes, a CR LF and a non-ASCII sign, so its CSV field must be
// quoted with inner quotes doubled; the file then ends in a line cut four bytes short of its end.
TEST(HistoryEntry, RoundTripsAnyProgramPathAndReadsNeitherTheHeaderNorACutLastLine) {
    HistoryEntry entry{"2026-12-07T23:26:54Z",
                       "127.0.0.1",
                       51234,
                       "127.0.0.2",
                       443,
                       4242,
                       "C:\\Odd, \"quoted\"\r\nfolder\\€.exe",
                       "sw2.def"};
    HistoryEntry plain = entry;
    plain.program = "C:\\a.exe";
    const std::string line = HistoryCsvLine(entry);
    EXPECT_EQ(line.substr(line.find("4242,")), "4242,\"C:\\Odd, \"\"quoted\"\"\r\nfolder\\€.exe\",sw2.def\r\n");

    const std::string file = std::string(kHistoryHeader) + "\r\n" + line + HistoryCsvLine(plain) +
                             HistoryCsvLine(plain).substr(0, HistoryCsvLine(plain).size() - 4);  // "sw2.d"
    std::size_t at = 0;
    HistoryEntry read;
    // The header is no record, so the first call returns false, but it still moves past it so the
    // next call reads the first entry.
    EXPECT_FALSE(ReadHistoryRecord(file, at, read));
    ASSERT_TRUE(ReadHistoryRecord(file, at, read));
    EXPECT_EQ(read, entry);
    ASSERT_TRUE(ReadHistoryRecord(file, at, read));
    EXPECT_EQ(read, plain);
    // The cut last line is refused, yet the position still advances to the end of the file.
    EXPECT_FALSE(ReadHistoryRecord(file, at, read));
    EXPECT_EQ(at, file.size());
}

// In the invalid cases below, each byte is mapped to the code point of the same value: 0xFC gives
// U+00FC, and cut, overlong and surrogate sequences are mapped byte by byte rather than decoded.
TEST(HistoryEntry, LabelsInALegacyCodePageAreWrittenAsUtf8) {
    EXPECT_EQ(AsUtf8("level1.p2p: M\xfcnchen \xa9"), "level1.p2p: M\u00fcnchen \u00a9");
    EXPECT_EQ(AsUtf8("\u20ac \U0001F600 plain"), "\u20ac \U0001F600 plain");  // valid UTF-8 kept as it is
    EXPECT_EQ(AsUtf8("cut \xe2\x82"), "cut \u00e2\u0082");                  // a cut sequence
    EXPECT_EQ(AsUtf8("\xc0\xaf \xed\xa0\x80"), "\u00c0\u00af \u00ed\u00a0\u0080");  // overlong, surrogate
}

}  // namespace
}  // namespace vantorel
