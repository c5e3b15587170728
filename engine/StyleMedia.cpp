#include "engine/StyleMedia.h"

#include <cstring>
#include <string>

#include "platform/atl/atl.h"
#include "platform/des/des.h"
#include "platform/win32/files.h"
#include "timeline/StringUtil.h"

namespace {

// The detector is asked for in-process, as a handler or as a local server.
constexpr DWORD kDetectorContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// A video stream's major type begins with the bytes "vids".
bool IsVideoType(const GUID& majorType) { return std::memcmp(&majorType, "vids", 4) == 0; }

}  // namespace

bool IsExistingFile(std::u16string_view path) {
  const std::string narrow = StringUtil().ToNarrow(std::u16string(path));
  const DWORD attributes = GetFileAttributesA(narrow.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // What the system cannot open as a file (a named pipe, a device) is missing;
  // a file that is only kept from this process (rights, sharing) is there.
  HANDLE file = CreateFileA(narrow.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return true;
  }
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool IsExistingFolder(std::u16string_view path) {
  const DWORD attributes = GetFileAttributesA(StringUtil().ToNarrow(std::u16string(path)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

double VideoStreamLength(std::u16string_view path) {
  CComPtr<IMediaDet> detector;
  if (FAILED(CoCreateInstance(CLSID_MediaDet, nullptr, kDetectorContext, IID_IMediaDet,
                              reinterpret_cast<void**>(&detector))) ||
      !detector)
    return -1;
  CComBSTR name(path);
  LONG streams = 0;
  if (FAILED(detector->put_Filename(name)) || FAILED(detector->get_OutputStreams(&streams))) return -1;
  for (LONG i = 0; i < streams; ++i) {
    GUID majorType{};
    if (FAILED(detector->put_CurrentStream(i)) || FAILED(detector->get_StreamType(&majorType))) return -1;
    if (!IsVideoType(majorType)) continue;
    double seconds = 0;
    return SUCCEEDED(detector->get_StreamLength(&seconds)) ? seconds : -1;
  }
  return -1;
}
