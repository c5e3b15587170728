#pragma once
// The document object: loads a file into a parsed tree and is that tree's
// document node. A new document, and one whose load failed, is empty.
#include "platform/msxml/DomNode.h"

namespace platform::msxml {

class DomDocument final : public DomNodeBase<IXMLDOMDocument> {
 public:
  DomDocument() : tree_(XmlTree::Empty()) {}

  // Also answers IXMLDOMNode, which the document interface extends.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;

  STDMETHODIMP put_async(VARIANT_BOOL isAsync) override;
  STDMETHODIMP put_validateOnParse(VARIANT_BOOL isValidating) override;
  STDMETHODIMP put_resolveExternals(VARIANT_BOOL isResolving) override;
  STDMETHODIMP load(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) override;

 private:
  NodeRef Target() const override { return {tree_, tree_->document()}; }

  std::shared_ptr<const XmlTree> tree_;
};

}  // namespace platform::msxml
