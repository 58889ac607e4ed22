#include "update/update_check.h"

#include <algorithm>
#include <utility>

#include "download/leading_number.h"
#include "download/open_url.h"

namespace vantorel {
namespace {

const char* const kTitle = "Updates";

}  // namespace

UpdateCheck::UpdateCheck(UpdateView& view, UpdatePlatform platform, UpdateTarget target, std::string server)
    : view_(view),
      platform_(platform),
      target_(std::move(target)),
      server_(std::move(server)),
      FD1_(platform.fd1, platform.files, platform.pump),
      FD2_(platform.fd2, platform.files, platform.pump),
      FD3_(platform.fd3, platform.files, platform.pump) {
    platform_.inet.StopWaitingWhen([this] { return cancelled_; });
    ConnectEvents();
}

UpdateCheck::~UpdateCheck() {
    // The transfers outlive the check: a request still held goes, and the stop tests go back (the
    // downloaders hand back theirs).
    platform_.inet.StopWaitingWhen(nullptr);
    for (platform::HttpTransfer* transfer : {&platform_.inet, &platform_.fd1, &platform_.fd2, &platform_.fd3})
        transfer->Cancel();
}

void UpdateCheck::ConnectEvents() {
    FD1_.DownloadErrors = [this](const std::string& message) {
        if (!cancelled_) view_.MsgBoxExclamation("Error downloading definition updates " + message, kTitle);
    };
    FD1_.DowloadComplete = [this] { view_.SetLCaption(0, "Definitions Updates: Complete"); };
    FD1_.CheckFile = [this](const std::string& partialPath) -> std::string {
        downloaded_.reset();
        std::string text, problem;
        if (!platform_.files.ReadAll(partialPath, text)) return "The downloaded file could not be read back.";
        downloaded_ = DefinitionList::Parse(text, problem);
        if (downloaded_) return std::string();
        return "The downloaded file is not a definitions list (" + problem + "). The installed definitions are kept.";
    };
    FD2_.DownloadErrors = [this](const std::string& message) {
        if (!cancelled_) view_.MsgBoxExclamation("Error downloading program updates " + message, kTitle);
    };
    FD2_.DowloadComplete = [this] { view_.SetLCaption(1, "Program Updates: Complete"); };
    FD2_.CheckFile = [this](const std::string& partialPath) -> std::string {
        std::string text;
        if (platform_.files.ReadAll(partialPath, text) && text.empty()) return "The downloaded setup program is empty.";
        return std::string();
    };
    for (FileDownloader* fd : {&FD1_, &FD2_, &FD3_})
        fd->DownloadProgress = [this](const std::string& percent) { Progress(percent); };
}

void UpdateCheck::Progress(const std::string& percentText) {
    if (cancelled_) return;
    std::int32_t percent = 0;
    if (!RoundToInt32(LeadingNumber(percentText), percent)) return;
    view_.ShowProgress(static_cast<std::int16_t>(std::clamp<std::int32_t>(percent, -32768, 32767)));
}

double UpdateCheck::LocalDefinitionsVersion() {
    const std::string path = target_.programFolder + "\\defver";
    std::string content;
    if (!platform_.files.ReadAll(path, content)) {
        if (!platform_.files.Exists(path)) view_.SetLCaption(0, "Definitions Updates: defver has been corrupted");
        return 0;
    }
    if (content.empty()) {
        view_.SetLCaption(0, "Definitions Updates: defver has been corrupted");
        return 0;
    }
    return LeadingNumber(content.substr(0, content.find_first_of("\r\n")));
}

bool UpdateCheck::RemoteVersion(const std::string& path, double& version) {
    std::string text;
    platform::TransferError error;
    if (!OpenURL(platform_.inet, platform_.pump, server_ + path, text, error)) {
        if (cancelled_) return false;
        view_.MsgBoxExclamation(
            "Cannot check for updates: the update server " + server_ + " could not be reached.\r\r" + error.description,
            kTitle);
        return false;
    }
    version = LeadingNumber(text);
    return true;
}

void UpdateCheck::Cancel() {
    cancelled_ = true;
    FD1_.Cancel();
    FD2_.Cancel();
    FD3_.Cancel();
}

void UpdateCheck::Run() {
    cancelled_ = false;
    view_.SetBtnUpdateEnabled(false);
    const std::string& folder = target_.programFolder;

    const double localDefinitions = LocalDefinitionsVersion();
    double remote = 0;
    if (!RemoteVersion("/vt/defver", remote)) {
        if (!cancelled_) view_.SetBtnUpdateEnabled(true);
        return;
    }
    if (cancelled_) return;
    if (remote <= localDefinitions) {
        view_.SetLCaption(0, "Definitions Updates: No Updates");
    } else {
        view_.ShowPb();
        if (FD1_.DownloadFile(server_ + "/vt/sw2.def", folder + "\\sw2.def") && !cancelled_) {
            if (downloaded_ && InstallDefinitions) {
                const std::size_t inUse = InstallDefinitions(std::move(*downloaded_));
                if (!cancelled_)
                    view_.SetLCaption(
                        0, "Definitions Updates: Complete, " + std::to_string(inUse) + " definitions in use");
            }
            FD3_.DownloadFile(server_ + "/vt/defver", folder + "\\defver");
        }
        downloaded_.reset();
        if (cancelled_) return;
    }

    const ProgramVersion& version = target_.version;
    const double localProgram = LeadingNumber(std::to_string(version.major) + "." + std::to_string(version.minor));
    if (!RemoteVersion("/vt/mainver", remote)) {
        if (!cancelled_) view_.SetBtnUpdateEnabled(true);
        return;
    }
    if (cancelled_) return;
    if (remote <= localProgram) {
        view_.SetLCaption(1, "Program Updates: No Updates");
    } else {
        view_.ShowPb();
        FD2_.DownloadFile(server_ + "/vt/VTSetup.exe", folder + "\\VTSetup.exe");
        if (cancelled_) return;
    }

    view_.SetBtnUpdateEnabled(true);
}

}  // namespace vantorel
