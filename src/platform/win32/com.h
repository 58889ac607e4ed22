// Small owners for COM on Windows: an interface pointer, a BSTR, a VARIANT, COM on the thread for
// one operation, and the record of the first call of a chain that failed. Used by the Task
// Scheduler and by the shell's way of starting a program as the desktop's user.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "platform/win32/system_message.h"

namespace vantorel::win32 {

// Owns one COM interface pointer.
template <typename T>
class Com {
public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p_ != nullptr) p_->Release();
    }
    T** put() { return &p_; }
    void** putVoid() { return reinterpret_cast<void**>(&p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }

private:
    T* p_ = nullptr;
};

// Owns one BSTR.
class Bstr {
public:
    explicit Bstr(const std::wstring& text) : b_(::SysAllocString(text.c_str())) {}
    Bstr() = default;
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { ::SysFreeString(b_); }
    BSTR* put() { return &b_; }
    operator BSTR() const { return b_; }
    std::wstring Text() const { return b_ != nullptr ? std::wstring(b_) : std::wstring(); }

private:
    BSTR b_ = nullptr;
};

// A VARIANT that is empty or holds a text or a 32-bit number.
class Variant {
public:
    Variant() { ::VariantInit(&v_); }
    explicit Variant(const std::wstring& text) : Variant() {
        v_.vt = VT_BSTR;
        v_.bstrVal = ::SysAllocString(text.c_str());
    }
    explicit Variant(LONG number) : Variant() {
        v_.vt = VT_I4;
        v_.lVal = number;
    }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { ::VariantClear(&v_); }
    operator VARIANT() const { return v_; }
    VARIANT* get() { return &v_; }

private:
    VARIANT v_;
};

// COM on this thread for one operation. A thread that already runs COM in another apartment model
// keeps it (RPC_E_CHANGED_MODE); the objects used here work from either.
class ComScope {
public:
    ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (SUCCEEDED(hr_)) ::CoUninitialize();
    }

private:
    HRESULT hr_;
};

// `text` in the system code page as UTF-16.
inline std::wstring Wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The first failing call of a chain: its name, HRESULT and the system's text for it.
struct ComFailure {
    std::string call;
    HRESULT hresult = S_OK;
    std::string text;
    bool Failed() const { return !call.empty(); }
};

// Records the first failing call; true while every call so far succeeded.
class Calls {
public:
    bool operator()(HRESULT hr, const char* call) {
        if (FAILED(hr) && !failure_.Failed()) failure_ = {call, hr, SystemMessage(static_cast<DWORD>(hr))};
        return !failure_.Failed();
    }
    const ComFailure& failure() const { return failure_; }

private:
    ComFailure failure_;
};

}  // namespace vantorel::win32
