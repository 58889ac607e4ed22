// The update check: one run compares the server's definitions version and program version with the
// installed ones and downloads what is newer into the program's folder, with its own downloaders
// FD1 (sw2.def), FD2 (VTSetup.exe) and FD3 (defver), reporting through an UpdateView: the status
// captions, the progress in percent and message boxes. The options window starts it and shows it.
//
// A downloaded list is read once: before it may replace the installed sw2.def, the check reads
// the complete partial file and parses it strictly (DefinitionList::Parse); refused, the installed
// file stays; accepted, the parsed list is kept and, once the file is in place, handed to the owner
// through `InstallDefinitions`, which puts it in force at once. The definitions version file
// "defver" is fetched only after that: a version file that ran ahead of the definitions it
// describes would stop the next check from ever fetching them again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "download/file_downloader.h"
#include "guard/definitions.h"
#include "platform/file_system.h"
#include "platform/http_transfer.h"
#include "platform/message_pump.h"
#include "update/update_view.h"

namespace vantorel {

struct ProgramVersion {
    std::int32_t major = 0;
    std::int32_t minor = 0;
};

// Where the check puts what it downloads and which program version it compares.
struct UpdateTarget {
    std::string programFolder;  // without a trailing backslash
    ProgramVersion version;
};

// What the check asks of the system. The transfers are borrowed: the check hands their stop tests
// back and ends any request it left when it goes, so the next check can use them again.
struct UpdatePlatform {
    platform::MessagePump& pump;
    platform::FileSystem& files;
    platform::HttpTransfer& inet;  // the version texts
    platform::HttpTransfer& fd1;   // the transfers of FD1 (definitions), FD2 (setup), FD3 (defver)
    platform::HttpTransfer& fd2;
    platform::HttpTransfer& fd3;
};

class UpdateCheck {
public:
    // `server` is the web server's address without a trailing slash.
    UpdateCheck(UpdateView& view, UpdatePlatform platform, UpdateTarget target, std::string server);
    ~UpdateCheck();
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // One check ("&Check for Updates"): returns when it has ended, letting window messages run meanwhile.
    void Run();

    // The view is going away: the running check stops at its next step without touching the view
    // again (the running download stops at its next check of its cancel flag).
    void Cancel();

    // Set by the owner: puts a new list, just installed as sw2.def, in force and answers how many
    // definitions are now in use.
    std::function<std::size_t(DefinitionList)> InstallDefinitions;

private:
    void ConnectEvents();
    double LocalDefinitionsVersion();
    // The version in the server's text file at `path`; false after reporting a request that failed
    // outright.
    bool RemoteVersion(const std::string& path, double& version);
    void Progress(const std::string& percentText);

    UpdateView& view_;
    UpdatePlatform platform_;
    UpdateTarget target_;
    std::string server_;
    bool cancelled_ = false;
    FileDownloader FD1_, FD2_, FD3_;
    std::optional<DefinitionList> downloaded_;  // what FD1 brought, parsed, until it is installed
};

}  // namespace vantorel
