/*
 * Keeps every window class and window of the process in one mutex-guarded registry and answers the
 * Win32 window calls from it. Classes sit in a vector searched by instance and by case-insensitive
 * name or atom. Windows sit in a map from handle to record, and the parent link lets destruction
 * reach every descendant. Each checked call runs inside Win32Call; as the tests read back, a
 * thrown Win32Error becomes the call's failure value with its code as the last error. Atoms and
 * handles come from counters that only grow.
 */
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>

#include "platform/win32/Win32Error.h"

using namespace platform::win32;

namespace {

// One registered class. Windows refer to it by `atom`, not by name.
struct WindowClass {
  HINSTANCE instance;
  std::string name;
  ATOM atom;
  UINT style;
  WNDPROC procedure;
};

struct Window {
  ATOM classAtom;
  // Null for a top-level window; otherwise a handle that was a live window when this one was
  // created.
  HWND parent;
  std::string title;
  DWORD style;
  bool visible;
  LONG width;  // the size it was created with; there is no frame to subtract
  LONG height;
};

// Gives the text a fault rule's subject is matched against. A null name or an atom points at no
// text, so either gives an empty subject.
std::string_view Subject(LPCSTR className) {
  return className && !IS_INTRESOURCE(className) ? std::string_view(className) : std::string_view();
}

// Classes and windows of the process. Callers hold `mutex`.
struct Windows {
  std::mutex mutex;
  std::vector<WindowClass> classes;
  std::map<HWND, Window> windows;
  ATOM nextAtom = 0xC000;  // where Windows numbers string atoms
  // Advanced by 2 per window and never reset, so a destroyed window's handle is never issued again
  // and any later use of it fails.
  std::uintptr_t nextWindow = 0x10010;

  // `name` is a class name or an atom made with MAKEINTRESOURCEA.
  std::vector<WindowClass>::iterator FindClass(LPCSTR name, HINSTANCE instance) {
    return std::find_if(classes.begin(), classes.end(), [&](const WindowClass& c) {
      // An equal name under another instance is a different class, and so is an atom registered
      // under another instance.
      if (c.instance != instance) return false;
      if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
      return strcasecmp(c.name.c_str(), name) == 0;
    });
  }

  Window& Find(HWND window) {
    auto it = windows.find(window);
    // Any call on a handle that is not a live window fails here with ERROR_INVALID_WINDOW_HANDLE.
    if (it == windows.end()) throw Win32Error(ERROR_INVALID_WINDOW_HANDLE);
    return it->second;
  }

  void Destroy(HWND window) {
    // The window is erased and its children are collected before recursing, because each recursive
    // call erases map entries and would break a loop still walking the map. A grandchild is found
    // when its own parent's turn comes.
    windows.erase(window);
    std::vector<HWND> children;
    for (const auto& [handle, w] : windows)
      if (w.parent == window) children.push_back(handle);
    for (HWND child : children) Destroy(child);
  }
};

Windows& State() {
  static Windows state;
  return state;
}

// Stand-ins for the system's cursors and stock brushes: distinct addresses.
constexpr WORD kSystemCursors[] = {32512, 32513, 32514, 32515, 32649};
// One byte per system cursor, in the order of kSystemCursors; the byte's address is the cursor
// handle.
char cursorObjects[std::size(kSystemCursors)];
char stockBrushes[NULL_BRUSH + 1];

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  return Win32Call(ATOM{0}, [&] {
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpszClassName ||
        IS_INTRESOURCE(windowClass->lpszClassName))
      throw Win32Error(ERROR_INVALID_PARAMETER);
    // Runs after the argument checks, so the subject is always a real class name. A failing rule
    // registers no class and uses up no atom.
    ThrowIfInjected("RegisterClassExA", windowClass->lpszClassName);
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.FindClass(windowClass->lpszClassName, windowClass->hInstance) != state.classes.end())
      throw Win32Error(ERROR_CLASS_ALREADY_EXISTS);
    // Atoms are never reused, so the same name under two instances gets two atoms, which keeps
    // UnregisterClassA's in-use check to one class.
    ATOM atom = state.nextAtom++;
    state.classes.push_back(WindowClass{windowClass->hInstance, windowClass->lpszClassName, atom, windowClass->style,
                                        windowClass->lpfnWndProc});
    return atom;
  });
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  return Win32Call(FALSE, [&] {
    if (!className) throw Win32Error(ERROR_CLASS_DOES_NOT_EXIST);
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto it = state.FindClass(className, instance);
    if (it == state.classes.end()) throw Win32Error(ERROR_CLASS_DOES_NOT_EXIST);
    // Windows hold the atom, so only windows of this exact class count, not those of a same-named
    // class under another instance.
    bool inUse = std::any_of(state.windows.begin(), state.windows.end(),
                             [&](const auto& entry) { return entry.second.classAtom == it->atom; });
    if (inUse) throw Win32Error(ERROR_CLASS_HAS_WINDOWS);
    state.classes.erase(it);
    return TRUE;
  });
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int, int, int width, int height,
                     HWND parent, HMENU,
                     HINSTANCE instance, LPVOID) {
  return Win32Call(HWND{}, [&] {
    // Checked before the null check, so a rule can fail a call whatever its class argument.
    ThrowIfInjected("CreateWindowExA", Subject(className));
    if (!className) throw Win32Error(ERROR_CANNOT_FIND_WND_CLASS);
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto cls = state.FindClass(className, instance);
    if (cls == state.classes.end()) throw Win32Error(ERROR_CANNOT_FIND_WND_CLASS);
    // Called only for its throw, so an unknown parent fails the call before a handle is used up.
    if (parent) state.Find(parent);
    auto handle = reinterpret_cast<HWND>(state.nextWindow);
    state.nextWindow += 2;
    state.windows.emplace(handle, Window{cls->atom, parent, windowName ? windowName : "", style,
                                         (style & WS_VISIBLE) != 0, std::max(width, 0), std::max(height, 0)});
    return handle;
  });
}

BOOL DestroyWindow(HWND window) {
  return Win32Call(FALSE, [&] {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.Find(window);
    state.Destroy(window);
    return TRUE;
  });
}

BOOL IsWindow(HWND window) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // Answers from the map alone: FALSE for any handle that is not a live window.
  return state.windows.contains(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  auto it = state.windows.find(window);
  return it != state.windows.end() && it->second.visible ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
  return Win32Call(FALSE, [&] {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto& w = state.Find(window);
    bool was = w.visible;
    w.visible = command != SW_HIDE;
    // Returns the previous state, not success: hiding a visible window returns TRUE, and any
    // command but SW_HIDE shows.
    return was ? TRUE : FALSE;
  });
}

BOOL UpdateWindow(HWND window) {
  return Win32Call(FALSE, [&] {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.Find(window);
    return TRUE;
  });
}

BOOL GetClientRect(HWND window, RECT* rect) {
  return Win32Call(FALSE, [&] {
    if (!rect) throw Win32Error(ERROR_INVALID_PARAMETER);
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto& w = state.Find(window);
    *rect = RECT{0, 0, w.width, w.height};
    return TRUE;
  });
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  return Win32Call(HCURSOR{}, [&] {
    auto id = reinterpret_cast<std::uintptr_t>(name);
    auto it = std::find(std::begin(kSystemCursors), std::end(kSystemCursors), id);
    // A non-null instance, a name that is not an atom, or an id missing from the table fails.
    // IDC_WAIT, 32514, is third in the table and gets the third byte.
    if (instance || !IS_INTRESOURCE(name) || it == std::end(kSystemCursors))
      throw Win32Error(ERROR_RESOURCE_NAME_NOT_FOUND);
    return reinterpret_cast<HCURSOR>(&cursorObjects[it - std::begin(kSystemCursors)]);
  });
}

HGDIOBJ GetStockObject(int object) {
  // Each index from 0 to NULL_BRUSH has its own byte, so the brushes compare distinct; 99 gives
  // null.
  if (object < 0 || object > NULL_BRUSH) return nullptr;
  return &stockBrushes[object];
}
