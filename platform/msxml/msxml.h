#pragma once
// The XML document object model: a document loaded from a file, its nodes and
// node lists, with XPath 1.0 queries. The layer's own class over libxml2,
// registered in the process under CLSID_DOMDocument so CoCreateInstance finds it.
// Only the calls the system makes are declared.
//
// Behaviour kept from the Windows document with its defaults:
// - `load` takes a path in a VT_BSTR ('\' and '/' both separate folders), reads
//   the whole file through the layer's file calls (the sharing rules apply; the
//   file is closed again before `load` returns) and parses it. A file that
//   cannot be read, or does not parse, gives S_FALSE, *isSuccessful
//   VARIANT_FALSE and an empty document.
// - White-space-only text nodes are dropped from every element (white space is
//   not preserved); text with content, CDATA sections, comments and processing
//   instructions stay.
// - Nothing outside the file is read: no network, no external DTD subset, no
//   external entity (a document that declares one, general or parameter, does
//   not parse, whatever loader other users of libxml2 in the process set), no
//   inclusions.
//   Internal entities are expanded in place, within libxml2's limits on
//   expansion, nesting depth and text size; a document beyond them does not
//   parse. Since nothing is ever resolved or validated, `put_resolveExternals`
//   and `put_validateOnParse` accept only VARIANT_FALSE (E_NOTIMPL otherwise).
//   `load` always completes before it returns, whatever `put_async` said.
// - Queries are XPath 1.0 with the node called as context. Results come in
//   document order; a text that is no XPath, or whose value is no node set,
//   gives E_FAIL. `selectSingleNode` gives S_FALSE and NULL when nothing
//   matches.
// - `get_text`: of an element or document, the text and CDATA below it in
//   document order (comments and processing instructions left out); of an
//   attribute, its value; of any other node, its own text. White space at both
//   ends is removed, except from an attribute's value.
// - Every node list is a snapshot; `get_item` out of range gives S_FALSE and
//   NULL. Node objects and lists keep the parsed tree alive, so they outlive
//   their document object and its next `load`.
// - Missing out pointers give E_POINTER; texts come out as BSTRs (UTF-16).
//
// Fault injection (platform/base/fault.h): every method consults the rule
// "<Interface>::<method>" ("IXMLDOMDocument::put_async", "IXMLDOMDocument::load",
// "IXMLDOMNode::selectSingleNode", "IXMLDOMNodeList::get_item", ...). The
// subject is the native path for `load`, the query (UTF-8) for the two
// selections, else empty. The document answers the node methods under the
// rules of IXMLDOMNode.
#include "platform/com/oleauto.h"

enum DOMNodeType : LONG {
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
};

struct IXMLDOMNodeList;

struct ZORAL_API IXMLDOMNode : IUnknown {
  // The element's or attribute's qualified name, a processing instruction's
  // target, else "#text", "#cdata-section", "#comment" or "#document".
  STDMETHOD(get_nodeName)(BSTR* name) = 0;
  STDMETHOD(get_nodeType)(DOMNodeType* type) = 0;
  STDMETHOD(get_childNodes)(IXMLDOMNodeList** childList) = 0;
  STDMETHOD(get_text)(BSTR* text) = 0;
  STDMETHOD(selectNodes)(BSTR queryString, IXMLDOMNodeList** resultList) = 0;
  STDMETHOD(selectSingleNode)(BSTR queryString, IXMLDOMNode** resultNode) = 0;
};

struct ZORAL_API IXMLDOMNodeList : IUnknown {
  STDMETHOD(get_item)(LONG index, IXMLDOMNode** listItem) = 0;
  STDMETHOD(get_length)(LONG* listLength) = 0;
};

struct ZORAL_API IXMLDOMDocument : IXMLDOMNode {
  STDMETHOD(put_async)(VARIANT_BOOL isAsync) = 0;
  STDMETHOD(put_validateOnParse)(VARIANT_BOOL isValidating) = 0;
  STDMETHOD(put_resolveExternals)(VARIANT_BOOL isResolving) = 0;
  // `isSuccessful` is VARIANT_TRUE exactly when the result is S_OK.
  STDMETHOD(load)(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) = 0;
};

ZORAL_DEFINE_IID(IXMLDOMNode, "{2933BF80-7B36-11D2-B20E-00C04F983E60}");
ZORAL_DEFINE_IID(IXMLDOMDocument, "{2933BF81-7B36-11D2-B20E-00C04F983E60}");
ZORAL_DEFINE_IID(IXMLDOMNodeList, "{2933BF82-7B36-11D2-B20E-00C04F983E60}");

inline constexpr CLSID CLSID_DOMDocument = platform::Guid("{2933BF90-7B36-11D2-B20E-00C04F983E60}");
