#pragma once
// The exceptions that end a construction with a result of their own; the COM
// border (ComBoundary.h) maps them.
#include <stdexcept>

// A cancel request reached a progress checkpoint.
class CancelException : public std::logic_error {
 public:
  CancelException() : std::logic_error("Cancel request") {}
};

// The temporary folder lacks room for scratch data, or a scratch file cannot be
// created.
class InsufficientDiskSpaceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
