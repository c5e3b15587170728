#include "timeline/XmlDocument.h"

#include <limits>

#include "timeline/TempFile.h"
#include "timeline/UnscrambleKey.h"
#include "timeline/XmlFiles.h"

namespace {

// The plain text of a scrambled file (ReadAndUnscramble's bytes and length)
// in `copy`, which then holds it only for reading: the load may open it, while
// a purge of leftover temporary files by another process or thread cannot
// delete it before the load has read it. False when the file could not be
// read or the copy cannot be written whole.
bool WritePlainCopy(const std::vector<std::uint8_t>& plain, std::size_t length, utils::TempFile& copy) {
  if (plain.empty() || length > std::numeric_limits<DWORD>::max()) return false;
  if (!copy.Create(0)) return false;
  DWORD written = static_cast<DWORD>(length);
  return copy.Write(plain.data(), written) && written == length && copy.Flush() && copy.KeepForReading();
}

}  // namespace

XmlDocument::XmlDocument(std::u16string_view path, const WCHAR* rootXPath) { Load(path, rootXPath); }

bool XmlDocument::Load(std::u16string_view path, const WCHAR* rootXPath) {
  root_ = XmlNode();
  document_.Release();
  if (FAILED(document_.CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER)) || !document_ ||
      FAILED(document_->put_async(VARIANT_FALSE)) || FAILED(document_->put_validateOnParse(VARIANT_FALSE)) ||
      FAILED(document_->put_resolveExternals(VARIANT_FALSE)))
    return false;

  // Declared before the load so that the copy outlives it and goes on every
  // way out.
  utils::TempFile copy;
  CComVariant source{CComBSTR(path)};
  // One opening of the file tells a plain file and reads a scrambled one.
  std::vector<std::uint8_t> plain;
  std::size_t length = 0;
  if (ReadUnlessPlainXml(path, plain, length, UnscrambleKey()) == 0) {
    if (!WritePlainCopy(plain, length, copy)) return false;
    source = CComVariant(CComBSTR(copy.Name()));
  }
  VARIANT_BOOL loaded = VARIANT_FALSE;
  if (FAILED(document_->load(source, &loaded))) return false;
  return SelectRoot(rootXPath);
}

bool XmlDocument::SelectRoot(const WCHAR* rootXPath) {
  if (!document_) return false;
  root_ = XmlNode();
  CComPtr<IXMLDOMNode> root;
  const HRESULT hr = document_->selectSingleNode(CComBSTR(rootXPath ? rootXPath : u"/properties"), &root);
  if (FAILED(hr) || !root) return false;
  root_ = XmlNode(root);
  return true;
}
