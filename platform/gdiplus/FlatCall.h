#pragma once
// What every flat call does around its own work: refuse while GDI+ is not
// started, let a fault rule named after it fail it, and turn exceptions into
// statuses. Objects cross the flat API as raw pointers: a creation releases
// its holder, a delete takes the object back into one.
#include <memory>
#include <new>
#include <string_view>

#include "platform/base/fault.h"
#include "platform/gdiplus/PictureFile.h"
#include "platform/gdiplus/Session.h"
#include "platform/gdiplus/gdiplustypes.h"

namespace platform::gdiplus {

// The status for a picture that cannot be read; sets the last error when the
// file could not be opened.
Gdiplus::Status StatusOf(const picture::PictureError& error);

template <class Body>
Gdiplus::Status FlatCall(std::string_view call, std::string_view subject, Body&& body) noexcept {
  if (!IsStarted()) return Gdiplus::GdiplusNotInitialized;
  if (auto code = fault::Take(call, subject)) return static_cast<Gdiplus::Status>(*code);
  try {
    return body();
  } catch (const picture::PictureError& e) {
    return StatusOf(e);
  } catch (const std::bad_alloc&) {
    return Gdiplus::OutOfMemory;
  } catch (...) {
    return Gdiplus::GenericError;
  }
}

template <class Body>
Gdiplus::Status FlatCall(std::string_view call, Body&& body) noexcept {
  return FlatCall(call, {}, std::forward<Body>(body));
}

// Hands a new object to the caller.
template <class Object, class Handle>
Gdiplus::Status Hand(std::unique_ptr<Object> object, Handle** out) {
  *out = object.release();
  return Gdiplus::Ok;
}

// Frees an object given back by the caller, also while GDI+ is not started
// (which the answer then says).
template <class Object, class Handle>
Gdiplus::Status Free(Handle* handle) noexcept {
  if (!handle) return Gdiplus::InvalidParameter;
  std::unique_ptr<Object> owned(&Object::Of(handle));
  return IsStarted() ? Gdiplus::Ok : Gdiplus::GdiplusNotInitialized;
}

}  // namespace platform::gdiplus
