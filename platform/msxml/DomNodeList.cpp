/*
 * Answers list queries from a node vector fixed at construction. Each item goes out as a new node
 * object sharing the list's tree pointer, so items outlive the list.
 */
#include "platform/msxml/DomNodeList.h"

#include "platform/des/Guarded.h"
#include "platform/msxml/DomNode.h"

namespace platform::msxml {

HRESULT NewNodeList(std::shared_ptr<const XmlTree> tree, std::vector<xmlNode*> nodes, IXMLDOMNodeList** out) {
  return com::MakeLayerObject<DomNodeList>(std::move(tree), std::move(nodes))->QueryInterface(IID_PPV_ARGS(out));
}

STDMETHODIMP DomNodeList::get_item(LONG index, IXMLDOMNode** listItem) {
  return des::Guarded("IXMLDOMNodeList::get_item", "", [&] {
    if (!listItem) return E_POINTER;
    *listItem = nullptr;
    // Any index outside the list gives S_FALSE with a null item rather than an error. For example,
    // with three nodes, index 3 or -1 gives S_FALSE.
    if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size()) return S_FALSE;
    return NewNodeObject({tree_, nodes_[static_cast<std::size_t>(index)]}, listItem);
  });
}

STDMETHODIMP DomNodeList::get_length(LONG* listLength) {
  return des::Guarded("IXMLDOMNodeList::get_length", "", [&] {
    if (!listLength) return E_POINTER;
    *listLength = static_cast<LONG>(nodes_.size());
    return S_OK;
  });
}

}  // namespace platform::msxml
