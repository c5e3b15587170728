/*
 * Backs each TempFile with a file that GetTempFileNameA names in the temporary folder, removing
 * leftovers of the same name form before each new name is made. Create, the destructor and
 * KeepForReading keep one order: the object deletes its named file only after closing its own
 * handle, since neither handle opened here shares deletion.
 */
#include "timeline/TempFile.h"

#include <cctype>
#include <string_view>

#include "platform/win32/find.h"
#include "platform/win32/temp.h"
#include "timeline/StringUtil.h"

namespace utils {
namespace {

constexpr char kPrefix[] = "zor";

// The temporary folder with its trailing separator; empty on failure.
std::string TempFolder() {
  char folder[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, folder);
  // GetTempPathA returns 0 on failure and the size it would need when MAX_PATH is too small, so
  // both leave the folder unknown.
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(folder, length);
}

// "zor", one or more hexadecimal digits, ".tmp": the names GetTempFileNameA
// gives this library's files (compared without regard to case, as the search
// matched them).
bool IsOwnTempName(std::string_view name) {
  constexpr std::string_view kExtension = ".tmp";
  constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
  // At least one character must lie between prefix and extension; the prefix itself is not
  // checked, since the search pattern already matched it.
  if (name.size() <= kPrefixLength + kExtension.size()) return false;
  const std::string_view digits = name.substr(kPrefixLength, name.size() - kPrefixLength - kExtension.size());
  for (char c : digits)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  const std::string_view extension = name.substr(name.size() - kExtension.size());
  for (std::size_t i = 0; i < kExtension.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(extension[i])) != kExtension[i]) return false;
  return true;
}

}  // namespace

TempFile::~TempFile() {
  Close();
  if (!name_.empty()) DeleteFileA(name_.c_str());
}

bool TempFile::Create(std::int64_t size) {
  // A second Create starts a new file; the first one goes.
  Close();
  // Closed first, because deleting a file while this object's handle, which does not share
  // deletion, is still open would fail.
  if (!name_.empty()) DeleteFileA(name_.c_str());
  name_.clear();

  // The purge runs before the new name exists, so it cannot take the file this call is about to
  // create.
  PurgeTempFiles();
  const std::string folder = TempFolder();
  if (folder.empty()) return false;
  char name[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), kPrefix, 0, name) == 0) return false;
  // The name is kept before the open, so after a failed open the destructor still deletes the file
  // GetTempFileNameA created.
  name_ = name;

  HANDLE handle = CreateFileA(name_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  handle_ = handle;
  if (size == 0) return true;

  Seek(size, FILE_BEGIN);
  if (!SetEndOfFile(handle_)) return false;
  Seek(0, FILE_BEGIN);
  return true;
}

std::u16string TempFile::Name() const {
  std::u16string wide;
  NarrowToWide(wide, name_);
  return wide;
}

bool TempFile::Write(const void* buffer, DWORD& count) {
  DWORD written = 0;
  const bool ok = WriteFile(handle_, buffer, count, &written, nullptr);
  count = written;
  return ok;
}

bool TempFile::Read(void* buffer, DWORD& count) {
  DWORD read = 0;
  const bool ok = ReadFile(handle_, buffer, count, &read, nullptr);
  count = read;
  return ok;
}

std::int64_t TempFile::Seek(std::int64_t distance, DWORD method) {
  // The 64-bit distance travels as two halves: 0x100000010 passes high 1 and low 0x10, and the
  // result is rebuilt the same way from the returned halves.
  LONG high = static_cast<LONG>(distance >> 32);
  const DWORD low = SetFilePointer(handle_, static_cast<LONG>(distance & 0xFFFFFFFF), &high, method);
  // A real position whose low half is all ones returns this same value, so the error code decides
  // whether the call failed.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return -1;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) | low);
}

bool TempFile::Flush() { return FlushFileBuffers(handle_); }

void TempFile::Close() {
  if (!handle_) return;
  CloseHandle(handle_);
  handle_ = nullptr;
}

bool TempFile::KeepForReading() {
  if (name_.empty()) return false;
  // The reader opens before Close: closing first would leave a moment with no handle, in which a
  // purge could delete the file.
  HANDLE reader = CreateFileA(name_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (reader == INVALID_HANDLE_VALUE) return false;
  Close();
  handle_ = reader;
  return true;
}

std::uint64_t FreeTempSpace() {
  const std::string folder = TempFolder();
  if (folder.empty()) return 0;
  ULARGE_INTEGER free{};
  if (!GetDiskFreeSpaceExA(folder.c_str(), &free, nullptr, nullptr)) return 0;
  return free.QuadPart;
}

void PurgeTempFiles() {
  const std::string folder = TempFolder();
  if (folder.empty()) return;
  WIN32_FIND_DATAA found;
  // The pattern limits the search to names starting with the prefix; the loop is do-while because
  // FindFirstFileA already returned the first match.
  HANDLE search = FindFirstFileA((folder + kPrefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // Files held open (by this or another process) refuse and stay.
    if (IsOwnTempName(found.cFileName)) DeleteFileA((folder + found.cFileName).c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

}  // namespace utils
