// The range lists: each format read as written, gzip, the merged set against the plain reference of
// the fuzz targets, which list holds an address, and the lists read from a folder.
#include <gtest/gtest.h>

#include <random>

#include "fakes/fake_file_system.h"
#include "fuzz/list_check.h"

namespace vantorel {
namespace {

using fuzzing::Gzip;

// Packs four octets with the first highest: Ip(1, 2, 3, 4) is 0x01020304.
constexpr std::uint32_t Ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return a << 24 | b << 16 | c << 8 | d;
}

struct Expected {
    std::uint32_t first, last;
    std::string label;
};

// Each text is read whole, its format detected from the content, ranges coming back in file order
// and bad lines counted rather than failing the read; a text of only comments and blanks still
// reads, as Cidr with no ranges.
TEST(ListFile, ReadsEachFormat) {
    struct Case {
        std::string text;
        ListFormat format;
        std::vector<Expected> ranges;
        std::size_t notUnderstood;
    };
    // In P2p the label runs to the last colon before the range, so it keeps Time: 12:00; octets
    // with leading zeros read as decimal; a reversed range is swapped; an empty label is kept. In
    // Dat a level of 127 or more drops the line uncounted while 126 and below are kept, a missing
    // label is empty, and a level x is the one line not understood.
    const std::vector<Case> cases = {
        {"\xEF\xBB\xBF# c\r\nSome Org, Inc:1.2.3.0-1.2.3.255\r\n\r\n  Time: 12:00:001.1.1.1 - 001.1.1.2\t\r\n"
         "// c\nBad:1.2.3-1.2.3.4\nBad:1.2.3.256-1.2.3.4\nx:9.9.9.9-8.8.8.8\n:0.0.0.0-0.0.0.0",
         ListFormat::P2p,
         {{Ip(1, 2, 3, 0), Ip(1, 2, 3, 255), "Some Org, Inc"},
          {Ip(1, 1, 1, 1), Ip(1, 1, 1, 2), "Time: 12:00"},
          {Ip(8, 8, 8, 8), Ip(9, 9, 9, 9), "x"},
          {0, 0, ""}},
         2},
        {"064.094.089.000 - 064.094.089.255 , 000 , Some Org\r\n1.0.0.0-1.0.0.9,126,Low\n2.0.0.0 - 2.0.0.9 , 127 , Ok\n"
         "255.255.255.255-255.255.255.254 , 5 , Top\n; c\n// c\n3.0.0.0 - 3.0.0.1 , x , Bad\n4.0.0.0 - 4.0.0.1, 10",
         ListFormat::Dat,
         {{Ip(64, 94, 89, 0), Ip(64, 94, 89, 255), "Some Org"},
          {Ip(1, 0, 0, 0), Ip(1, 0, 0, 9), "Low"},
          {0xFFFFFFFEu, 0xFFFFFFFFu, "Top"},
          {Ip(4, 0, 0, 0), Ip(4, 0, 0, 1), ""}},
         1},
        {"; DROP\n1.10.16.0/20 ; SBL256894\n 10.0.0.1 # host\n1.2.3.4/24\n0.0.0.0/0\n255.255.255.255/32\n1.2.3.4/33\n"
         "1.2.3\n// c\n5.5.5.9-5.5.5.1\n",
         ListFormat::Cidr,
         {{Ip(1, 10, 16, 0), Ip(1, 10, 31, 255), ""},
          {Ip(10, 0, 0, 1), Ip(10, 0, 0, 1), ""},
          {Ip(1, 2, 3, 0), Ip(1, 2, 3, 255), ""},
          {0, 0xFFFFFFFFu, ""},
          {0xFFFFFFFFu, 0xFFFFFFFFu, ""},
          {Ip(5, 5, 5, 1), Ip(5, 5, 5, 9), ""}},
         3},
        {"# only comments\n\n; and blanks\n", ListFormat::Cidr, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParsedList list;
        std::string problem;
        ASSERT_TRUE(ReadListFile(c.text, list, problem)) << problem;
        EXPECT_EQ(list.format, c.format);
        EXPECT_EQ(list.linesNotUnderstood, c.notUnderstood);
        ASSERT_EQ(list.ranges.size(), c.ranges.size());
        for (std::size_t i = 0; i < c.ranges.size(); ++i) {
            EXPECT_EQ(list.ranges[i].first, c.ranges[i].first) << i;
            EXPECT_EQ(list.ranges[i].last, c.ranges[i].last) << i;
            EXPECT_EQ(list.Label(list.ranges[i].label), c.ranges[i].label) << i;
        }
        EXPECT_TRUE(fuzzing::CheckList(c.text));
    }
    ParsedList list;
    std::string problem;
    ASSERT_TRUE(ReadListFile("A:1.0.0.0-1.0.0.1\nA:1.0.0.5-1.0.0.6\nB:2.0.0.0-2.0.0.1\n", list, problem));
    EXPECT_EQ(list.labelEnds.size(), 2u);  // a run of one label is kept once
    EXPECT_EQ(DescribeList(list), "3 ranges, 0 lines not understood");
}

// A failed read must leave the target untouched, which the 42 set here shows at the end.
TEST(ListFile, GzipReadsAsPlainAndDamageIsRefused) {
    const std::string plain = "Org A:1.2.3.0-1.2.3.255\nOrg B:001.002.003.004-5.6.7.8\nnonsense\n";
    ParsedList kept, fromPlain, fromGzip;
    kept.linesNotUnderstood = 42;
    std::string problem;
    EXPECT_FALSE(ReadListFile("<!DOCTYPE html>\n<html><body>1.2.3.4</body></html>\n", kept, problem));
    EXPECT_EQ(problem, "it is not a list in a known format");

    // Gzip is found by content and marked compressed; labels and ranges equal those of the plain
    // reading.
    const std::string packed = Gzip(plain);
    ASSERT_TRUE(ReadListFile(plain, fromPlain, problem));
    ASSERT_TRUE(ReadListFile(packed, fromGzip, problem)) << problem;
    EXPECT_TRUE(fromGzip.compressed);
    EXPECT_EQ(fromGzip.linesNotUnderstood, 1u);
    ASSERT_EQ(fromGzip.ranges.size(), 2u);
    EXPECT_EQ(fromGzip.labelText, fromPlain.labelText);
    EXPECT_EQ(fromGzip.ranges[1].last, fromPlain.ranges[1].last);
    ASSERT_TRUE(ReadListFile(Gzip("A:1.0.0.0-1.0.0.1\n") + Gzip("B:2.0.0.0-2.0.0.1\n"), fromGzip, problem));
    EXPECT_EQ(fromGzip.ranges.size(), 2u);  // two members read as one text

    // A big list is unpacked beside the reading, piece by piece, and a big plain one read in two
    // halves at once: lines and label runs across pieces and the seam, and a line longer than a
    // piece, read alike either way.
    std::string big = "\xEF\xBB\xBF";
    // Labels change every seventh line; the line for i equal to 30000 gets 600000 x characters
    // after its last octet, making it the one line not understood in both readings.
    for (std::uint32_t i = 0; i < 60000; ++i) {
        big += "Org " + std::to_string(i / 7) + ":" + std::to_string(i % 200) + ".1.2.3-9.9.9." + std::to_string(i % 256);
        big += i == 30000 ? std::string(600000, 'x') + "\r\n" : "\r\n";
    }
    ASSERT_TRUE(ReadListFile(big, fromPlain, problem));
    ASSERT_TRUE(ReadListFile(Gzip(big), fromGzip, problem)) << problem;
    EXPECT_EQ(fromPlain.linesNotUnderstood, 1u);
    EXPECT_EQ(fromGzip.linesNotUnderstood, 1u);
    EXPECT_EQ(fromGzip.labelText, fromPlain.labelText);
    ASSERT_EQ(fromGzip.ranges.size(), fromPlain.ranges.size());
    // ASSERT_TRUE stops at the first mismatch instead of printing one failure per range.
    for (std::size_t i = 0; i < fromPlain.ranges.size(); ++i)
        ASSERT_TRUE(fromGzip.ranges[i].first == fromPlain.ranges[i].first &&
                    fromGzip.ranges[i].last == fromPlain.ranges[i].last &&
                    fromGzip.ranges[i].label == fromPlain.ranges[i].label) << i;

    // Damage is found whether the data is unpacked on this thread (small) or beside it (big).
    std::string flipped = packed, bigPacked = Gzip(big), bigFlipped = bigPacked;
    flipped[packed.size() / 2] ^= 0x55;
    bigFlipped[bigPacked.size() / 2] ^= 0x55;
    // The last six bytes cut, one byte changed, junk after the member and a stream cut to 12
    // bytes, small and big; each needs a problem naming the gzip data.
    for (const std::string& bad : {packed.substr(0, packed.size() - 6), flipped, packed + "junk", packed.substr(0, 12),
                                   bigPacked.substr(0, bigPacked.size() / 2), bigFlipped, bigPacked + "junk"}) {
        problem.clear();
        EXPECT_FALSE(ReadListFile(bad, kept, problem));
        EXPECT_NE(problem.find("gzip data is"), std::string::npos) << problem;
    }
    // 4 MB of newlines packs small but unpacks past the 1 MB limit given as the last argument.
    EXPECT_FALSE(ReadListFile(Gzip(std::string(4 << 20, '\n')), kept, problem, 1 << 20));
    EXPECT_EQ(problem, "it unpacks to more than 1 MB");
    EXPECT_FALSE(ReadListFile(bigPacked, kept, problem, 1 << 20));
    EXPECT_EQ(problem, "it unpacks to more than 1 MB");
    EXPECT_EQ(kept.linesNotUnderstood, 42u);  // nothing partial was kept
}

// Random ranges are split between a block list and an allow-list; the merged set must equal
// RefMerge in ranges and address count, and Minus must drop exactly the allowed addresses.
TEST(RangeSet, MergesAndSubtractsAsTheReference) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::vector<AddressRange> ranges, allow;
        // Clustered starts give overlaps, adjacency, repeats and big groups under one high half.
        const std::uint32_t base = round % 4 == 0 ? 0 : round % 4 == 1 ? 0xFFFF0000u : random();
        // The first five rounds have 0 to 4 ranges, the empty set included.
        for (int i = 0, count = round < 5 ? round : random() % 3000; i < count; ++i) {
            const std::uint32_t first = base + random() % (round % 2 ? 200000 : 70000);
            // Most ranges add under 20 addresses, one in four under 5000; an end that wraps past
            // 0xFFFFFFFF is clamped there.
            const std::uint32_t size = random() % 4 == 0 ? random() % 5000 : random() % 20;
            (random() % 2 ? ranges : allow).push_back({first, first + size < first ? 0xFFFFFFFFu : first + size});
        }
        // The whole space holds 4294967296 addresses, more than 32 bits can count, hence the
        // 64-bit sums below.
        if (round == 3) ranges.push_back({0, 0xFFFFFFFFu});
        if (round == 4) ranges.push_back({0xFFFFFFFFu, 0xFFFFFFFFu});
        const std::vector<AddressRange> expected = fuzzing::RefMerge(ranges), expectedAllow = fuzzing::RefMerge(allow);
        std::vector<AddressRange> probes = ranges;
        probes.insert(probes.end(), allow.begin(), allow.end());
        // expected was taken before the swap, so FromRanges must order the pair itself.
        if (!ranges.empty()) std::swap(ranges[0].first, ranges[0].last);  // reversed is read in order

        const RangeSet set = RangeSet::FromRanges(ranges), allowed = RangeSet::FromRanges(allow);
        const RangeSet left = set.Minus(allowed);
        EXPECT_EQ(set.Ranges(), expected);
        std::uint64_t addresses = 0, leftAddresses = 0;
        for (const AddressRange& r : expected) addresses += std::uint64_t{r.last} - r.first + 1;
        for (const AddressRange& r : left.Ranges()) leftAddresses += std::uint64_t{r.last} - r.first + 1;
        EXPECT_EQ(set.Addresses(), addresses);
        EXPECT_EQ(left.Addresses(), leftAddresses);
        // Each probe is tried one below, at and one above both ends; the arithmetic wraps, so for
        // the whole space 0 - 1 gives 0xFFFFFFFF and 0xFFFFFFFF + 1 gives 0.
        probes.push_back({0, 0xFFFFFFFFu});
        for (const AddressRange& r : probes)
            for (std::uint32_t a : {r.first - 1, r.first, r.last, r.last + 1}) {
                const bool in = fuzzing::RefCovers(expected, a);
                ASSERT_EQ(set.Contains(a), in) << round << " " << a;
                ASSERT_EQ(left.Contains(a), in && !fuzzing::RefCovers(expectedAllow, a)) << round << " " << a;
            }
    }
}

TEST(ListSet, FindNamesTheListAndLabel) {
    std::string problem;
    std::vector<std::pair<std::string, ParsedList>> lists(2);
    lists[0].first = "level1.gz";
    lists[1].first = "drop.txt";
    // Blocks of small ranges lie between the wide range and an address only it covers.
    std::string level1 = "Wide Org:1.0.0.0-1.255.255.255\nSmall Org:1.2.3.0-1.2.3.255\n";
    for (int i = 0; i < 300; ++i) level1 += "Many:1.10." + std::to_string(i % 256) + "." + std::to_string(i / 256) + "-1.10.0.0\n";
    ASSERT_TRUE(ReadListFile(level1, lists[0].second, problem));
    ASSERT_TRUE(ReadListFile("9.9.9.0/24\n", lists[1].second, problem));
    std::vector<AddressRange> allow = {{Ip(1, 2, 3, 4), Ip(1, 2, 3, 4)}};
    const auto set = ListSet::Build(std::move(lists), RangeSet::FromRanges(allow));
    const std::vector<std::pair<std::uint32_t, ListHit>> cases = {
        {Ip(1, 2, 3, 5), {"level1.gz", "Small Org"}}, {Ip(1, 9, 0, 0), {"level1.gz", "Wide Org"}},
        {Ip(1, 200, 0, 0), {"level1.gz", "Wide Org"}}, {Ip(1, 10, 0, 0), {"level1.gz", "Many"}},
        {Ip(9, 9, 9, 9), {"drop.txt", ""}},          {Ip(1, 2, 3, 4), {"", ""}},
        {Ip(2, 0, 0, 0), {"", ""}},
    };
    for (const auto& [address, hit] : cases) {
        EXPECT_EQ(set->Find(address).list, hit.list) << address;
        EXPECT_EQ(set->Find(address).label, hit.label) << address;
        EXPECT_EQ(set->Contains(address), !hit.list.empty()) << address;
    }
    EXPECT_TRUE(set->Allowed(Ip(1, 2, 3, 4)));
}

// Files are reported in name order and allow.txt last; the subfolder and the .part file give no
// report, an unreadable file and an HTML page give a problem, and the disabled d.txt is reported
// but not applied.
TEST(ListSet, LoadListsReportsEachFileAndAppliesTheReadable) {
    testing::FakeFileSystem files;
    const std::string folder = "C:\\Vantorel\\lists";
    files.folders.insert({folder, folder + "\\old"});
    files.files[folder + "\\b.dat"] = "1.0.0.0 - 1.0.0.255 , 0 , B\nwhat\n";
    files.files[folder + "\\A.gz"] = Gzip("A:2.0.0.0-2.0.0.9\n");
    files.files[folder + "\\c.txt"] = "3.0.0.0/8\n";
    files.files[folder + "\\d.txt"] = "4.0.0.0/8\n";
    files.files[folder + "\\e.html"] = "<html></html>\n";
    files.files[folder + "\\f.gz.part"] = "5.0.0.0/8\n";
    files.unreadable.insert(folder + "\\c.txt");
    files.files["C:\\Vantorel\\allow.txt"] = "1.0.0.7\n";
    std::vector<ListReport> reports;
    auto set = LoadLists(files, folder, "C:\\Vantorel\\allow.txt", {"d.txt"}, reports);

    std::vector<std::string> names;
    for (const ListReport& r : reports) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.gz", "b.dat", "c.txt", "d.txt", "e.html", "allow.txt"}));
    ASSERT_EQ(reports.size(), 6u);
    EXPECT_TRUE(reports[0].read && reports[0].compressed);
    EXPECT_EQ(reports[0].addresses, 10u);
    EXPECT_EQ(reports[1].format, ListFormat::Dat);
    EXPECT_EQ(reports[1].linesNotUnderstood, 1u);
    EXPECT_TRUE(!reports[2].read && !reports[2].problem.empty());
    EXPECT_FALSE(reports[3].enabled);
    EXPECT_EQ(reports[4].problem, "it is not a list in a known format");
    EXPECT_EQ(reports[5].ranges, 1u);
    EXPECT_EQ(set->Blocked().Addresses(), 10u + 255u);
    EXPECT_EQ(set->Find(Ip(1, 0, 0, 8)).list, "b.dat");
    for (std::uint32_t a : {Ip(1, 0, 0, 7), Ip(3, 1, 1, 1), Ip(4, 1, 1, 1), Ip(5, 1, 1, 1)}) EXPECT_FALSE(set->Contains(a));

    // A missing folder holds no lists, and a missing allow-list gives no report.
    set = LoadLists(files, "C:\\Nowhere", "C:\\Nowhere\\allow.txt", {}, reports);
    // reports held six before this call, so the call clears it rather than appending.
    EXPECT_TRUE(reports.empty() && set->Blocked().empty());
}

}  // namespace
}  // namespace vantorel
