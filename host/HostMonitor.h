#pragma once
// What a test sees of the test host and how it steers it: the calls the host
// received (in order, while recording), the objects it made and handed out with
// the references given and released per object, and requests to hand out an
// object of the wrong kind. Failures with a chosen HRESULT go through the
// platform's fault table (platform/base/fault.h) under the call's name, e.g.
// "IZRMediaData::GetMusicDPHandle"; see MediaDescription.md.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct CallRecord {
  std::string object;  // "IVideoData#1"
  std::string call;    // "IVideoData::SelectItem"
  std::string args;    // "3"; empty for calls without arguments
};

struct KindCount {
  int created = 0;
  int handedOut = 0;  // references given to callers
  int released = 0;   // references callers gave back

  friend bool operator==(const KindCount&, const KindCount&) = default;
};

class HostMonitor {
 public:
  // ---- for tests
  void StartRecording();
  void StopRecording();
  std::vector<CallRecord> Calls() const;
  std::vector<std::string> CallNames() const;
  void ClearCalls();

  // Counts per object kind ("IVideoData", "IZRMediaSource", ...).
  std::map<std::string, KindCount> Counts() const;
  // Every object whose references were not given back exactly: leaks, releases
  // beyond the references handed out, calls after the last release. Empty when all
  // is well.
  std::vector<std::string> Problems() const;

  // The next `count` calls named `call` (e.g. "IZRMediaData::GetVideoDPHandle")
  // hand out a data processor of another kind than the one asked for.
  void HandOutWrongKind(std::string_view call, int count = 1);

  // ---- for the host's objects
  // A new object of `kind`; `pinned` objects are kept by the host for the test's
  // use (the application info), so calls on them are never late.
  int Register(std::string_view kind, bool pinned = false);
  void Handed(int object);
  void Released(int object);  // returns nothing: a release too many is recorded
  int References(int object) const;
  std::string Name(int object) const;
  void Record(int object, std::string_view call, std::string args = {});
  // Like Record, for calls kept out of the ordered record (those of other threads).
  void Touch(int object, std::string_view call);
  bool TakeWrongKind(std::string_view call);

 private:
  struct Entry {
    std::string kind;
    std::string name;
    bool pinned = false;
    int handedOut = 0;
    int released = 0;
    int lateCalls = 0;
    std::string firstLateCall;
  };

  static void CheckLate(Entry& e, std::string_view call);

  mutable std::mutex mutex_;
  std::vector<Entry> objects_;
  std::map<std::string, int, std::less<>> serials_;
  bool recording_ = false;
  std::vector<CallRecord> calls_;
  std::map<std::string, int, std::less<>> wrongKind_;
};

}  // namespace host
