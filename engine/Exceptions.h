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

// The host gave a value that no construction can work with (a length that is
// not a number or beyond a day, a tempo that is not above 0, more material than
// one construction can lay out): the construction ends before it draws.
class InvalidHostDataError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};
