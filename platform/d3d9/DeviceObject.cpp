#include "platform/d3d9/DeviceObject.h"

#include "platform/d3d9/Device.h"

namespace platform::d3d9 {

DeviceObject::DeviceObject(Device& device, bool callerHolds) : device_(&device) {
  if (callerHolds) {
    public_ = 1;
    device_->AddRef();
  }
}

DeviceObject::DeviceObject(Device& device, DeviceObject& container) : device_(&device), container_(&container) {}

// A resource whose constructor failed still holds the caller's first
// reference; it gives back the device reference taken for it.
DeviceObject::~DeviceObject() {
  if (!container_ && public_ > 0) device_->Release();
}

ULONG DeviceObject::AddPublic() {
  if (container_) return container_->AddPublic();
  std::lock_guard lock(mutex_);
  if (public_++ == 0) device_->AddRef();
  return public_;
}

ULONG DeviceObject::ReleasePublic() {
  if (container_) return container_->ReleasePublic();
  std::unique_lock lock(mutex_);
  if (public_ == 0) return 0;
  ULONG left = --public_;
  if (left == 0) {
    Device* device = device_;
    bool gone = bound_ == 0;
    lock.unlock();
    // The device may go with this reference, and take its bindings of this
    // object with it; a binding that stays keeps the object.
    if (gone) delete this;
    device->Release();
  }
  return left;
}

void DeviceObject::Bind() {
  if (container_) return container_->Bind();
  std::lock_guard lock(mutex_);
  ++bound_;
}

void DeviceObject::Unbind() {
  if (container_) return container_->Unbind();
  std::unique_lock lock(mutex_);
  if (--bound_ == 0 && public_ == 0) {
    lock.unlock();
    delete this;
  }
}

HRESULT DeviceObject::GetDeviceRef(IDirect3DDevice9** device) {
  if (!device) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

}  // namespace platform::d3d9
