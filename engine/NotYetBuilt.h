#pragma once
// Thrown by an engine operation whose implementation has not been written yet,
// so that a construction that reaches it fails (E_UNEXPECTED at the COM border)
// instead of going on with made-up results.
#include <stdexcept>
#include <string>

class NotYetBuiltError : public std::logic_error {
 public:
  explicit NotYetBuiltError(const std::string& operation) : std::logic_error(operation + " is not built yet") {}
};
