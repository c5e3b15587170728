/*
 * Holds the process-wide test control state for the Direct3D layer. Adapter settings and the call
 * log sit behind one mutex in a function-local static; the logging switch, the live-object count
 * and the render path are atomics read without that lock. The render path starts from the
 * environment on first use, and ControlScope puts every setting back when it ends.
 */
#include "platform/d3d9/D3DControl.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/d3d9/Call.h"

namespace platform::d3d9 {
namespace {

struct Control {
  std::mutex mutex;
  AdapterSettings adapter;
  std::vector<std::string> log;
};

Control& State() {
  static Control control;
  return control;
}

std::atomic<bool> logging{false};
std::atomic<long> liveObjects{0};

// Reads the variable on each call, and only the exact text "reference" picks Reference, so a
// ControlScope that ends restores whatever the environment says at that moment.
RenderPath DefaultPath() {
  const char* env = std::getenv("ZORAL_D3D_RENDER_PATH");
  return env && std::strcmp(env, "reference") == 0 ? RenderPath::Reference : RenderPath::Fast;
}

std::atomic<RenderPath>& Path() {
  static std::atomic<RenderPath> path{DefaultPath()};
  return path;
}

}  // namespace

AdapterSettings Adapter() {
  std::lock_guard lock(State().mutex);
  return State().adapter;
}

void SetAdapter(const AdapterSettings& settings) {
  std::lock_guard lock(State().mutex);
  State().adapter = settings;
}

void ResetAdapter() { SetAdapter(AdapterSettings{}); }

RenderPath CurrentRenderPath() { return Path().load(); }
void SetRenderPath(RenderPath path) { Path().store(path); }

void StartCallLog() { logging = true; }
void StopCallLog() { logging = false; }

std::vector<std::string> TakeCallLog() {
  std::lock_guard lock(State().mutex);
  return std::exchange(State().log, {});
}

bool CallLogOn() { return logging.load(std::memory_order_relaxed); }

// Appends whether or not logging is on; Call checks CallLogOn before it builds the entry.
void LogCall(std::string entry) {
  std::lock_guard lock(State().mutex);
  State().log.push_back(std::move(entry));
}

long LiveObjectCount() { return liveObjects.load(); }

Tracked::Tracked() { ++liveObjects; }
Tracked::~Tracked() { --liveObjects; }

ControlScope::~ControlScope() {
  ResetAdapter();
  SetRenderPath(DefaultPath());
  StopCallLog();
  TakeCallLog();
}

}  // namespace platform::d3d9
