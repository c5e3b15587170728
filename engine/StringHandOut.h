#pragma once
// The strings that one COM method hands out together: all of them, or none.
// Each string asked for (its out pointer not NULL) is made when it is added;
// HandOut gives every one to its out pointer when all were made. When one
// could not be made, those made are freed and every out pointer is left NULL,
// so a failing method hands out nothing.
//
//   StringHandOut strings;
//   strings.Add(pName, [&] { return name_.Copy(); });
//   strings.Add(pPath, [&] { return SysAllocString(path); });
//   return strings.HandOut() ? S_OK : E_OUTOFMEMORY;
#include <utility>
#include <vector>

#include "platform/atl/CComBSTR.h"

class StringHandOut {
 public:
  StringHandOut() = default;
  StringHandOut(const StringHandOut&) = delete;
  StringHandOut& operator=(const StringHandOut&) = delete;

  // `make` returns a new BSTR, NULL when it could not be allocated. Nothing is
  // made for a NULL `out`, nor once a string has failed.
  template <class Make>
  void Add(BSTR* out, Make make) {
    if (!out) return;
    *out = nullptr;
    if (failed_) return;
    ATL::CComBSTR text;
    text.Attach(make());
    if (!text) failed_ = true;
    made_.push_back({out, std::move(text)});
  }

  // False, with nothing handed out, when a string could not be made.
  bool HandOut();

 private:
  struct Made {
    BSTR* out;
    ATL::CComBSTR text;
  };
  std::vector<Made> made_;
  bool failed_ = false;
};
