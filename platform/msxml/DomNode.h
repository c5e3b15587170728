#pragma once
// The node methods, shared by the node objects and the document object (which
// is the document node of its tree). A node object stands for one node of a
// parsed tree and keeps that tree alive.
#include "platform/com/LayerObject.h"
#include "platform/msxml/XmlTree.h"
#include "platform/msxml/msxml.h"

namespace platform::msxml {

template <class Interface>
class DomNodeBase : public com::LayerObject<Interface> {
 public:
  STDMETHODIMP get_nodeName(BSTR* name) override;
  STDMETHODIMP get_nodeType(DOMNodeType* type) override;
  STDMETHODIMP get_childNodes(IXMLDOMNodeList** childList) override;
  STDMETHODIMP get_text(BSTR* text) override;
  STDMETHODIMP selectNodes(BSTR queryString, IXMLDOMNodeList** resultList) override;
  STDMETHODIMP selectSingleNode(BSTR queryString, IXMLDOMNode** resultNode) override;

 protected:
  // The node the methods act on, with its tree.
  virtual NodeRef Target() const = 0;
};

class DomNode final : public DomNodeBase<IXMLDOMNode> {
 public:
  explicit DomNode(NodeRef node) : node_(std::move(node)) {}

 private:
  NodeRef Target() const override { return node_; }

  NodeRef node_;
};

// Hands out a new node object for `node` of `tree`.
HRESULT NewNodeObject(NodeRef node, IXMLDOMNode** out);

}  // namespace platform::msxml
