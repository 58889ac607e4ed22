/*
 * Runs the signed update check. Run loads the keys from update.pub, then CheckDefinitions and
 * CheckProgram each fetch a version file over inet and its signature over fd3, and compare
 * versions. PrepareDownload then stores the expected SHA-256 and the file's own signature in
 * members that the FD1 or FD2 CheckFile handler reads through CheckDownload while DownloadFile
 * runs. Each step returns a Step: Refused moves on to the next part, Stop ends the run.
 * cancelled_, set by Cancel, is tested after each call that can let window messages run.
 */
#include "update/update_check.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "download/leading_number.h"
#include "download/open_url.h"
#include "guard/read_definitions.h"

namespace vantorel {
namespace {

const char* const kTitle = "Updates";
const char* const kKeysFile = "update.pub";
// A setup program is read whole to be checked; far beyond any real one.
constexpr std::uint64_t kMaxSetupBytes = 512u << 20;

std::string VersionText(const Version& version) {
    std::string text;
    for (std::uint32_t number : version) {
        if (!text.empty()) text += '.';
        text += std::to_string(number);
    }
    return text;
}

// The key hint is added only when no key was read, since then every signature fails.
std::string NotVerified(const std::string& name, bool noKeys) {
    return "The file " + name + " from the update server was refused: its signature did not verify" +
           (noKeys ? std::string(" (no trusted key: ") + kKeysFile + " in the program's folder is missing or empty)."
                   : ".");
}

}  // namespace

// The downloaders take the platform argument, whose references name the same objects as platform_.
// ConnectEvents runs here so the handlers exist before any Run.
UpdateCheck::UpdateCheck(UpdateView& view, UpdatePlatform platform, UpdateTarget target, std::string server)
    : view_(view),
      platform_(platform),
      target_(std::move(target)),
      server_(std::move(server)),
      FD1_(platform.fd1, platform.files, platform.pump),
      FD2_(platform.fd2, platform.files, platform.pump) {
    platform_.inet.StopWaitingWhen([this] { return cancelled_; });
    platform_.fd3.StopWaitingWhen([this] { return cancelled_; });
    ConnectEvents();
}

UpdateCheck::~UpdateCheck() {
    // The transfers outlive the check: a request still held goes, and the stop tests go back (the
    // downloaders hand back theirs).
    platform_.inet.StopWaitingWhen(nullptr);
    platform_.fd3.StopWaitingWhen(nullptr);
    // Every transfer is cancelled, so the borrowed transfers hold no request when a later check
    // uses them.
    for (platform::HttpTransfer* transfer : {&platform_.inet, &platform_.fd1, &platform_.fd2, &platform_.fd3})
        transfer->Cancel();
}

void UpdateCheck::ConnectEvents() {
    FD1_.DownloadErrors = [this](const std::string& message) {
        if (!cancelled_) view_.MsgBoxExclamation("Error downloading definition updates " + message, kTitle);
    };
    FD1_.DowloadComplete = [this] { view_.SetLCaption(0, "Definitions Updates: Complete"); };
    FD1_.CheckFile = [this](const std::string& partialPath) -> std::string {
        // Cleared first so a refused download never leaves a list parsed from an earlier one for
        // CheckDefinitions to install.
        downloaded_.reset();
        std::string text, problem;
        std::string refusal = CheckDownload("sw2.def", partialPath, kMaxDefinitionsBytes, text);
        if (!refusal.empty()) return refusal + " The installed definitions are kept.";
        downloaded_ = DefinitionList::Parse(text, problem);
        if (downloaded_) return std::string();
        return "The downloaded file is not a definitions list (" + problem + "). The installed definitions are kept.";
    };
    // Refuses on the announced size, against the same limit CheckDownload applies to the finished
    // file.
    FD1_.CheckSize = [](std::uint64_t announced) -> std::string {
        if (announced <= kMaxDefinitionsBytes) return std::string();
        return "The server's sw2.def is larger than the " + std::to_string(kMaxDefinitionsBytes >> 20) +
               " MB the program can load. The installed definitions are kept.";
    };
    FD2_.DownloadErrors = [this](const std::string& message) {
        if (!cancelled_) view_.MsgBoxExclamation("Error downloading program updates " + message, kTitle);
    };
    FD2_.DowloadComplete = [this] { view_.SetLCaption(1, "Program Updates: Complete"); };
    FD2_.CheckFile = [this](const std::string& partialPath) -> std::string {
        std::string content;
        return CheckDownload("VTSetup.exe", partialPath, kMaxSetupBytes, content);
    };
    // Only FD1 and FD2 report progress; version and signature fetches go through OpenURL without a
    // bar.
    for (FileDownloader* fd : {&FD1_, &FD2_})
        fd->DownloadProgress = [this](const std::string& percent) { Progress(percent); };
}

void UpdateCheck::Progress(const std::string& percentText) {
    if (cancelled_) return;
    std::int32_t percent = 0;
    if (!RoundToInt32(LeadingNumber(percentText), percent)) return;
    view_.ShowProgress(static_cast<std::int16_t>(std::clamp<std::int32_t>(percent, -32768, 32767)));
}

std::string UpdateCheck::CheckDownload(const std::string& name, const std::string& partialPath,
                                       std::uint64_t maxBytes, std::string& content) {
    // The size is read first so an oversized file is refused without reading it whole; an unknown
    // size counts as unreadable.
    const std::optional<std::uint64_t> size = platform_.files.ReadableSize(partialPath);
    if (size && *size > maxBytes)
        return "The downloaded " + name + " is larger than the " + std::to_string(maxBytes >> 20) +
               " MB the program can load.";
    if (!size || !platform_.files.ReadAll(partialPath, content)) return "The downloaded file could not be read back.";
    // Only the setup program is refused for being empty; an empty definitions file goes on to the
    // hash and parsing.
    if (content.empty() && name == "VTSetup.exe") return "The downloaded setup program is empty.";
    std::string digest;
    if (!platform_.signatures.Sha256(content, digest)) return "The downloaded file could not be checked.";
    // The hash ties the download to the verified version file, so a properly signed file from
    // another release still fails; its own signature is checked next.
    if (digest != expectedSha256_)
        return NotVerified(name, keys_.empty()) + " It is not the file that the server's signed version file names.";
    if (!Trusted(content, signature_)) return NotVerified(name, keys_.empty());
    return std::string();
}

bool UpdateCheck::Trusted(const std::string& data, const std::string& signature) {
    // With no keys loaded any_of returns false, so nothing verifies.
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const std::string& key) { return platform_.signatures.Verify(key, data, signature); });
}

Version UpdateCheck::LocalDefinitionsVersion() {
    const std::string path = target_.programFolder + "\\defver";
    std::string content;
    // A missing defver gets the corrupted caption, an existing but unreadable one none; both
    // return {0}, which any remote version above 0 exceeds.
    if (!platform_.files.ReadAll(path, content)) {
        if (!platform_.files.Exists(path)) view_.SetLCaption(0, "Definitions Updates: defver has been corrupted");
        return Version{0};
    }
    // Only the first line is parsed; ParseVersion's trim drops a CR before the LF, and a file
    // without LF is parsed whole.
    std::optional<Version> version = ParseVersion(content.substr(0, content.find('\n')));
    if (!version) {
        view_.SetLCaption(0, "Definitions Updates: defver has been corrupted");
        return Version{0};
    }
    return *version;
}

UpdateCheck::Step UpdateCheck::FetchVersionFile(const std::string& name, const std::string& what, std::string& text,
                                                VersionFile& file) {
    const std::string error = "Error checking for " + what + " updates: ";
    platform::TransferError failure;
    int status = 0;
    // A request that fails outright ends the whole run; the box is skipped when cancelled because
    // the view may be gone.
    if (!OpenURL(platform_.inet, platform_.pump, server_ + "/vt/" + name, text, status, failure)) {
        if (!cancelled_)
            view_.MsgBoxExclamation("Cannot check for updates: the update server " + server_ +
                                        " could not be reached.\r\r" + failure.description,
                                    kTitle);
        return Step::Stop;
    }
    if (cancelled_) return Step::Stop;
    std::string problem;
    std::optional<VersionFile> parsed;
    // A wrong status, an empty body or text with no version refuses only this part, so the run
    // goes on.
    if (status != 200)
        problem = "the update server answered /vt/" + name + " with status " + std::to_string(status) + ".";
    else if (text.empty())
        problem = "the server's version file /vt/" + name + " is empty.";
    else if (!(parsed = ParseVersionFile(text)))
        problem = "the server's version file /vt/" + name + " does not hold a version.";
    if (!problem.empty()) {
        view_.MsgBoxExclamation(error + problem, kTitle);
        return Step::Refused;
    }
    std::string signature;
    if (Step step = FetchSignature(name, what, signature); step != Step::Go) return step;
    // The signature covers the raw text as fetched, so a changed version or hash line fails here.
    if (!Trusted(text, signature)) {
        view_.MsgBoxExclamation(error + NotVerified(name, keys_.empty()), kTitle);
        return Step::Refused;
    }
    // file is filled only after the signature verified.
    file = *parsed;
    return Step::Go;
}

UpdateCheck::Step UpdateCheck::FetchSignature(const std::string& name, const std::string& what,
                                              std::string& signature) {
    platform::TransferError failure;
    int status = 0;
    const bool answered =
        OpenURL(platform_.fd3, platform_.pump, server_ + "/vt/" + name + ".sig", signature, status, failure);
    // Cancellation is tested before the answer, so a fetch cut short by Cancel stops silently.
    if (cancelled_) return Step::Stop;
    // Unlike the version file, a signature that cannot be fetched is a refusal, not a stop.
    if (answered && status == 200 && !signature.empty()) return Step::Go;
    view_.MsgBoxExclamation("Error checking for " + what + " updates: the file " + name +
                                " from the update server was refused: its signature (" + name + ".sig) is missing" +
                                (answered ? "." : ": " + failure.description),
                            kTitle);
    return Step::Refused;
}

void UpdateCheck::Cancel() {
    // inet and fd3 need no call: their stop tests read cancelled_.
    cancelled_ = true;
    FD1_.Cancel();
    FD2_.Cancel();
}

bool UpdateCheck::WriteDefver(const std::string& text, std::string& problem) {
    const std::string path = target_.programFolder + "\\defver", partial = FileDownloader::PartialPath(path);
    platform::FileError error;
    // The text goes to the partial path first, so a failed write or close leaves the installed
    // defver untouched.
    std::unique_ptr<platform::FileWriter> file = platform_.files.CreateNew(partial, error);
    bool written = file && file->Write(text, error);
    // Close runs even after a failed Write; the file counts as written only if both succeed.
    written = file && file->Close(error) && written;
    if (written && platform_.files.Replace(partial, path, error)) return true;
    platform_.files.Delete(partial);
    problem = error.description;
    return false;
}

UpdateCheck::Step UpdateCheck::PrepareDownload(const VersionFile& remote, const std::string& versionName,
                                               const std::string& name, const std::string& what) {
    // Without a hash the download could not be matched to the signed version file, so it is
    // refused before any transfer.
    if (remote.sha256.empty()) {
        std::string message = "Error checking for ";
        message.append(what).append(" updates: the server's version file /vt/").append(versionName);
        message.append(" does not name the SHA-256 of ").append(name).append(".");
        view_.MsgBoxExclamation(message, kTitle);
        return Step::Refused;
    }
    // signature_ is what CheckDownload checks the download against; expectedSha256_ is set only
    // after the signature arrived.
    if (Step step = FetchSignature(name, what, signature_); step != Step::Go) return step;
    expectedSha256_ = remote.sha256;
    view_.ShowPb();
    return Step::Go;
}

UpdateCheck::Step UpdateCheck::CheckDefinitions() {
    const Version local = LocalDefinitionsVersion();
    std::string text;
    VersionFile remote;
    if (Step step = FetchVersionFile("defver", "definition", text, remote); step != Step::Go) return step;
    // Equal or older remote versions mean no update, and the program part still runs.
    if (CompareVersions(remote.version, local) <= 0) {
        view_.SetLCaption(0, "Definitions Updates: No Updates");
        return Step::Go;
    }
    if (Step step = PrepareDownload(remote, "defver", "sw2.def", "definition"); step != Step::Go) return step;
    const std::string folder = target_.programFolder;
    // downloaded_ is set by FD1's CheckFile during DownloadFile, only when the file passed
    // CheckDownload and parsed.
    if (FD1_.DownloadFile(server_ + "/vt/sw2.def", folder + "\\sw2.def") && !cancelled_) {
        if (downloaded_ && InstallDefinitions) {
            const std::size_t inUse = InstallDefinitions(std::move(*downloaded_));
            if (!cancelled_)
                view_.SetLCaption(0, "Definitions Updates: Complete, " + std::to_string(inUse) + " definitions in use");
        }
        std::string problem;
        // defver is written from the version text verified earlier, not fetched again, so it names
        // the list just installed.
        if (!WriteDefver(text, problem) && !cancelled_)
            view_.MsgBoxExclamation("The new definitions are installed, but " + folder +
                                        "\\defver could not be written: " + problem,
                                    kTitle);
    }
    // Reset on every path so the parsed list is not kept between runs.
    downloaded_.reset();
    return cancelled_ ? Step::Stop : Step::Go;
}

UpdateCheck::Step UpdateCheck::CheckProgram() {
    std::string text;
    VersionFile remote;
    if (Step step = FetchVersionFile("mainver", "program", text, remote); step != Step::Go) return step;
    const ProgramVersion& own = target_.version;
    // Version 2.5 becomes {2, 5}, so a server "2.10" counts as newer.
    const Version local{static_cast<std::uint32_t>(own.major), static_cast<std::uint32_t>(own.minor)};
    if (CompareVersions(remote.version, local) <= 0) {
        view_.SetLCaption(1, "Program Updates: No Updates");
        return Step::Go;
    }
    if (Step step = PrepareDownload(remote, "mainver", "VTSetup.exe", "program"); step != Step::Go) return step;
    const std::string setup = target_.programFolder + "\\VTSetup.exe";
    // A download that did not succeed ends this part; nothing more is shown here.
    if (!FD2_.DownloadFile(server_ + "/vt/VTSetup.exe", setup) || cancelled_) return cancelled_ ? Step::Stop : Step::Go;
    if (view_.MsgBoxYesNo("Vantorel " + VersionText(remote.version) +
                              " has been downloaded and verified. Run its setup program now?\r\r"
                              "The setup closes Vantorel and starts it again when it is done.",
                          kTitle)) {
        std::string problem;
        // The modal box lets messages run, so cancellation is checked again before starting the
        // setup.
        if (!cancelled_ && !view_.StartProgram(setup, problem))
            view_.MsgBoxExclamation("The setup program " + setup + " could not be started: " + problem, kTitle);
    } else if (!cancelled_) {
        view_.MsgBoxInformation("The setup program is saved as " + setup + ". Run it when you are ready.", kTitle);
    }
    return cancelled_ ? Step::Stop : Step::Go;
}

void UpdateCheck::Run() {
    cancelled_ = false;
    view_.SetBtnUpdateEnabled(false);
    std::string pem;
    keys_.clear();
    // Keys are reread each run; without update.pub keys_ stays empty and every signature check
    // fails.
    if (platform_.files.ReadAll(target_.programFolder + "\\" + kKeysFile, pem)) keys_ = PublicKeyBlocks(pem);

    Step step = CheckDefinitions();
    // A refused definitions part still lets the program part run; only Stop skips it.
    if (step != Step::Stop) step = CheckProgram();
    if (!cancelled_) view_.SetBtnUpdateEnabled(true);
}

}  // namespace vantorel
