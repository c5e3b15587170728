#pragma once
// A scratch file in the user's temporary folder that exists exactly as long as
// its object, and the free space there.
//
// Every Create first deletes the leftovers of earlier runs: the files named by
// the library's own temporary-file form ("zor", hexadecimal digits, ".tmp") in
// the temporary folder. A file that any TempFile (in this or another process)
// holds open stays, because it is open without delete sharing; names of other
// forms that merely start with "zor" are other programs' data and stay too.
//
// Nothing here throws; every operation reports through its result. Paths are
// narrow, in the ANSI code page, at most MAX_PATH characters.
#include <cstdint>
#include <string>

#include "platform/win32/files.h"

namespace utils {

class TempFile {
 public:
  TempFile() = default;
  // Closes the file and deletes it.
  virtual ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Deletes the object's earlier file, if any, and the leftovers; names a new
  // file in the temporary folder (creating it empty) and opens it for reading
  // and writing, shared for reading only. A `size` above 0 reserves that many
  // bytes on disk and leaves the position at 0. False on any failure; a file
  // already named is still deleted by the destructor.
  bool Create(std::int64_t size);
  // The path, widened byte by byte; empty until Create named a file.
  std::u16string Name() const;
  // `count` bytes from `buffer` at the position. True when the system call
  // succeeds; `count` then holds the bytes actually moved, which a read at the
  // end of the file makes fewer (or 0) without failing.
  bool Write(const void* buffer, DWORD& count);
  bool Read(void* buffer, DWORD& count);
  // Moves `distance` bytes from the start (FILE_BEGIN), the position
  // (FILE_CURRENT) or the end (FILE_END); the new position, or -1.
  std::int64_t Seek(std::int64_t distance, DWORD method);
  bool Flush();
  // Closes the handle, if any; the file stays until the object goes.
  void Close();
  // Trades the handle for one that only reads and shares reading and writing
  // but not deletion, opened before the other closes: others may open the
  // file to read or write it, while no purge deletes it. False, changing
  // nothing, when the file cannot be opened so.
  bool KeepForReading();

 private:
  HANDLE handle_ = nullptr;
  std::string name_;
};

// Bytes free for the caller (quotas included) on the temporary folder's
// volume; 0 when that cannot be found out, so that a caller refuses the work.
std::uint64_t FreeTempSpace();
// Deletes every leftover temporary file of the library that nothing holds open.
void PurgeTempFiles();

}  // namespace utils
