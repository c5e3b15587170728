#pragma once
// A reason make_movie stops, with the exit status it stops with.
#include <stdexcept>
#include <string>

namespace make_movie {

enum class ExitStatus : int {
  Made = 0,
  BadInput = 1,          // the command line, the description or the style's name
  StyleCannotMake = 2,   // the style or its module cannot make the movie
  CannotWrite = 3,       // an output cannot be written
};

class MovieError : public std::runtime_error {
 public:
  MovieError(ExitStatus status, const std::string& message) : std::runtime_error(message), status_(status) {}
  ExitStatus status() const { return status_; }

 private:
  ExitStatus status_;
};

}  // namespace make_movie
