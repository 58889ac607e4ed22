// Subscriptions with the real WinINet, disk and registry under Wine: a p2p list fetched from nginx
// (deploy/'s configuration, serving VANTOREL_NGINX_DIR/www/vt on a loopback port) is put in force and
// its state says so; then an HTML page, an empty body (both from nginx) and a connection cut mid-body
// (the scriptable server) are each refused, the installed copy byte for byte as it was, still in
// force, no partial file left, and the state saying why. The list's settings and files are removed
// afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/win32/file_system_win32.h"
#include "platform/win32/http_transfer_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/shell_win32.h"
#include "subscriptions/list_subscriptions.h"
#include "win32/ui_input.h"

namespace vantorel {
namespace {

using win32::ReadFile;

// Returns a default ListSettings, with an empty name, when no list has that name; the check after
// Remove relies on this.
ListSettings SettingsOf(RangeLists& lists, const std::string& name) {
    for (const ListSettings& settings : lists.Settings())
        if (settings.name == name) return settings;
    return {};
}

TEST(ListSubscriptionsWinInet, AListArrivesInForceAndEveryBadAnswerLeavesTheInstalledCopy) {
    const char* nginx = std::getenv("VANTOREL_NGINX_DIR");
    const char* scripted = std::getenv("VANTOREL_HTTP_PORT_FILE");
    ASSERT_TRUE(nginx != nullptr && scripted != nullptr) << "the servers' fixtures are not set up";
    // Z: is how Wine reaches the host's root. atoi followed by to_string keeps only the leading
    // number, so a trailing newline in the port file does not end up in the URL.
    const std::string server =
        "http://127.0.0.1:" + std::to_string(std::atoi(ReadFile(std::string("Z:") + nginx + "/server.port").c_str()));
    const std::string cutServer =
        "http://127.0.0.1:" + std::to_string(std::atoi(ReadFile(std::string("Z:") + scripted).c_str()));
    const std::string www = std::string("Z:") + nginx + "/www/vt/";
    const std::string p2p = "Loopback test:127.0.0.2-127.0.0.2\r\nDocumentation:192.0.2.0-192.0.2.255\r\n";
    const std::pair<const char*, std::string> served[] = {
        {"vtsub-list.p2p", p2p},
        {"vtsub-page.html", "<!DOCTYPE html>\n<html><head><title>Moved</title></head><body>Gone</body></html>\n"},
        {"vtsub-empty.p2p", ""}};
    // Written in binary so the CRLF line endings reach nginx unchanged; the byte-for-byte ReadFile
    // comparisons below depend on that.
    for (const auto& [name, content] : served) std::ofstream(www + name, std::ios::binary) << content;

    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    // The process id keeps this folder apart from other runs, and the last check requires it to be
    // empty at the end.
    const std::string folder = std::string(temp) + "vtlists-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(folder.c_str(), nullptr);
    win32::Win32Registry registry;
    win32::Win32FileSystem files;
    win32::Win32MessagePump pump;
    win32::WinInetTransfer transfer(pump);
    std::shared_ptr<const ListSet> inForce;
    std::string said;
    // The first callback records each set put in force; the second collects the list's report
    // lines together with the Report hook below.
    RangeLists lists(
        registry, files, folder, [&](std::shared_ptr<const ListSet> set) { inForce = set; },
        [&](const std::string& line) { said += line; });
    ListSubscriptions subscriptions(lists, transfer, files, pump);
    subscriptions.Report = [&](const std::string& line) { said += line; };

    std::string problem;
    // On failure the returned name is empty and `problem` says why.
    const std::string name = subscriptions.Add(server + "/vt/vtsub-list.p2p", problem);
    ASSERT_EQ(name, "vtsub-list.p2p") << problem;
    EXPECT_TRUE(subscriptions.Update(name)) << SettingsOf(lists, name).state;
    const std::string path = lists.PathOf(name);
    EXPECT_EQ(ReadFile(path), p2p);
    ListSettings settings = SettingsOf(lists, name);
    // Two ranges, one for each line of the p2p text.
    EXPECT_EQ(settings.state, "Updated: 2 ranges");
    EXPECT_GT(settings.lastUpdate, 1700000000);
    ASSERT_TRUE(inForce);
    EXPECT_TRUE(inForce->Contains(0x7F000002));
    EXPECT_EQ(lists.AddressesInForce(), 257u);
    EXPECT_NE(said.find("List vtsub-list.p2p updated from " + server), std::string::npos) << said;

    const std::pair<std::string, std::string> refused[] = {
        {server + "/vt/vtsub-page.html", "Not updated: it is not a list in a known format"},
        {server + "/vt/vtsub-empty.p2p", "Not updated: it holds no ranges"},
        {cutServer + "/cut/5000/3072", "Not updated: The connection with the server was reset"},
        {server + "/vt/vtsub-missing.p2p",
         "Not updated: The file, \"" + server + "/vt/vtsub-missing.p2p\" was not found!"},
    };
    // Each bad source replaces the stored source of the same list, so Update fetches it while the
    // file installed by the first update stays on disk.
    for (const auto& [source, state] : refused) {
        settings = SettingsOf(lists, name);
        settings.source = source;
        lists.Store(settings);
        // Cleared so that any set put in force by a refused update would show up in the nullptr
        // check.
        inForce.reset();
        EXPECT_FALSE(subscriptions.Update(name)) << source;
        EXPECT_EQ(ReadFile(path), p2p) << source;
        EXPECT_FALSE(files.FileExists(path + ".part")) << source;
        settings = SettingsOf(lists, name);
        // rfind(state, 0) == 0 means the state begins with the expected reason; the "copy in force
        // is kept" text follows it.
        EXPECT_EQ(settings.state.rfind(state, 0), 0u) << settings.state;
        EXPECT_NE(settings.state.find("; the copy in force is kept"), std::string::npos) << settings.state;
        EXPECT_EQ(inForce, nullptr) << source << ": nothing new was put in force";
        EXPECT_EQ(lists.AddressesInForce(), 257u) << source;
    }

    lists.Remove(name);
    EXPECT_FALSE(files.FileExists(path));
    EXPECT_EQ(SettingsOf(lists, name).name, "") << "its settings went with it";
    for (const auto& [file, content] : served) ::DeleteFileA((www + file).c_str());
    ::RemoveDirectoryA(lists.ListsFolder().c_str());
    EXPECT_TRUE(::RemoveDirectoryA(folder.c_str())) << "something was left behind in " << folder;
}

}  // namespace
}  // namespace vantorel
