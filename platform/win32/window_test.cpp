/*
 * Exercises the windowing layer through its public calls: a class's life from registration to
 * unregistration, per-instance class names and naming by atom, structure checks, cascading
 * destruction, client sizes, injected faults, cursor and brush handles, and message boxes. The
 * registry lives for the whole process, so each test registers its own class name and unregisters
 * it again. A class left behind would make a later registration of the same name fail.
 */
#include "platform/win32/window.h"

#include <functional>
#include <gtest/gtest.h>

#include "platform/base/fault.h"

namespace {

// A class filled in as the system fills its hidden-window classes.
WNDCLASSEXA HiddenWindowClass(LPCSTR name, HINSTANCE instance = nullptr) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(WNDCLASSEXA);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  // Real handles go in, so building the class also needs LoadCursorA and GetStockObject to
  // succeed.
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = name;
  return wc;
}

HWND CreateHidden(LPCSTR className, HWND parent = nullptr) {
  // The style has no WS_VISIBLE, so every window made here starts hidden. GetClientRect reports
  // 700 by 500.
  return CreateWindowExA(0, className, "Sample", 0, 0, 0, 700, 500, parent, nullptr, nullptr, nullptr);
}

TEST(Windows, LiveFromCreationToDestruction) {
  auto wc = HiddenWindowClass("LifeWindow");
  ASSERT_NE(wc.hCursor, nullptr);
  ASSERT_NE(wc.hbrBackground, nullptr);
  ATOM atom = RegisterClassExA(&wc);
  ASSERT_NE(atom, 0);

  HWND window = CreateHidden("lifewindow");  // class names ignore case
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(UpdateWindow(window));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(ShowWindow(window, SW_SHOW));  // was hidden
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(ShowWindow(window, SW_HIDE));  // was shown

  // A class cannot be removed while a window of it lives.
  EXPECT_FALSE(UnregisterClassA("LifeWindow", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));

  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  const std::function<BOOL()> staleUses[] = {[&] { return DestroyWindow(window); },
                                             [&] { return UpdateWindow(window); },
                                             [&] { return ShowWindow(window, SW_SHOW); }};
  for (const auto& use : staleUses) {
    // Cleared first so each check sees the error of its own call, not one left by the one before.
    SetLastError(0);
    EXPECT_FALSE(use());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  }
  EXPECT_TRUE(UnregisterClassA("LifeWindow", nullptr));
  // A second unregistration finds no class.
  EXPECT_FALSE(UnregisterClassA("LifeWindow", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  EXPECT_EQ(CreateHidden("LifeWindow"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST(Windows, ClassNamesAreUniquePerInstance) {
  auto wc = HiddenWindowClass("TestWindow");
  ATOM atom = RegisterClassExA(&wc);
  ASSERT_NE(atom, 0);
  auto upper = HiddenWindowClass("TESTWINDOW");
  // Refused because the name differs only in case from one already under the null instance.
  EXPECT_EQ(RegisterClassExA(&upper), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  // With another instance value, the same name registers as a separate class with its own atom.
  auto otherInstance = HiddenWindowClass("TestWindow", reinterpret_cast<HINSTANCE>(0x400000));
  ATOM other = RegisterClassExA(&otherInstance);
  EXPECT_NE(other, 0);
  EXPECT_NE(other, atom);

  // A class can be named by its atom.
  HWND window = CreateWindowExA(0, MAKEINTRESOURCEA(atom), "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  DestroyWindow(window);
  // The class is unregistered by name under each instance. The window named by atom went first,
  // since a class with windows cannot be removed.
  EXPECT_TRUE(UnregisterClassA("TestWindow", nullptr));
  EXPECT_TRUE(UnregisterClassA("TestWindow", otherInstance.hInstance));
}

TEST(Windows, RegistrationChecksTheStructure) {
  auto wc = HiddenWindowClass("Sized");
  wc.cbSize = 48;  // the 32-bit size: not this structure's
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null class name is refused, as an atom given as the name would be.
  auto unnamed = HiddenWindowClass(nullptr);
  EXPECT_EQ(RegisterClassExA(&unnamed), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Windows, DestroyingAParentDestroysItsChildren) {
  auto wc = HiddenWindowClass("Family");
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND parent = CreateHidden("Family");
  // Each window's parent is the previous one, making three generations.
  HWND child = CreateHidden("Family", parent);
  HWND grandchild = CreateHidden("Family", child);
  ASSERT_NE(grandchild, nullptr);
  // 0x1234 lies below the first handle ever issued, so this parent is no window and the call
  // fails.
  EXPECT_EQ(CreateHidden("Family", reinterpret_cast<HWND>(0x1234)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_TRUE(DestroyWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grandchild));
  EXPECT_TRUE(UnregisterClassA("Family", nullptr));
}

TEST(Windows, KeepTheSizeTheyWereCreatedWith) {
  auto wc = HiddenWindowClass("SizedClient");
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND window = CreateHidden("SizedClient");
  // The width of -3 counts as 0, and the position 5, 7 plays no part.
  HWND odd = CreateWindowExA(0, "SizedClient", "", 0, 5, 7, -3, 100, nullptr, nullptr, nullptr, nullptr);
  // Filled with 1s so the checks show every field was overwritten.
  RECT rect{1, 1, 1, 1};
  ASSERT_TRUE(GetClientRect(window, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 700);
  EXPECT_EQ(rect.bottom, 500);
  ASSERT_TRUE(GetClientRect(odd, &rect));
  EXPECT_EQ(rect.right, 0);
  EXPECT_EQ(rect.bottom, 100);
  EXPECT_FALSE(GetClientRect(window, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DestroyWindow(window);
  DestroyWindow(odd);
  // A destroyed window's handle fails like any unknown one.
  EXPECT_FALSE(GetClientRect(window, &rect));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  UnregisterClassA("SizedClient", nullptr);
}

TEST(Windows, InjectedFaultsFailRegistrationAndCreation) {
  platform::fault::Scope faults;
  auto wc = HiddenWindowClass("zoral_D3DWINDOW_FX");
  // The rule's subject matches the class name, and it fails only the next call: the retry just
  // after registers.
  platform::fault::FailNext("RegisterClassExA", ERROR_NOT_ENOUGH_MEMORY, "zoral_D3DWINDOW_FX");
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  ASSERT_NE(RegisterClassExA(&wc), 0);
  // No subject is given, yet the rule fails the next creation.
  platform::fault::FailNext("CreateWindowExA", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(CreateHidden("zoral_D3DWINDOW_FX"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  HWND window = CreateHidden("zoral_D3DWINDOW_FX");
  EXPECT_NE(window, nullptr);
  DestroyWindow(window);
  UnregisterClassA("zoral_D3DWINDOW_FX", nullptr);
}

TEST(Windows, SystemCursorsAndStockBrushesAreDistinctHandles) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  EXPECT_NE(arrow, nullptr);
  // The same id yields the same handle on every call.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
  EXPECT_NE(LoadCursorA(nullptr, IDC_WAIT), arrow);
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // A cursor id is a system cursor only under the null instance.
  EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(0x400000), IDC_ARROW), nullptr);

  EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
  EXPECT_NE(GetStockObject(BLACK_BRUSH), GetStockObject(WHITE_BRUSH));
  // 99 lies outside WHITE_BRUSH to NULL_BRUSH, so there is no stock object.
  EXPECT_EQ(GetStockObject(99), nullptr);
  EXPECT_EQ(DefWindowProcA(nullptr, 0x0001, 0, 0), 0);
}

TEST(MessageBox, WritesToStandardErrorAndIsRecorded) {
  // Empties the list of boxes shown earlier, so exactly one is expected below.
  platform::TakeMessageBoxes();
  ::testing::internal::CaptureStderr();
  int answer = MessageBoxA(nullptr, "No Shader Support found, quitting application!", "Transition Error Message",
                           MB_OK);
  std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(written, "Transition Error Message: No Shader Support found, quitting application!\n");

  auto shown = platform::TakeMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].owner, nullptr);
  EXPECT_EQ(shown[0].caption, "Transition Error Message");
  EXPECT_EQ(shown[0].text, "No Shader Support found, quitting application!");
  EXPECT_EQ(shown[0].type, MB_OK);
  EXPECT_TRUE(platform::TakeMessageBoxes().empty());
}

TEST(MessageBox, AnswersWithTheDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  };
  ::testing::internal::CaptureStderr();
  // With no MB_DEFBUTTON flag the first button answers; MB_DEFBUTTON2 and MB_DEFBUTTON3 pick the
  // second and third. So MB_OKCANCEL | MB_DEFBUTTON2 gives IDCANCEL, and an icon flag leaves the
  // answer unchanged.
  for (auto c : {Case{MB_OK | MB_ICONERROR, IDOK}, Case{MB_OKCANCEL, IDOK}, Case{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                 Case{MB_YESNO, IDYES}, Case{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                 Case{MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY}, Case{MB_RETRYCANCEL, IDRETRY}}) {
    EXPECT_EQ(MessageBoxA(nullptr, "text", nullptr, c.type), c.answer) << c.type;
  }
  // Every box here has a null caption, which is written as "Error".
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error: text"), std::string::npos);
  // One record per box: the seven of the loop.
  EXPECT_EQ(platform::TakeMessageBoxes().size(), 7u);
}

}  // namespace
