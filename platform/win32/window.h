#pragma once
// Window classes and windows as handles with no screen. Nothing is drawn and no
// message is sent: a window procedure is stored, never called. Class names
// compare without regard to case and belong to the instance handle they were
// registered with (NULL standing for the program itself). Fault rules named
// RegisterClassExA and CreateWindowExA (subject: the class name) fail those
// calls.
//
// MessageBoxA writes "caption: text" to standard error and returns at once with
// the box's default button; tests read what it was asked to show with
// platform::TakeMessageBoxes.
#include <string>
#include <vector>

#include "platform/base/hresult.h"
#include "platform/win32/error.h"

using WNDPROC = LRESULT(CALLBACK*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;

inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_HAND MAKEINTRESOURCEA(32649)

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

extern "C" {
// cbSize must be sizeof(WNDCLASSEXA) and a class name given
// (ERROR_INVALID_PARAMETER); a name already registered for the instance fails
// with ERROR_CLASS_ALREADY_EXISTS. Returns the class's atom.
ZORAL_API ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
// ERROR_CLASS_DOES_NOT_EXIST for an unknown class, ERROR_CLASS_HAS_WINDOWS while
// windows of the class remain.
ZORAL_API BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// `className` is a name or an atom (MAKEINTRESOURCEA). An unknown class fails
// with ERROR_CANNOT_FIND_WND_CLASS, a parent that is no window with
// ERROR_INVALID_WINDOW_HANDLE.
ZORAL_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                               int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Destroys the window and its child windows.
ZORAL_API BOOL DestroyWindow(HWND window);
ZORAL_API BOOL IsWindow(HWND window);
ZORAL_API BOOL IsWindowVisible(HWND window);
// Returns whether the window was visible before.
ZORAL_API BOOL ShowWindow(HWND window, int command);
// The client area is the size the window was created with (negative sizes
// count as 0): a window here has no frame and is never resized.
ZORAL_API BOOL GetClientRect(HWND window, RECT* rect);
// There is nothing to paint: TRUE for a window.
ZORAL_API BOOL UpdateWindow(HWND window);
ZORAL_API LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The system cursors (instance NULL and an IDC_ id above); anything else is
// NULL with ERROR_RESOURCE_NAME_NOT_FOUND.
ZORAL_API HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// The stock brushes; other stock objects are NULL.
ZORAL_API HGDIOBJ GetStockObject(int object);

ZORAL_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
}

namespace platform {

struct MessageBoxCall {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};

// The message boxes shown since the last call, oldest first; clears the list.
ZORAL_API std::vector<MessageBoxCall> TakeMessageBoxes();

}  // namespace platform
