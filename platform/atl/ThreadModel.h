#pragma once
// Threading models of the COM server frame: how an object counts its references
// and how it locks itself. Single-threaded objects live in one apartment and
// count with plain arithmetic; multi-threaded ones count with atomics and lock
// with a real (recursive) mutex.
#include <atomic>
#include <mutex>

#include "platform/base/types.h"

namespace ATL {

// A lock that does nothing, for objects only one thread ever touches.
class CComFakeCriticalSection {
 public:
  void Lock() {}
  void Unlock() {}
};

// A recursive lock, held like a Windows critical section.
class CComAutoCriticalSection {
 public:
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

class CComSingleThreadModel {
 public:
  static LONG Increment(LONG* p) { return ++*p; }
  static LONG Decrement(LONG* p) { return --*p; }
  using AutoCriticalSection = CComFakeCriticalSection;
};

class CComMultiThreadModel {
 public:
  static LONG Increment(LONG* p) { return std::atomic_ref<LONG>(*p).fetch_add(1) + 1; }
  static LONG Decrement(LONG* p) { return std::atomic_ref<LONG>(*p).fetch_sub(1) - 1; }
  using AutoCriticalSection = CComAutoCriticalSection;
};

// Objects created by the frame itself (class factories) may be reached from any
// thread.
using CComGlobalsThreadModel = CComMultiThreadModel;
using CComObjectThreadModel = CComSingleThreadModel;

}  // namespace ATL
