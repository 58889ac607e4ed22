// The Task Scheduler through its COM interface (ITaskService, taskschd.dll). Each call connects to the local scheduler,
// does its one job and lets go of every interface before it returns.
#pragma once

#include <string>

#include "platform/task_scheduler.h"

namespace vantorel::win32 {

// The well-known SID of the local Administrators group.
inline constexpr const wchar_t* kAdministratorsSid = L"S-1-5-32-544";

// The definition the logon task is registered with: a logon trigger for any user, the Administrators
// group as principal with the highest rights, normal priority (5; the scheduler's default, 7, is
// below normal), no time limit, kept running on battery, one instance at a time, `command` as its action.
std::wstring LogonTaskDefinition(const std::string& command);

class Win32TaskScheduler final : public platform::TaskScheduler {
public:
    bool TaskExists(const std::string& name) override;
    platform::TaskFailure RegisterLogonTask(const std::string& name, const std::string& command) override;
    platform::TaskFailure DeleteTask(const std::string& name) override;
};

}  // namespace vantorel::win32
