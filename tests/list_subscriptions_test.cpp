// Subscriptions and the "Lists" frame where the real window and server are not needed: which texts
// are sources and which names they give, when a subscription is due, and the frame's buttons on the
// lists in force (the http warning, a refused scheme, a local file copied or refused, removal asked
// first). Downloads over the real WinINet, refused ones included, are tests/win32/lists_win32_test.cpp.
#include "subscriptions/list_subscriptions.h"

#include <gtest/gtest.h>

#include "fakes/fake_file_system.h"
#include "fakes/fake_http_transfer.h"
#include "fakes/fake_message_pump.h"
#include "fakes/fake_registry.h"
#include "ui/options/lists_frame.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

// Only http and https URLs with a host, in either case, and absolute drive or UNC paths are
// sources; other schemes, a relative path, a drive with no backslash, or a space or CR LF in the
// URL all give Unsupported.
TEST(ListSubscriptions, SourcesNamesAndTheSchedule) {
    EXPECT_EQ(KindOfSource("https://example.org/a.p2p"), SourceKind::Https);
    EXPECT_EQ(KindOfSource("HTTP://127.0.0.1:8080/x"), SourceKind::Http);
    EXPECT_EQ(KindOfSource("C:\\lists\\a.p2p"), SourceKind::LocalFile);
    EXPECT_EQ(KindOfSource("\\\\server\\share\\a.dat"), SourceKind::LocalFile);
    for (const char* bad : {"", "ftp://example.org/a", "https://", "https:///a", "http://a b/c", "file:///C:/a",
                            "example.org/a.p2p", "C:a.p2p", "https://example.org/a\r\nb"})
        EXPECT_EQ(KindOfSource(bad), SourceKind::Unsupported) << bad;

    // Taken names clash without regard to case and a clash gets the next free number: level1.p2p
    // and Level1-2.P2P are taken, so the next is level1-3.p2p.
    const std::vector<std::string> taken = {"level1.p2p", "Level1-2.P2P", "list"};
    // The name is the last path segment with query and fragment dropped; an empty or .. segment
    // falls back to list, here list-2; percent signs become underscores rather than being decoded;
    // con.txt and LPT1 get a list- prefix; a .part ending gets an underscore; spaces and dots at
    // the ends go; a colon becomes an underscore.
    const std::pair<const char*, const char*> names[] = {
        {"https://example.org/lists/ads.gz?fmt=p2p&key=1#top", "ads.gz"},
        {"https://example.org/lists/level1.p2p", "level1-3.p2p"},  // taken, whatever the case
        {"https://example.org/", "list-2"},
        {"https://example.org", "list-2"},
        {"https://example.org/a/..", "list-2"},
        {"https://example.org/get.php/%2e%2e%5cevil", "_2e_2e_5cevil"},
        {"https://example.org/con.txt", "list-con.txt"},
        {"https://example.org/LPT1", "list-LPT1"},
        {"https://example.org/x.part", "x.part_"},
        {"https://example.org/ trailing. ", "trailing"},
        {"C:\\Users\\me\\Downloads\\my list:1.dat", "my list_1.dat"},
    };
    for (const auto& [source, name] : names) EXPECT_EQ(ListNameFor(source, taken), name) << source;
    // A long name is cut to 64 characters; the cut falls inside the run of a, so the .p2p ending
    // is lost.
    EXPECT_EQ(ListNameFor("https://e.org/" + std::string(200, 'a') + ".p2p", {}), std::string(64, 'a'));

    ListSettings s;
    s.source = "https://example.org/a.p2p";
    // After an update a subscription is due once now minus lastUpdate reaches intervalHours times
    // 3600 seconds, 24 hours unless set: 86399 seconds after is not yet due, 86400 is.
    EXPECT_TRUE(SubscriptionDue(s, 1000)) << "never updated";
    s.lastUpdate = 1000;
    EXPECT_FALSE(SubscriptionDue(s, 1000 + 24 * 3600 - 1));
    EXPECT_TRUE(SubscriptionDue(s, 1000 + 24 * 3600));
    s.intervalHours = 0;  // a stored 0 is the default
    EXPECT_FALSE(SubscriptionDue(s, 1000 + 3600));
    s.intervalHours = 1;
    EXPECT_TRUE(SubscriptionDue(s, 1000 + 3600));
    s.enabled = false;
    EXPECT_FALSE(SubscriptionDue(s, 1000 + 3600));
    s.enabled = true;
    s.source.clear();
    EXPECT_FALSE(SubscriptionDue(s, 1000 + 3600)) << "a plain file is never fetched";
}

// Records the rows and totals line last shown, every question and every message, and answers each
// question with yes; Row finds a shown row by name or gives null.
struct ViewRig final : ListsView {
    void ShowLists(const std::vector<ListRow>& shown, const std::string& line) override {
        rows = shown;
        totals = line;
    }
    bool AskYesNo(const std::string& prompt) override {
        asked.push_back(prompt);
        return yes;
    }
    void Tell(const std::string& text) override { told.push_back(text); }
    const ListRow* Row(const std::string& name) const {
        for (const ListRow& row : rows)
            if (row.name == name) return &row;
        return nullptr;
    }
    std::vector<ListRow> rows;
    std::string totals;
    std::vector<std::string> asked, told;
    bool yes = false;
};

TEST(ListsFrame, AddingAndRemovingListsAsksWhatItMustAndKeepsWhatIsInstalledOnARefusal) {
    FakeRegistry registry;
    FakeFileSystem disk;
    FakeHttpTransfer transfer;
    FakePump pump;
    std::shared_ptr<const ListSet> inForce;
    // Keeps the set last put in force, so the test can probe addresses in it.
    RangeLists lists(
        registry, disk, "C:\\Vantorel", [&](std::shared_ptr<const ListSet> set) { inForce = set; },
        [](const std::string&) {});
    ListSubscriptions subscriptions(lists, transfer, disk, pump, [] { return std::int64_t{1796700000}; });
    ViewRig view;
    ListsFrame frame(lists, subscriptions, view);
    EXPECT_EQ(view.totals, "0 ranges, 0 addresses in force");

    // An unsupported scheme and a blank URL each give one message and add no row.
    EXPECT_FALSE(frame.AddUrl("ftp://example.org/a.p2p"));
    EXPECT_FALSE(frame.AddUrl("  "));
    EXPECT_EQ(view.told.size(), 2u);
    EXPECT_TRUE(view.rows.empty());

    const std::string p2p = "Test range:10.0.0.0-10.0.0.255\r\nOne:192.0.2.7-192.0.2.7\r\n";
    transfer.header = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(p2p.size()) + "\r\n\r\n";
    transfer.body = p2p;
    // The spaces are trimmed before the URL is judged, since it is seen as http and asked about; a
    // No adds nothing.
    EXPECT_FALSE(frame.AddUrl(" http://127.0.0.1/test.p2p ")) << "not encrypted, and the user said No";
    ASSERT_EQ(view.asked.size(), 1u);
    EXPECT_NE(view.asked[0].find("not encrypted"), std::string::npos);
    EXPECT_TRUE(view.rows.empty());
    view.yes = true;
    EXPECT_TRUE(frame.AddUrl("http://127.0.0.1/test.p2p"));
    ASSERT_NE(view.Row("test.p2p"), nullptr);
    EXPECT_EQ(view.Row("test.p2p")->cells[1], "http://127.0.0.1/test.p2p");
    // Cells used here: 1 the source, 2 the range count, 4 the last update, 5 the status.
    EXPECT_EQ(view.Row("test.p2p")->cells[2], "2");
    EXPECT_EQ(view.Row("test.p2p")->cells[4], UtcMinute(1796700000));
    EXPECT_NE(view.Row("test.p2p")->cells[5].find("Updated: 2 ranges"), std::string::npos)
        << view.Row("test.p2p")->cells[5];
    EXPECT_EQ(view.totals, "2 ranges, 257 addresses in force");
    ASSERT_TRUE(inForce);
    EXPECT_TRUE(inForce->Contains(0xC0000207));
    EXPECT_EQ(disk.files["C:\\Vantorel\\lists\\test.p2p"], p2p);
    transfer.header = "HTTP/1.1 200 OK\r\nContent-Length: 300000000\r\n\r\n";  // never fetched
    // The update is refused by its announced length, yet UpdateNow returns true, the reason goes
    // to the status cell and the installed copy stays as it was.
    EXPECT_TRUE(frame.UpdateNow("test.p2p"));
    EXPECT_NE(view.Row("test.p2p")->cells[5].find("Not updated: the server announced 300000000 bytes"),
              std::string::npos)
        << view.Row("test.p2p")->cells[5];
    EXPECT_EQ(disk.files["C:\\Vantorel\\lists\\test.p2p"], p2p);

    // A local file: an HTML page is refused, the copy installed (none yet) stays away; a list is copied.
    disk.files["C:\\Users\\me\\page.txt"] = "<!DOCTYPE html>\n<html><body>Moved</body></html>\n";
    // A refused file still gets a row and returns true; only the copy into the lists folder is
    // withheld.
    EXPECT_TRUE(frame.AddFile("C:\\Users\\me\\page.txt"));
    ASSERT_NE(view.Row("page.txt"), nullptr);
    EXPECT_NE(view.Row("page.txt")->cells[5].find("Not updated: "), std::string::npos);
    EXPECT_EQ(disk.files.count("C:\\Vantorel\\lists\\page.txt"), 0u);
    disk.files["C:\\Users\\me\\page.txt"] = "203.0.113.0/24\n";
    EXPECT_TRUE(frame.UpdateNow("page.txt"));
    EXPECT_EQ(disk.files["C:\\Vantorel\\lists\\page.txt"], "203.0.113.0/24\n");
    // The /24 adds 256 addresses: 257 + 256 = 513 over three ranges.
    EXPECT_EQ(view.totals, "3 ranges, 513 addresses in force");
    disk.files["C:\\Users\\me\\page.txt"] = "";  // emptied: refused, the copy in force kept byte for byte
    EXPECT_TRUE(frame.UpdateNow("page.txt"));
    EXPECT_EQ(disk.files["C:\\Vantorel\\lists\\page.txt"], "203.0.113.0/24\n");
    EXPECT_NE(view.Row("page.txt")->cells[5].find("it holds no ranges; the copy in force is kept"), std::string::npos)
        << view.Row("page.txt")->cells[5];
    EXPECT_EQ(disk.files.count("C:\\Vantorel\\lists\\page.txt.part"), 0u);

    // Disabled, then removed after a Yes; nothing happens to a list that is not selected.
    EXPECT_TRUE(frame.SetEnabled("test.p2p", false));
    // With test.p2p disabled only page.txt's /24 is left: one range, 256 addresses.
    EXPECT_EQ(view.totals, "1 range, 256 addresses in force");
    EXPECT_FALSE(frame.Remove(""));
    view.yes = false;
    // Remove asks first; a No keeps the row.
    EXPECT_FALSE(frame.Remove("page.txt"));
    EXPECT_NE(view.Row("page.txt"), nullptr);
    view.yes = true;
    EXPECT_TRUE(frame.Remove("page.txt"));
    EXPECT_EQ(view.Row("page.txt"), nullptr);
    // A Yes deletes the installed copy as well as the row.
    EXPECT_EQ(disk.files.count("C:\\Vantorel\\lists\\page.txt"), 0u);
    EXPECT_EQ(view.totals, "0 ranges, 0 addresses in force");
}

}  // namespace
}  // namespace vantorel
