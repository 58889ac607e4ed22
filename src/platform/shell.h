// What the main window asks of the shell: opening a web page with the desktop user's own rights, and
// message boxes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window.h"

namespace vantorel::platform {

inline constexpr std::uint32_t kMbOk = 0x00;
inline constexpr std::uint32_t kMbIconStop = 0x10;  // the critical-stop icon
inline constexpr std::uint32_t kMbIconExclamation = 0x30;

class Shell {
public:
    Shell() = default;
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;
    virtual ~Shell() = default;

    // Opens `file` (a web address) shown normally, started by the desktop's shell with the rights of
    // the user who is logged on to it, never with this program's own (administrator) rights. Returns
    // an empty text when the shell took it; otherwise which step failed and why, and nothing is
    // started.
    virtual std::string OpenAsDesktopUser(const std::string& file) = 0;

    // A modal message box owned by `owner`; returns when the user has dismissed it.
    virtual void ShowMessage(WindowHandle owner, const std::string& text, const std::string& title,
                             std::uint32_t style) = 0;
};

}  // namespace vantorel::platform
