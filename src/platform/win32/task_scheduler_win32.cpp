#include "platform/win32/task_scheduler_win32.h"

#include <windows.h>
#include <taskschd.h>

#include <string>

#include "platform/win32/com.h"
#include "platform/win32/unique_handle.h"

namespace vantorel::win32 {

namespace {

// `text` with the characters XML reserves written as entities.
std::wstring XmlEscaped(const std::wstring& text) {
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
    return ok(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                 service.putVoid()),
              "CoCreateInstance(TaskScheduler)") &&
           ok(service->Connect(Variant(), Variant(), Variant(), Variant()), "ITaskService::Connect") &&
           ok(service->GetFolder(Bstr(L"\\"), folder.put()), "ITaskService::GetFolder");
}

// The running process's account, DOMAIN\user (the token's user, looked up by its SID).
HRESULT CurrentAccount(std::wstring& account) {
    UniqueKernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()))
        return HRESULT_FROM_WIN32(::GetLastError());
    alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    if (!::GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size))
        return HRESULT_FROM_WIN32(::GetLastError());
    wchar_t name[256], domain[256];
    DWORD nameLength = 256, domainLength = 256;
    SID_NAME_USE use;
    if (!::LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, name, &nameLength, domain,
                             &domainLength, &use))
        return HRESULT_FROM_WIN32(::GetLastError());
    account = domainLength == 0 ? std::wstring(name) : std::wstring(domain) + L"\\" + name;
    return S_OK;
}

}  // namespace

platform::TaskFailure Win32TaskScheduler::RegisterLogonTask(const std::string& name, const std::string& command) {
    ComScope com;
    Calls ok;
    Com<ITaskService> service;
    Com<ITaskFolder> folder;
    if (!OpenRootFolder(ok, service, folder)) return Outcome(ok);

    // The account of the user who checked the box, as DOMAIN\user.
    std::wstring account;
    if (!ok(CurrentAccount(account), "LookupAccountSidW")) return Outcome(ok);

    // One definition, registered whole: started by this user's next logon (no start boundary), run with the highest
    // privileges under the user's interactive logon, never stopped for time or battery, one instance at a time.
    const std::wstring user = XmlEscaped(account);
    std::wstring xml =
        L"<?xml version=\"1.0\"?><Task version=\"1.2\" "
        L"xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">";
    xml += L"<Triggers><LogonTrigger><Enabled>true</Enabled><UserId>" + user + L"</UserId></LogonTrigger></Triggers>";
    xml += L"<Principals><Principal id=\"Author\"><UserId>" + user +
           L"</UserId><LogonType>InteractiveToken</LogonType>"
           L"<RunLevel>HighestAvailable</RunLevel></Principal></Principals>";
    xml +=
        L"<Settings><MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>"
        L"<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"
        L"<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>"
        L"<ExecutionTimeLimit>PT0S</ExecutionTimeLimit><Enabled>true</Enabled></Settings>";
    xml += L"<Actions Context=\"Author\"><Exec><Command>" + XmlEscaped(Wide(command)) + L"</Command></Exec></Actions>";
    xml += L"</Task>";
    Com<IRegisteredTask> registered;
    ok(folder->RegisterTask(Bstr(Wide(name)), Bstr(xml), TASK_CREATE_OR_UPDATE, Variant(account), Variant(),
                            TASK_LOGON_INTERACTIVE_TOKEN, Variant(L""), registered.put()),
       "ITaskFolder::RegisterTask");
    return Outcome(ok);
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
