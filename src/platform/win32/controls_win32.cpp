/*
 * Builds the standard Windows controls behind the platform widgets, scaling twips rectangles to
 * pixels at a given DPI. Frames are a window class of their own that paints an etched border with
 * its caption across the top. Each button and check box wrapper tags its control with window
 * properties that hold the wrapper's address and kind. RouteCommand reads these back from a
 * BN_CLICKED WM_COMMAND to call the wrapper's Clicked, and the destructors remove the tags. Frames
 * pass WM_COMMAND to RouteCommand and colour messages to their parent, so controls placed on a
 * frame behave as they do on the window.
 */
#include "platform/win32/controls_win32.h"

#include "platform/win32/gdi_objects.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vantorel::win32 {

namespace {

constexpr const char* kFrameClass = "VantorelFrame";

// Window properties on each control lead WM_COMMAND back to its wrapper.
enum class Kind : LONG_PTR { kButton = 1, kCheckBox = 2 };

// RouteCommand picks its cast from the kind, so Tag always sets both properties together and Untag
// removes both.
const char* const kWrapperProp = "VantorelWrapper";
const char* const kKindPropName = "VantorelKind";

// Creates a visible child at the rectangle scaled to pixels, with the parent's instance. The font
// is sent without a redraw and skipped when null. A failed creation returns null, which Tag and
// Untag ignore.
HWND CreateControl(HWND parent, const char* className, DWORD style, const std::string& caption, const TwipsRect& rect,
                   UINT dpi, HFONT font) {
    RECT r = ToPixels(rect, dpi);
    HWND hwnd = ::CreateWindowExA(0, className, caption.c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, parent, nullptr,
                                  reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(parent, GWLP_HINSTANCE)), nullptr);
    if (hwnd != nullptr && font != nullptr) ::SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return hwnd;
}

void Tag(HWND hwnd, void* wrapper, Kind kind) {
    if (hwnd == nullptr) return;
    ::SetPropA(hwnd, kWrapperProp, wrapper);
    ::SetPropA(hwnd, kKindPropName, reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(kind)));
}

void Untag(HWND hwnd) {
    if (hwnd == nullptr) return;
    ::RemovePropA(hwnd, kWrapperProp);
    ::RemovePropA(hwnd, kKindPropName);
}

// The buffer leaves room for the terminator, and the text is trimmed to what was copied. For
// example, "OK" gives length 2, a buffer of 3 and 2 characters kept; a failed copy gives empty
// text.
std::string TextOf(HWND hwnd) {
    int length = ::GetWindowTextLengthA(hwnd);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    int copied = ::GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// A character of the system code page in lower case.
char LowerChar(char c) {
    ::CharLowerBuffA(&c, 1);
    return c;
}

// The frame class's procedure. It routes clicks from its children, repaints when its caption
// changes, and draws its own border and caption. It keeps its font in a window property, because
// the default procedure stores none.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (RouteCommand(wParam, lParam)) return 0;
            break;
        case WM_SETTEXT: {
            // The default handling stores the text; the whole frame is then invalidated, because
            // the caption is drawn only in WM_PAINT.
            LRESULT result = ::DefWindowProcA(hwnd, message, wParam, lParam);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return result;
        }
        case WM_PAINT: {
            PaintGuard paint(hwnd);
            HDC dc = paint.dc();
            SelectGuard font(dc, reinterpret_cast<HFONT>(::SendMessageA(hwnd, WM_GETFONT, 0, 0)));
            TEXTMETRICA metrics{};
            ::GetTextMetricsA(dc, &metrics);
            RECT client;
            ::GetClientRect(hwnd, &client);
            RECT edge = client;
            // The border starts half a line of text down, so the caption, drawn on an opaque
            // button-face background, sits across the border's top line.
            edge.top += metrics.tmHeight / 2;
            ::DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
            std::string caption = TextOf(hwnd);
            if (!caption.empty()) {
                // The caption box starts one average character width in, plus 2 pixels. Its width
                // is the caption's measured width plus 4 pixels, and DT_NOPREFIX draws ampersands
                // as they are.
                RECT text{metrics.tmAveCharWidth, 0, client.right - metrics.tmAveCharWidth, metrics.tmHeight};
                ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
                ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
                ::SetBkMode(dc, OPAQUE);
                SIZE size{};
                ::GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
                text.left += 2;
                text.right = text.left + size.cx + 4;
                ::DrawTextA(dc, (" " + caption + " ").c_str(), -1, &text, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
            }
            return 0;
        }
        // The handle is only recorded, not owned. WM_PAINT selects it through WM_GETFONT, and
        // WM_NCDESTROY removes the property.
        case WM_SETFONT: ::SetPropA(hwnd, "VantorelFont", reinterpret_cast<HANDLE>(wParam)); return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(::GetPropA(hwnd, "VantorelFont"));
        case WM_NCDESTROY: ::RemovePropA(hwnd, "VantorelFont"); break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            // Labels and check boxes on a frame take the parent window's colours.
            return ::SendMessageA(::GetParent(hwnd), message, wParam, lParam);
        default: break;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// Does nothing when the class already exists for this instance, so every frame constructor can
// call it. The background is a system colour plus one, the form RegisterClass takes for a colour
// index.
void RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC proc) {
    WNDCLASSA existing{};
    if (::GetClassInfoA(instance, name, &existing)) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    ::RegisterClassA(&wc);
}

// GetDpiForWindow is looked up at run time, so the program still loads where user32 lacks it. A
// zero answer also falls back to the screen's DPI.
UINT DpiOfWindow(HWND hwnd) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    if (HMODULE user32 = ::GetModuleHandleA("user32.dll")) {
        auto get = reinterpret_cast<GetDpiForWindowFunction>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "GetDpiForWindow")));
        if (get != nullptr) {
            UINT dpi = get(hwnd);
            if (dpi != 0) return dpi;
        }
    }
    return static_cast<UINT>(ScreenDpi());
}

// MulDiv rounds to the nearest pixel: at 96 DPI, 1440 twips give 96 pixels, and 100 twips give
// 6.67, rounded to 7.
int TwipsToPixels(int twips, UINT dpi) { return ::MulDiv(twips, static_cast<int>(dpi), 1440); }

RECT ToPixels(const TwipsRect& rect, UINT dpi) {
    int left = TwipsToPixels(rect.left, dpi);
    int top = TwipsToPixels(rect.top, dpi);
    // Width and height are scaled on their own and added to the scaled corner. For example, at 120
    // DPI a left of 100 twips and a width of 1000 twips give 8 and 8 + 83 = 91.
    return RECT{left, top, left + TwipsToPixels(rect.width, dpi), top + TwipsToPixels(rect.height, dpi)};
}

HFONT CreateDesignFont(UINT dpi) {
    // 8.25 pt: the height in pixels rounded as the system rounds point sizes.
    int height = -::MulDiv(825, static_cast<int>(dpi), 7200);
    return ::CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Verdana");
}

// The font is sent with a redraw and the control is invalidated, so it repaints at its new size
// and font.
void PlaceControl(HWND control, const TwipsRect& rect, UINT dpi, HFONT font) {
    RECT r = ToPixels(rect, dpi);
    ::SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    ::InvalidateRect(control, nullptr, TRUE);
}

bool HandleAccessKey(HWND top, char key) {
    struct Search {
        char key;
        std::vector<HWND> found;
    } search{LowerChar(key), {}};
    ::EnumChildWindows(
        top,
        [](HWND control, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            char cls[16] = {};
            ::GetClassNameA(control, cls, sizeof cls);
            // Check boxes share the Button class, so the style type keeps only plain and default
            // push buttons. Hidden or disabled ones are skipped as well.
            const LONG_PTR type = ::GetWindowLongPtrA(control, GWL_STYLE) & BS_TYPEMASK;
            if (lstrcmpiA(cls, "Button") != 0 || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) ||
                !::IsWindowVisible(control) || !::IsWindowEnabled(control))
                return TRUE;
            std::string text = TextOf(control);
            // Only the first single ampersand is looked at; a doubled one is a literal and is
            // stepped over. For example, "Save && &Quit" answers the key q.
            for (std::size_t i = 0; i + 1 < text.size(); ++i) {
                if (text[i] != '&') continue;
                if (text[i + 1] == '&') {
                    ++i;
                    continue;
                }
                if (LowerChar(text[i + 1]) == s.key) s.found.push_back(control);
                break;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found.empty()) return false;
    if (search.found.size() == 1) {
        ::SetFocus(search.found[0]);
        ::SendMessageA(search.found[0], BM_CLICK, 0, 0);
        return true;
    }
    // With several matches, the focus moves to the match after the focused one and wraps to the
    // first. When none of them has the focus, the first one gets it. Enumeration order sets the
    // sequence.
    auto at = std::find(search.found.begin(), search.found.end(), ::GetFocus());
    ::SetFocus(at == search.found.end() || at + 1 == search.found.end() ? search.found[0] : *(at + 1));
    return true;
}

bool RouteCommand(WPARAM wParam, LPARAM lParam) {
    HWND control = reinterpret_cast<HWND>(lParam);
    // Only notifications from a control window count, since menu and accelerator commands carry no
    // control handle.
    if (control == nullptr || HIWORD(wParam) != BN_CLICKED) return false;
    void* wrapper = ::GetPropA(control, kWrapperProp);
    if (wrapper == nullptr) return false;
    // A control without our property, or with a kind that matches neither wrapper, is left for the
    // caller to handle.
    auto kind = static_cast<Kind>(reinterpret_cast<LONG_PTR>(::GetPropA(control, kKindPropName)));
    if (kind == Kind::kButton) static_cast<Win32Button*>(wrapper)->Clicked();
    else if (kind == Kind::kCheckBox) static_cast<Win32CheckBox*>(wrapper)->Clicked();
    else return false;
    return true;
}

Win32Button::Win32Button(HWND parent, const std::string& caption, const TwipsRect& rect, UINT dpi, HFONT font)
    : hwnd_(CreateControl(parent, "BUTTON", WS_TABSTOP | BS_PUSHBUTTON, caption, rect, dpi, font)), rect_(rect) {
    // The control holds this wrapper's address until the destructor's Untag, which runs before the
    // window itself is destroyed.
    Tag(hwnd_.get(), this, Kind::kButton);
}
Win32Button::~Win32Button() { Untag(hwnd_.get()); }
void Win32Button::SetCaption(const std::string& caption) { ::SetWindowTextA(hwnd_.get(), caption.c_str()); }
std::string Win32Button::Caption() const { return TextOf(hwnd_.get()); }
void Win32Button::SetEnabled(bool enabled) { ::EnableWindow(hwnd_.get(), enabled ? TRUE : FALSE); }
bool Win32Button::Enabled() const { return ::IsWindowEnabled(hwnd_.get()) != FALSE; }

Win32Label::Win32Label(HWND parent, const std::string& caption, const TwipsRect& rect, UINT dpi, HFONT font)
    : hwnd_(CreateControl(parent, "STATIC", SS_LEFT, caption, rect, dpi, font)), rect_(rect) {}
Win32Label::~Win32Label() = default;
void Win32Label::SetCaption(const std::string& caption) {
    ::SetWindowTextA(hwnd_.get(), caption.c_str());
    ::UpdateWindow(hwnd_.get());  // shown at once, even in the middle of a long operation
}
std::string Win32Label::Caption() const { return TextOf(hwnd_.get()); }

Win32Frame::Win32Frame(HWND parent, const std::string& caption, const TwipsRect& rect, UINT dpi, HFONT font,
                       bool visible)
    : rect_(rect) {
    // The class is registered under the parent's instance. WS_EX_CONTROLPARENT lets dialog
    // navigation tab into the frame's children, and WS_CLIPCHILDREN keeps the frame's painting off
    // them.
    auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(parent, GWLP_HINSTANCE));
    RegisterWindowClass(instance, kFrameClass, FrameProc);
    RECT r = ToPixels(rect, dpi);
    hwnd_.reset(::CreateWindowExA(WS_EX_CONTROLPARENT, kFrameClass, caption.c_str(),
                                  WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0), r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, parent, nullptr, instance, nullptr));
    if (hwnd_ && font != nullptr) ::SendMessageA(hwnd_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}
Win32Frame::~Win32Frame() = default;
void Win32Frame::SetCaption(const std::string& caption) { ::SetWindowTextA(hwnd_.get(), caption.c_str()); }
std::string Win32Frame::Caption() const { return TextOf(hwnd_.get()); }
void Win32Frame::SetVisible(bool visible) { ::ShowWindow(hwnd_.get(), visible ? SW_SHOW : SW_HIDE); }
// Reads the frame's own WS_VISIBLE style, so a frame that is shown reports true even while its
// parent is hidden.
bool Win32Frame::Visible() const { return (::GetWindowLongPtrA(hwnd_.get(), GWL_STYLE) & WS_VISIBLE) != 0; }

Win32CheckBox::Win32CheckBox(HWND parent, const std::string& caption, const TwipsRect& rect, UINT dpi, HFONT font)
    : hwnd_(CreateControl(parent, "BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, caption, rect, dpi, font)), rect_(rect) {
    Tag(hwnd_.get(), this, Kind::kCheckBox);
}
Win32CheckBox::~Win32CheckBox() { Untag(hwnd_.get()); }
void Win32CheckBox::SetCaption(const std::string& caption) { ::SetWindowTextA(hwnd_.get(), caption.c_str()); }
std::string Win32CheckBox::Caption() const { return TextOf(hwnd_.get()); }
// BM_SETCHECK raises no BN_CLICKED, so setting the value from code never calls Click.
void Win32CheckBox::SetValue(bool checked) {
    ::SendMessageA(hwnd_.get(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}
// Only BST_CHECKED reads as true; an indeterminate state reads as unchecked.
bool Win32CheckBox::Value() const { return ::SendMessageA(hwnd_.get(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace vantorel::win32
