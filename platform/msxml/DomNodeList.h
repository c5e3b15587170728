#pragma once
// A list of nodes of one tree, fixed when it is made (the trees never change).
#include <vector>

#include "platform/com/LayerObject.h"
#include "platform/msxml/XmlTree.h"
#include "platform/msxml/msxml.h"

namespace platform::msxml {

class DomNodeList final : public com::LayerObject<IXMLDOMNodeList> {
 public:
  DomNodeList(std::shared_ptr<const XmlTree> tree, std::vector<xmlNode*> nodes)
      : tree_(std::move(tree)), nodes_(std::move(nodes)) {}

  STDMETHODIMP get_item(LONG index, IXMLDOMNode** listItem) override;
  STDMETHODIMP get_length(LONG* listLength) override;

 private:
  std::shared_ptr<const XmlTree> tree_;
  std::vector<xmlNode*> nodes_;
};

// Hands out a new list object of `nodes`.
HRESULT NewNodeList(std::shared_ptr<const XmlTree> tree, std::vector<xmlNode*> nodes, IXMLDOMNodeList** out);

}  // namespace platform::msxml
