/*
 * Keeps a progress value, its total and a pending cancel request behind one critical section,
 * which each public method holds through a scoped Lock. An update stores its value before testing
 * for a cancel, so a cancelled checkpoint still records its progress.
 */
#include "engine/ProgressState.h"

#include "engine/Exceptions.h"

// Holds the critical section for a scope, also while an exception leaves it.
class ProgressState::Lock {
 public:
  explicit Lock(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
  ~Lock() { LeaveCriticalSection(&section_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  CRITICAL_SECTION& section_;
};

ProgressState::ProgressState() { InitializeCriticalSection(&section_); }

ProgressState::~ProgressState() { DeleteCriticalSection(&section_); }

ProgressState& ProgressState::Module() {
  // Built on the first call and shared by every later caller in the module.
  static ProgressState state;
  return state;
}

void ProgressState::Update(LONG value, LONG total) {
  // The Lock's destructor frees the section while CancelException unwinds, so other threads can
  // still read.
  Lock lock(section_);
  Store(value, total);
  ThrowIfCancelRequested();
}

void ProgressState::UpdateWithoutCancelTest(LONG value, LONG total) {
  Lock lock(section_);
  Store(value, total);
}

void ProgressState::TestCancel() {
  Lock lock(section_);
  ThrowIfCancelRequested();
}

void ProgressState::RequestCancel() {
  Lock lock(section_);
  cancelRequested_ = true;
}

ProgressState::Reading ProgressState::Read() const {
  Lock lock(section_);
  return {progress_, total_};
}

void ProgressState::ResetForTesting() {
  Lock lock(section_);
  progress_ = 0;
  total_ = 100;
  cancelRequested_ = false;
}

void ProgressState::Store(LONG value, LONG total) {
  // A rising value is stored one higher: stored 10 and value 11 give 12, while stored 11 and value
  // 10 give 10.
  progress_ = progress_ < value ? value + 1 : value;
  total_ = total;
}

void ProgressState::ThrowIfCancelRequested() {
  if (!cancelRequested_) return;
  // The flag is cleared before the throw, so one request stops only one checkpoint.
  cancelRequested_ = false;
  throw CancelException();
}
