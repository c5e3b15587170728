// Registers the XML document class in the process when the platform library
// loads, so CoCreateInstance finds it before the registry.
#include "platform/com/builtin.h"
#include "platform/msxml/DomDocument.h"

namespace platform::msxml {
namespace {

HRESULT CreateDocument(IUnknown* outer, REFIID riid, void** ppv) {
  return com::CreateLayerObject<DomDocument>(outer, riid, ppv);
}

const bool registered = [] {
  com::RegisterBuiltinClass(CLSID_DOMDocument, CreateDocument);
  return true;
}();

}  // namespace
}  // namespace platform::msxml
