#pragma once
// The registry a make_movie run uses and the style module registered in it.
#include <filesystem>
#include <string>

#include "host/tools/make_movie/StyleChoice.h"
#include "platform/base/guid.h"

namespace make_movie {

// Points the registry at the file ZORAL_REGISTRY names, or else at a private
// file of this run in a temporary folder of its own, removed at the end, so
// that parallel runs never share one.
class RunRegistry {
 public:
  // Throws MovieError (StyleCannotMake) when the registry file cannot be read
  // or the private folder cannot be made.
  RunRegistry();
  ~RunRegistry();
  RunRegistry(const RunRegistry&) = delete;
  RunRegistry& operator=(const RunRegistry&) = delete;

 private:
  std::filesystem::path privateFolder_;
};

struct StyleClasses {
  CLSID style = GUID_NULL;
  CLSID text = GUID_NULL;  // GUID_NULL when the module has none
  std::string progId;      // the style class's version-independent ProgID
  std::filesystem::path module;
};

// Registers the chosen module, when there is one, with its DllRegisterServer,
// and finds the style's class and its text class. Throws MovieError:
// StyleCannotMake when the module cannot be loaded or registered or holds no
// style; BadInput for a ProgID that is not registered.
StyleClasses RegisterStyle(const StyleChoice& choice);

}  // namespace make_movie
