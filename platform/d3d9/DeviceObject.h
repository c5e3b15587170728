#pragma once
// The reference counts of a device's resource. As in Direct3D 9, a resource
// counts two kinds of reference: the caller's (COM AddRef and Release), which
// keep the device alive too, and the device's own bindings (render target,
// textures, stream source), which do not. The resource goes when both reach
// 0. A surface that is a level of a texture shares its texture's counts.
#include <mutex>
#include <utility>

#include "platform/d3d9/Call.h"

namespace platform::d3d9 {

class Device;

class DeviceObject : public Tracked {
 public:
  ULONG AddPublic();
  ULONG ReleasePublic();
  void Bind();
  void Unbind();
  Device& device() const { return *device_; }
  HRESULT GetDeviceRef(IDirect3DDevice9** device);

 protected:
  // `callerHolds`: the creator hands the first reference to a caller (false
  // for the device's implicit surfaces, which only the device binds).
  DeviceObject(Device& device, bool callerHolds);
  // A part of `container`, counted by it.
  DeviceObject(Device& device, DeviceObject& container);
  virtual ~DeviceObject();

 private:
  void DeleteIfUnused(std::unique_lock<std::mutex>& lock);

  Device* device_;
  DeviceObject* container_ = nullptr;
  std::mutex mutex_;
  ULONG public_ = 0;
  ULONG bound_ = 0;
};

// A device's binding of one of its resources.
template <class T>
class Bound {
 public:
  Bound() = default;
  explicit Bound(T* p) : p_(p) {
    if (p_) p_->Bind();
  }
  ~Bound() { reset(); }
  Bound(const Bound& other) : Bound(other.p_) {}
  Bound& operator=(const Bound& other) {
    Bound copy(other);
    std::swap(p_, copy.p_);
    return *this;
  }
  void reset() {
    if (p_) std::exchange(p_, nullptr)->Unbind();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace platform::d3d9
