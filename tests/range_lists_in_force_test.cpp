// The range lists in force: what a reading reports and puts in force, each list's stored settings
// (values that are no numbers read as the sound default), a change of the folder or the allow-list
// seen by the change check, and a list removed with its settings.
#include "subscriptions/range_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "fakes/fake_file_system.h"
#include "fakes/fake_registry.h"
#include "settings/variant.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

TEST(RangeLists, ReportsAndEnforcesEachReadingKeepsSettingsAndReadsAgainOnlyOnAChange) {
    FakeRegistry registry;
    FakeFileSystem files;
    std::vector<std::shared_ptr<const ListSet>> enforced;
    std::string said;
    RangeLists lists(registry, files, "C:\\Vantorel",
                     [&](std::shared_ptr<const ListSet> set) { enforced.push_back(std::move(set)); },
                     [&](const std::string& text) { said += text; });

    EXPECT_TRUE(lists.ReloadIfChanged()) << "the first check reads";
    EXPECT_EQ(said, "Lists in force: 0 ranges, 0 addresses\n") << "no lists folder: no lists";
    EXPECT_FALSE(lists.ReloadIfChanged());

    files.folders.insert("C:\\Vantorel\\lists");
    files.files["C:\\Vantorel\\lists\\a.txt"] = "10.0.0.0/8\n";
    files.files["C:\\Vantorel\\lists\\b.p2p"] = "Test net:192.0.2.0-192.0.2.255\nnonsense\n";
    files.files["C:\\Vantorel\\lists\\c.txt"] = std::string("\x1f\x8b\x08\x00garbage", 12);
    files.files["C:\\Vantorel\\allow.txt"] = "10.0.0.1\n";
    said.clear();
    EXPECT_TRUE(lists.ReloadIfChanged());
    EXPECT_EQ(said.substr(0, said.find("c.txt: not read: ") + 17),
              "Lists: a.txt: 1 range, 0 lines not understood\n"
              "Lists: b.p2p: 1 range, 1 line not understood\n"
              "Lists: c.txt: not read: ");
    EXPECT_NE(said.find("\nLists: allow.txt: 1 range, 0 lines not understood\n"
                        "Lists in force: 3 ranges, 16,777,471 addresses\n"),
              std::string::npos)
        << said;
    ASSERT_EQ(enforced.size(), 2u);
    EXPECT_EQ(enforced.back()->Find(0x0A000002).list, "a.txt");
    EXPECT_FALSE(enforced.back()->Contains(0x0A000001));
    EXPECT_EQ(lists.RangesInForce(), 3u);

    // Settings: a plain file has none; stored values that are no numbers read as the defaults.
    auto put = [&](const std::string& name, const std::string& value, std::int32_t type, const std::string& data) {
        registry.PutRaw(platform::kHkeyLocalMachine, std::string(kListsKey) + name, value, type,
                        {data.begin(), data.end()});
    };
    put("b.p2p", "Enabled", platform::kRegSz, std::string("no", 3));
    put("b.p2p", "Interval", platform::kRegSz, std::string("abc", 4));
    put("sub.gz", "Enabled", platform::kRegDword, std::string(4, '\0'));
    std::vector<ListSettings> settings = lists.Settings();
    ASSERT_EQ(settings.size(), 4u);  // a.txt, b.p2p, c.txt and the subscription not downloaded yet
    EXPECT_EQ(std::make_tuple(settings[1].name, settings[1].enabled, settings[1].intervalHours, settings[3].name,
                              settings[3].enabled),
              std::make_tuple(std::string("b.p2p"), true, kDefaultIntervalHours, std::string("sub.gz"), false));

    // Disabling reads again at once; the change check then finds nothing new.
    lists.SetEnabled("a.txt", false);
    EXPECT_EQ(lists.RangesInForce(), 1u);
    EXPECT_FALSE(lists.Reports()[0].enabled);
    EXPECT_FALSE(lists.ReloadIfChanged());
    settings[1].lastUpdate = 1'800'000'000'000;  // past 32 bits
    lists.Store(settings[1]);
    EXPECT_EQ(lists.Settings()[1].lastUpdate, 1'800'000'000'000);

    // A change of size or time alone is seen.
    files.modified["C:\\Vantorel\\allow.txt"] = 7;
    EXPECT_TRUE(lists.ReloadIfChanged());
    // So is a list enabled in the registry by another tool.
    put("a.txt", "Enabled", platform::kRegSz, std::string("1", 2));
    EXPECT_TRUE(lists.ReloadIfChanged());
    EXPECT_EQ(lists.RangesInForce(), 3u);

    // Removing deletes the file and the settings; a name outside the folder is refused.
    files.files["C:\\Vantorel\\sw2.def"] = "1\r\n";
    lists.Remove("..\\sw2.def");
    lists.Remove("a.txt");
    EXPECT_EQ(files.files.count("C:\\Vantorel\\sw2.def"), 1u);
    EXPECT_EQ(files.files.count("C:\\Vantorel\\lists\\a.txt"), 0u);
    EXPECT_EQ(lists.Settings().size(), 3u);
    EXPECT_EQ(lists.Settings()[0].name, "b.p2p");
}

}  // namespace
}  // namespace vantorel
