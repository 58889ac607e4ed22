/*
 * Registers, looks up and deletes a task in the Task Scheduler's root folder through its COM
 * interface. Each public method keeps a COM scope for its whole run, connects and opens the root
 * folder through OpenRootFolder, makes one folder call, and turns the recorded result of its chain
 * of calls into a TaskFailure through Outcome. The logon task is registered from the XML text that
 * LogonTaskDefinition builds around the escaped command.
 */
#include "platform/win32/task_scheduler_win32.h"

#include <windows.h>
#include <taskschd.h>

#include <string>

#include "platform/win32/com.h"

namespace vantorel::win32 {

namespace {

// `text` with the characters XML reserves written as entities.
std::wstring XmlEscaped(const std::wstring& text) {
    // Each of the five reserved characters becomes its entity and everything else is copied, so
    // "a&b<c" becomes "a&amp;b&lt;c".
    std::wstring escaped;
    for (wchar_t c : text) {
        switch (c) {
            case L'&': escaped += L"&amp;"; break;
            case L'<': escaped += L"&lt;"; break;
            case L'>': escaped += L"&gt;"; break;
            case L'"': escaped += L"&quot;"; break;
            case L'\'': escaped += L"&apos;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// The scheduler's outcome of a chain of calls.
platform::TaskFailure Outcome(const Calls& ok) {
    const ComFailure& f = ok.failure();
    return {f.call, static_cast<std::int32_t>(f.hresult), f.text};
}

// Connects to the local scheduler and opens its root folder.
bool OpenRootFolder(Calls& ok, Com<ITaskService>& service, Com<ITaskFolder>& folder) {
    // The && chain stops at the first failing call, so `service` is used only after
    // CoCreateInstance filled it; the folder path "\\" is the scheduler's root.
    return ok(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                 service.putVoid()),
              "CoCreateInstance(TaskScheduler)") &&
           ok(service->Connect(Variant(), Variant(), Variant(), Variant()), "ITaskService::Connect") &&
           ok(service->GetFolder(Bstr(L"\\"), folder.put()), "ITaskService::GetFolder");
}

}  // namespace

std::wstring LogonTaskDefinition(const std::string& command) {
    std::wstring xml =
        L"<?xml version=\"1.0\"?><Task version=\"1.2\" "
        L"xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">";
    xml += L"<Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger></Triggers>";
    // The principal's id "Author" is the one the Actions element names as its Context, which ties
    // the action to the Administrators group principal.
    xml += L"<Principals><Principal id=\"Author\"><GroupId>" + std::wstring(kAdministratorsSid) +
           L"</GroupId><RunLevel>HighestAvailable</RunLevel></Principal></Principals>";
    xml +=
        L"<Settings><MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>"
        L"<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"
        L"<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>"
        L"<ExecutionTimeLimit>PT0S</ExecutionTimeLimit><Priority>5</Priority><Enabled>true</Enabled></Settings>";
    // The command goes in as element text, so it is escaped: a path holding "&" or "<" would
    // otherwise make the definition invalid XML.
    xml += L"<Actions Context=\"Author\"><Exec><Command>" + XmlEscaped(Wide(command)) + L"</Command></Exec></Actions>";
    return xml + L"</Task>";
}

platform::TaskFailure Win32TaskScheduler::RegisterLogonTask(const std::string& name, const std::string& command) {
    // Declared first, so it is destroyed last, after every interface below has been released.
    ComScope com;
    Calls ok;
    Com<ITaskService> service;
    Com<ITaskFolder> folder;
    if (!OpenRootFolder(ok, service, folder)) return Outcome(ok);
    Com<IRegisteredTask> registered;
    // TASK_CREATE_OR_UPDATE replaces a task of the same name; the Administrators SID with
    // TASK_LOGON_GROUP and an empty password register it for the group rather than one account.
    ok(folder->RegisterTask(Bstr(Wide(name)), Bstr(LogonTaskDefinition(command)), TASK_CREATE_OR_UPDATE,
                            Variant(std::wstring(kAdministratorsSid)), Variant(), TASK_LOGON_GROUP,
                            Variant(std::wstring()), registered.put()),
       "ITaskFolder::RegisterTask");
    return Outcome(ok);
}

bool Win32TaskScheduler::TaskExists(const std::string& name) {
    ComScope com;
    Calls ok;
    Com<ITaskService> service;
    Com<ITaskFolder> folder;
    Com<IRegisteredTask> task;
    // False on any failure, including a scheduler that cannot be reached, not only when no task
    // has this name.
    return OpenRootFolder(ok, service, folder) && ok(folder->GetTask(Bstr(Wide(name)), task.put()), "GetTask");
}

platform::TaskFailure Win32TaskScheduler::DeleteTask(const std::string& name) {
    ComScope com;
    Calls ok;
    Com<ITaskService> service;
    Com<ITaskFolder> folder;
    if (!OpenRootFolder(ok, service, folder)) return Outcome(ok);
    HRESULT hr = folder->DeleteTask(Bstr(Wide(name)), 0);
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND))
        hr = S_OK;  // nothing to remove: the box unchecks cleanly
    ok(hr, "ITaskFolder::DeleteTask");
    return Outcome(ok);
}

}  // namespace vantorel::win32
