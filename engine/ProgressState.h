#pragma once
// The module-wide progress of a construction and the request to cancel it.
//
// Construction steps report at fixed checkpoints; the progress timer reads the
// state from its own thread, and a cancel request may come from any thread, so
// one critical section guards the three fields. The state is shared by every
// style object of the module and is never reset between calls: a construction
// starts from whatever the last one left.
#include "platform/base/types.h"
#include "platform/win32/sync.h"

class ProgressState {
 public:
  struct Reading {
    LONG progress;
    LONG total;
  };

  ProgressState();
  ~ProgressState();
  ProgressState(const ProgressState&) = delete;
  ProgressState& operator=(const ProgressState&) = delete;

  // The state of this module (each module that links the engine has its own).
  static ProgressState& Module();

  // Stores `value` (as value + 1 when it is above the stored progress) and
  // `total`, then throws CancelException if a cancel was requested, consuming
  // the request.
  void Update(LONG value, LONG total);
  // The same without the cancel test.
  void UpdateWithoutCancelTest(LONG value, LONG total);
  // Throws CancelException if a cancel was requested, consuming the request.
  void TestCancel();

  // Any thread, also while no construction runs: the request stays until a
  // checkpoint consumes it, so it may cancel the next construction.
  void RequestCancel();

  Reading Read() const;

  // Back to the state of a freshly loaded module: progress 0, total 100, no
  // cancel request (tests that look at the exact values they start from).
  void ResetForTesting();

 private:
  class Lock;

  void Store(LONG value, LONG total);
  void ThrowIfCancelRequested();

  mutable CRITICAL_SECTION section_;
  LONG progress_ = 0;
  LONG total_ = 100;
  bool cancelRequested_ = false;
};
