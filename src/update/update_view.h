// UpdateView: what the update check shows, through a narrow interface the options window's updates
// panel implements (the check never includes ui/), so the same check runs against the real window
// under Wine and against a recorder in a test.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

class UpdateView {
public:
    UpdateView() = default;
    UpdateView(const UpdateView&) = delete;
    UpdateView& operator=(const UpdateView&) = delete;
    virtual ~UpdateView() = default;

    virtual void SetBtnUpdateEnabled(bool enabled) = 0;
    // The caption of status label `L(index)`: 0 definitions, 1 program.
    virtual void SetLCaption(int index, const std::string& caption) = 0;
    // Shows the progress bar `pb`, hidden until a download starts.
    virtual void ShowPb() = 0;
    // The running download's progress in percent, as the downloader reports it (rounded, within
    // 16 bits; 0 to 100 for any real download).
    virtual void ShowProgress(std::int16_t percent) = 0;
    // A message box with an exclamation icon and an OK button.
    virtual void MsgBoxExclamation(const std::string& prompt, const std::string& title) = 0;
    // A message box with an information icon and an OK button.
    virtual void MsgBoxInformation(const std::string& prompt, const std::string& title) = 0;
    // A question with Yes and No buttons: true for Yes.
    virtual bool MsgBoxYesNo(const std::string& prompt, const std::string& title) = 0;
    // Starts the program at `path` through the shell, as a double click would (it may ask for
    // elevation); false with the system's reason in `problem` when it could not be started.
    virtual bool StartProgram(const std::string& path, std::string& problem) = 0;
};

}  // namespace vantorel
