/*
 * Each helper returns a value rather than an HRESULT, so a null node, a failed call or a missing
 * result all give the same empty string, zero type, empty vector or null pointer. Tests chain them
 * without checking each step: NewDocument makes the object, Load fills it, and the rest read
 * names, texts, children and selections.
 */
#pragma once
// Short forms of the document object model's calls for tests and the fuzz
// harness: texts as UTF-8, lists as vectors, failures and missing nodes as
// empty results.
#include <string>
#include <string_view>
#include <vector>

#include "platform/atl/CComBSTR.h"
#include "platform/atl/CComVariant.h"
#include "platform/com/ComRef.h"
#include "platform/com/com.h"
#include "platform/msxml/msxml.h"
#include "platform/win32/codepage.h"

namespace platform::msxml::testing {

template <class T>
using ComPtr = com::ComRef<T>;
using NodePtr = ComPtr<IXMLDOMNode>;

inline ComPtr<IXMLDOMDocument> NewDocument() {
  ComPtr<IXMLDOMDocument> document;
  // The HRESULT is dropped; on failure CoCreateInstance leaves the out pointer null, so callers
  // test the returned pointer instead.
  CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(document.put()));
  return document;
}

// The result of `load` for a path given in UTF-8.
inline HRESULT Load(IXMLDOMDocument* document, std::string_view path, VARIANT_BOOL* success = nullptr) {
  // `load` answers E_POINTER without an out flag, so a local one stands in when the caller passes
  // none.
  VARIANT_BOOL ignored = VARIANT_FALSE;
  ATL::CComVariant source(ATL::CComBSTR(Utf8ToWide(path)));
  return document->load(source, success ? success : &ignored);
}

// A null BSTR reads as empty, since SysStringLen of null is 0.
inline std::string Utf8(BSTR text) { return WideToUtf8(std::u16string_view(text ? text : u"", SysStringLen(text))); }

inline std::string NameOf(IXMLDOMNode* node) {
  ATL::CComBSTR name;
  if (node) node->get_nodeName(&name);
  return Utf8(name);
}

inline std::string TextOf(IXMLDOMNode* node) {
  ATL::CComBSTR text;
  if (node) node->get_text(&text);
  return Utf8(text);
}

inline DOMNodeType TypeOf(IXMLDOMNode* node) {
  // Stays 0, which is no DOMNodeType, when the node is missing or the call fails.
  DOMNodeType type{};
  if (node) node->get_nodeType(&type);
  return type;
}

inline std::vector<NodePtr> Items(IXMLDOMNodeList* list) {
  std::vector<NodePtr> items;
  LONG length = 0;
  if (!list || list->get_length(&length) != S_OK) return items;
  for (LONG i = 0; i < length; ++i) {
    NodePtr item;
    // A failed item is still pushed as a null pointer, so positions in the vector keep matching
    // list indices.
    list->get_item(i, item.put());
    items.push_back(std::move(item));
  }
  return items;
}

inline std::vector<NodePtr> ChildrenOf(IXMLDOMNode* node) {
  ComPtr<IXMLDOMNodeList> list;
  if (node) node->get_childNodes(list.put());
  return Items(list.get());
}

inline std::vector<NodePtr> SelectAll(IXMLDOMNode* node, std::u16string_view query) {
  ComPtr<IXMLDOMNodeList> list;
  if (node) node->selectNodes(ATL::CComBSTR(query), list.put());
  return Items(list.get());
}

inline NodePtr SelectOne(IXMLDOMNode* node, std::u16string_view query) {
  NodePtr found;
  if (node) node->selectSingleNode(ATL::CComBSTR(query), found.put());
  return found;
}

}  // namespace platform::msxml::testing
