// Reading the update server's version files and the trusted keys. Whether the versions and hashes
// read here decide what is installed is proved under Wine against nginx and end to end.
#include "update/release_files.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(ReleaseFiles, VersionsCompareNumberByNumber) {
    // A version that fails to parse becomes Version{999}, so a good string wrongly refused shows
    // up as a failed comparison instead of a read of an empty optional.
    auto v = [](const char* text) { return ParseVersion(text).value_or(Version{999}); };
    EXPECT_GT(CompareVersions(v("1.10"), v("1.9")), 0) << "1.10 is newer than 1.9, not 1.1";
    EXPECT_LT(CompareVersions(v("3"), v("10")), 0);
    EXPECT_EQ(CompareVersions(v("1"), v("1.0")), 0);
    EXPECT_EQ(CompareVersions(v(" 0.5 "), Version{0, 5}), 0);
    EXPECT_GT(CompareVersions(v("2.0.1"), v("2")), 0);
    // 4294967295 is the largest 32-bit unsigned value and must parse; one more, 4294967296 in the
    // list below, must be refused rather than wrap.
    EXPECT_EQ(CompareVersions(v("4294967295"), Version{4294967295u}), 0);
    for (const char* bad : {"", "1.", ".5", "1..2", "-1", "1.9beta", "<html>", "4294967296", "1 2", "１"})
        EXPECT_FALSE(ParseVersion(bad)) << bad;
}

TEST(ReleaseFiles, AVersionFileNamesTheHashOfItsFile) {
    // Sixty-four hex digits make the 32 bytes of a SHA-256 digest, and the leading 00 checks that
    // a zero byte survives the decoding.
    const std::string hex = "00ff" + std::string(60, 'a');
    auto file = ParseVersionFile("21\r\nsha256 " + hex + "\r\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->version, Version{21});
    EXPECT_EQ(file->sha256, std::string("\x00\xff", 2) + std::string(30, '\xaa'));
    EXPECT_EQ(ParseVersionFile("1.0\n")->sha256, "") << "the files served so far still read";
    // These are refused: empty text, a blank first line, 63 digits, another hash name, a repeated
    // hash line, and non-hex digits in the right length.
    for (const std::string& bad : std::vector<std::string>{"", "\r\n21", "21\r\nsha256 " + hex.substr(1), "21\r\nsha1 " + hex,
                            "21\nsha256 " + hex + "\nsha256 " + hex, "21\nsha256 " + hex.substr(2) + "zz"})
        EXPECT_FALSE(ParseVersionFile(bad)) << bad;
}

TEST(ReleaseFiles, EveryPublicKeyBlockIsTrusted) {
    const std::string a = "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----";
    const std::string b = "-----BEGIN PUBLIC KEY-----\r\nBBBB\r\n-----END PUBLIC KEY-----";
    // Each block comes back from BEGIN through the END line and its newline, with inner line
    // endings kept; the labels and the final BEGIN that has no END are left out.
    EXPECT_EQ(PublicKeyBlocks("old key\n" + a + "\nnew key\n" + b + "\n-----BEGIN PUBLIC KEY-----\ncut"),
              (std::vector<std::string>{a + "\n", b + "\n"}));
    EXPECT_TRUE(PublicKeyBlocks("").empty());
}

}  // namespace
}  // namespace vantorel
