/*
 * Implements FindFirstFileA, FindNextFileA and FindClose over a POSIX directory listing. Search
 * turns the Windows pattern into a native path and splits it into a folder and a last part. It
 * then case-folds that part and every entry name, keeps the entries Matches accepts, sorts them
 * with ListedBefore and converts each into a WIN32_FIND_DATAA through QueryFileInfo and
 * ToFindData. The whole result list is built before FindFirstFileA puts a FindSearch in the handle
 * table, so later calls only step through a fixed vector and never read the folder again.
 */
#include "platform/win32/find.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <vector>

#include "platform/win32/FileInfo.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"

using namespace platform::win32;

namespace {

// Case folding for name matching: ASCII, Latin-1, Greek and Cyrillic letters.
char16_t FoldCase(char16_t c) {
  // Each branch moves a lowercase run to its uppercase by a fixed offset, e.g. u'q' (0x71) becomes
  // 0x51; the single points 0xF7 and 0x3C2 inside these runs are left unchanged.
  if (c >= u'a' && c <= u'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  // This run lies 0x50 above its uppercase, unlike the run just above it at 0x20.
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// Both the pattern and every entry name go through this, so matching compares UTF-16 uppercase
// forms; converting before folding lets a multi-byte UTF-8 letter fold as one unit.
std::u16string Folded(std::string_view utf8) {
  auto text = platform::Utf8ToWide(utf8);
  std::transform(text.begin(), text.end(), text.begin(), FoldCase);
  return text;
}

// Wildcard match of folded texts, backtracking to the last '*'.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
  // A trailing "." or ".*" also matches the end of a name without a dot, so
  // "*.*" matches every name and "*." the names without an extension.
  if (name.find(u'.') == std::u16string_view::npos) {
    // Example: folded pattern "README." against name "README" gives suffix 1, and the recursive
    // call matches "README" against "README", so the result is true.
    auto suffix = pattern.ends_with(u".*") ? 2 : pattern.ends_with(u'.') ? 1 : 0;
    if (suffix && Matches(pattern.substr(0, pattern.size() - suffix), name)) return true;
  }
  // starP and starN remember the last '*' and where in the name it began; on a mismatch that star
  // takes one more character and matching restarts just after it, e.g. "*.TXT" against "A.TXT"
  // first fails at 'A', then resumes with the star covering "A".
  std::size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// "." and ".." first, then by folded name.
bool ListedBefore(const std::pair<std::u16string, std::string>& a, const std::pair<std::u16string, std::string>& b) {
  bool dotA = IsDotEntry(a.second), dotB = IsDotEntry(b.second);
  if (dotA != dotB) return dotA;
  // Names equal after folding fall back to their on-disk bytes, so the order never depends on the
  // order readdir returns.
  return a.first != b.first ? a.first < b.first : a.second < b.second;
}

WIN32_FIND_DATAA ToFindData(const FileInfo& info, const std::string& name) {
  WIN32_FIND_DATAA data{};
  data.dwFileAttributes = info.attributes;
  data.ftCreationTime = info.created;
  data.ftLastAccessTime = info.accessed;
  data.ftLastWriteTime = info.written;
  data.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(info.size);
  auto ansi = platform::AnsiPath(name);
  // data starts zeroed and at most sizeof - 1 bytes are copied, so cFileName stays zero-terminated
  // and a longer name is cut off; cAlternateFileName stays empty.
  auto n = std::min(ansi.size(), sizeof data.cFileName - 1);
  std::memcpy(data.cFileName, ansi.data(), n);
  return data;
}

class FindSearch : public KernelObject {
 public:
  // Holds a search's results, all taken when it is created; next_ indexes the next one to hand
  // out.
  explicit FindSearch(std::vector<WIN32_FIND_DATAA> results) : results_(std::move(results)) {}
  // Makes CloseHandle reject a search, so only FindClose removes it.
  bool closedByCloseHandle() const override { return false; }
  bool Next(WIN32_FIND_DATAA& data) {
    // Once the results are used up, each further call returns false and leaves data untouched.
    if (next_ >= results_.size()) return false;
    data = results_[next_++];
    return true;
  }

 private:
  std::vector<WIN32_FIND_DATAA> results_;
  std::size_t next_ = 0;
};

class DirCloser {
 public:
  // Closes the stream on every exit from Search, throws included; copying is deleted so closedir
  // runs once.
  explicit DirCloser(DIR* dir) : dir_(dir) {}
  ~DirCloser() { closedir(dir_); }
  DirCloser(const DirCloser&) = delete;
  DirCloser& operator=(const DirCloser&) = delete;

 private:
  DIR* dir_;
};

std::vector<WIN32_FIND_DATAA> Search(std::string_view windowsPattern) {
  // Split on the native form: a double-byte character may hold the byte of '\'.
  auto native = platform::NativePath(windowsPattern);
  auto slash = native.rfind('/');
  std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
  auto pattern = Folded(slash == std::string::npos ? native : native.substr(slash + 1));
  // A path ending in a separator leaves nothing to match.
  if (pattern.empty()) throw Win32Error(ERROR_FILE_NOT_FOUND);

  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    if (errno == ENOENT || errno == ENOTDIR) throw Win32Error(ERROR_PATH_NOT_FOUND);
    ThrowErrno(folder);
  }
  DirCloser closer(dir);
  std::vector<std::pair<std::u16string, std::string>> names;  // folded, as on disk
  while (dirent* entry = readdir(dir)) {
    auto folded = Folded(entry->d_name);
    if (Matches(pattern, folded)) names.emplace_back(std::move(folded), entry->d_name);
  }
  std::sort(names.begin(), names.end(), ListedBefore);

  std::vector<WIN32_FIND_DATAA> results;
  for (const auto& [folded, name] : names) {
    // An entry deleted since the listing is left out.
    if (auto info = QueryFileInfo(dirfd(dir), name.c_str())) results.push_back(ToFindData(*info, name));
  }
  // A vector that is returned therefore always holds at least one result.
  if (results.empty()) throw Win32Error(ERROR_FILE_NOT_FOUND);
  return results;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  return Win32Call(INVALID_HANDLE_VALUE, [&] {
    if (!pattern || !data) throw Win32Error(ERROR_INVALID_PARAMETER);
    ThrowIfInjected("FindFirstFileA", pattern);
    // Search runs before AddHandle, so a failed search leaves no handle behind, and since its
    // results are never empty, Next always fills data here.
    auto search = std::make_shared<FindSearch>(Search(pattern));
    search->Next(*data);
    return AddHandle(std::move(search));
  });
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
  return Win32Call(FALSE, [&] {
    // The handle is checked before data, so an unknown, closed or non-search handle reports
    // ERROR_INVALID_HANDLE even when data is null.
    auto search = FindHandleOf<FindSearch>(handle);
    if (!data) throw Win32Error(ERROR_INVALID_PARAMETER);
    // A used-up search stays in the table until FindClose.
    if (!search->Next(*data)) throw Win32Error(ERROR_NO_MORE_FILES);
    return TRUE;
  });
}

BOOL FindClose(HANDLE handle) {
  return Win32Call(FALSE, [&] {
    // The type check keeps FindClose from removing an open file's handle; RemoveHandle can still
    // fail if another thread took the handle out in between.
    FindHandleOf<FindSearch>(handle);
    if (!RemoveHandle(handle)) throw Win32Error(ERROR_INVALID_HANDLE);
    return TRUE;
  });
}
