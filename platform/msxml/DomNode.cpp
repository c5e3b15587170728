/*
 * Implements the node methods for node objects and the document object. Each method runs its body
 * inside Guarded, tagged with the interface method's name. The body checks the out pointer, asks
 * Target for the node and its tree, and answers through the XmlNodes helpers or the tree's Select
 * and SelectFirst. Text goes out as a BSTR converted from UTF-8. Nodes and lists go out as new
 * layer objects that carry the tree's shared pointer.
 */
#include "platform/msxml/DomNode.h"

#include "platform/des/Guarded.h"
#include "platform/msxml/DomNodeList.h"
#include "platform/msxml/XmlNodes.h"
#include "platform/win32/codepage.h"

namespace platform::msxml {
namespace {

using des::Guarded;

// The BSTR is allocated with an explicit length, so any embedded NUL is kept; a null result can
// only mean the allocation failed.
HRESULT ReturnText(std::string_view utf8, BSTR* out) {
  std::u16string text = Utf8ToWide(utf8);
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// A null BSTR reads as an empty query, since SysStringLen gives 0 for it.
std::string QueryText(BSTR query) { return WideToUtf8(std::u16string_view(query ? query : u"", SysStringLen(query))); }

}  // namespace

HRESULT NewNodeObject(NodeRef node, IXMLDOMNode** out) {
  return com::MakeLayerObject<DomNode>(std::move(node))->QueryInterface(IID_PPV_ARGS(out));
}

template <class Interface>
STDMETHODIMP DomNodeBase<Interface>::get_nodeName(BSTR* name) {
  return Guarded("IXMLDOMNode::get_nodeName", "", [&] {
    if (!name) return E_POINTER;
    *name = nullptr;
    return ReturnText(NodeNameOf(Target().node), name);
  });
}

template <class Interface>
STDMETHODIMP DomNodeBase<Interface>::get_nodeType(DOMNodeType* type) {
  return Guarded("IXMLDOMNode::get_nodeType", "", [&] {
    if (!type) return E_POINTER;
    *type = NodeTypeOf(Target().node);
    return S_OK;
  });
}

template <class Interface>
STDMETHODIMP DomNodeBase<Interface>::get_childNodes(IXMLDOMNodeList** childList) {
  return Guarded("IXMLDOMNode::get_childNodes", "", [&] {
    if (!childList) return E_POINTER;
    *childList = nullptr;
    NodeRef target = Target();
    return NewNodeList(target.tree, ChildNodesOf(target.node), childList);
  });
}

template <class Interface>
STDMETHODIMP DomNodeBase<Interface>::get_text(BSTR* text) {
  return Guarded("IXMLDOMNode::get_text", "", [&] {
    if (!text) return E_POINTER;
    *text = nullptr;
    return ReturnText(NodeTextOf(Target().node), text);
  });
}

template <class Interface>
STDMETHODIMP DomNodeBase<Interface>::selectNodes(BSTR queryString, IXMLDOMNodeList** resultList) {
  // The query is converted before Guarded so that its text can be passed along as that call's
  // context.
  std::string query = QueryText(queryString);
  return Guarded("IXMLDOMNode::selectNodes", query, [&] {
    if (!resultList) return E_POINTER;
    *resultList = nullptr;
    NodeRef target = Target();
    auto nodes = target.tree->Select(target.node, query);
    // Select gives no value for a query that is malformed or does not yield a node set, which
    // becomes E_FAIL rather than an empty list.
    if (!nodes) return E_FAIL;
    return NewNodeList(target.tree, std::move(*nodes), resultList);
  });
}

template <class Interface>
STDMETHODIMP DomNodeBase<Interface>::selectSingleNode(BSTR queryString, IXMLDOMNode** resultNode) {
  std::string query = QueryText(queryString);
  return Guarded("IXMLDOMNode::selectSingleNode", query, [&] {
    if (!resultNode) return E_POINTER;
    *resultNode = nullptr;
    NodeRef target = Target();
    const auto first = target.tree->SelectFirst(target.node, query);
    if (!first) return E_FAIL;
    // A valid query that matches nothing gives S_FALSE, with the out pointer left null.
    if (!*first) return S_FALSE;
    return NewNodeObject({target.tree, *first}, resultNode);
  });
}

// The member templates are defined only in this file, so both interfaces are instantiated here.
template class DomNodeBase<IXMLDOMNode>;
template class DomNodeBase<IXMLDOMDocument>;

}  // namespace platform::msxml
