// The update check: one run compares the server's definitions version and program version with the
// installed ones and downloads what is newer into the program's folder, with its own downloaders
// FD1 (sw2.def) and FD2 (VTSetup.exe), reporting through an UpdateView: the status captions, the
// progress in percent and message boxes. The options window starts it and shows it.
//
// Nothing from the server is used before it is verified (update/release_files.h): a version file
// is read only when it answered 200 with a version, and compared only when its signature ("F.sig",
// fetched beside it) verifies with one of the keys in "update.pub" in the program's folder. A
// download is let in only when its SHA-256 is the one the verified version file names and its own
// signature verifies; refused, the partial file goes and the installed file stays as it was, and a
// message box names the file. So a list older than the version served beside it, a release signed
// with another key or changed after signing, and a release without signatures are all refused.
//
// A downloaded list is read once: the check reads the complete partial file (refused when it is
// larger than the program can load), checks it and parses it strictly (DefinitionList::Parse);
// accepted, the parsed list is kept and, once the file is in place, handed to the owner through
// `InstallDefinitions`, which puts it in force at once. Then the installed "defver" is written from
// the verified version file already in hand: a version file that ran ahead of the definitions it
// describes would stop the next check from ever fetching them again. A verified setup program is
// offered to the user to run at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "download/file_downloader.h"
#include "guard/definitions.h"
#include "platform/file_system.h"
#include "platform/http_transfer.h"
#include "platform/message_pump.h"
#include "platform/signature_check.h"
#include "update/release_files.h"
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
    platform::HttpTransfer& fd1;   // the transfers of FD1 (definitions), FD2 (setup)
    platform::HttpTransfer& fd2;
    platform::HttpTransfer& fd3;   // the signatures
    platform::SignatureCheck& signatures;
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
    // How a step ended: go on to the next step, the next part (definitions, then program) after a
    // refusal the user was told of, or stop the check (the server could not be reached, or the check
    // was cancelled).
    enum class Step { Go, Refused, Stop };

    void ConnectEvents();
    Version LocalDefinitionsVersion();
    Step CheckDefinitions();
    Step CheckProgram();
    // The server's version file `name` ("defver", "mainver"), read and verified into `text` and
    // `file`; `what` names the part in messages ("definition", "program").
    Step FetchVersionFile(const std::string& name, const std::string& what, std::string& text, VersionFile& file);
    // The signature of the server's file `name` into `signature`.
    Step FetchSignature(const std::string& name, const std::string& what, std::string& signature);
    // The version file names its file's SHA-256 and the file's signature arrived: the download may
    // start (the bar shown); otherwise the step ends refused or stopped, the user told why.
    Step PrepareDownload(const VersionFile& remote, const std::string& versionName, const std::string& name,
                         const std::string& what);
    // Whether one of the trusted keys signed `data`.
    bool Trusted(const std::string& data, const std::string& signature);
    // Checks a complete download at `partialPath` against what the verified version file names:
    // its text into `content`; the refusal, or empty.
    std::string CheckDownload(const std::string& name, const std::string& partialPath, std::uint64_t maxBytes,
                              std::string& content);
    // Writes the verified "defver" in place of the installed one, in one step.
    bool WriteDefver(const std::string& text, std::string& problem);
    void Progress(const std::string& percentText);

    UpdateView& view_;
    UpdatePlatform platform_;
    UpdateTarget target_;
    std::string server_;
    bool cancelled_ = false;
    FileDownloader FD1_, FD2_;
    std::vector<std::string> keys_;             // the trusted public keys, read at the start of a run
    std::string expectedSha256_, signature_;    // what the download running now must match
    std::optional<DefinitionList> downloaded_;  // what FD1 brought, parsed, until it is installed
};

}  // namespace vantorel
