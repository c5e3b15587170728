#pragma once
// What the document object model shows of a libxml2 node: its kind, name, text,
// children and the nodes an XPath query selects from it. Texts are UTF-8.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include "platform/msxml/msxml.h"

namespace platform::msxml {

// Whether the model shows this node at all (elements, attributes, text, CDATA,
// comments, processing instructions and documents; no namespace, type or
// declaration nodes).
bool IsDomNode(const xmlNode* node);

// Only for nodes that IsDomNode accepts.
DOMNodeType NodeTypeOf(const xmlNode* node);
std::string NodeNameOf(const xmlNode* node);
std::string NodeTextOf(const xmlNode* node);
std::vector<xmlNode*> ChildNodesOf(const xmlNode* node);

// The XPath evaluation context of one document. Making one registers every
// XPath function in a new table, which costs more than evaluating a short
// query, so the context made for a query is kept for the document's next one.
// A query borrows the kept context (a query on another thread meanwhile makes
// its own) and sets everything an evaluation reads or leaves behind as a new
// context has it.
class XPathContexts {
 public:
  XPathContexts();
  ~XPathContexts();
  XPathContexts(const XPathContexts&) = delete;
  XPathContexts& operator=(const XPathContexts&) = delete;

  // The nodes `query` selects with `context`, a node of this document, as
  // context node, in document order; nullopt when the query is no XPath or its
  // value is no node set. A plain path ("a/b", "/r/*", "a/@name" with ASCII
  // names) is answered by walking the tree without evaluating it.
  std::optional<std::vector<xmlNode*>> Select(xmlNode* context, std::string_view query);
  // The first of them (null when there is none), without listing the others
  // for a plain path.
  std::optional<xmlNode*> SelectFirst(xmlNode* context, std::string_view query);

 private:
  // Select by XPath evaluation, whatever the query.
  std::optional<std::vector<xmlNode*>> Evaluate(xmlNode* context, std::string_view query);

  struct Free {
    void operator()(xmlXPathContext* context) const;
  };
  using Context = std::unique_ptr<xmlXPathContext, Free>;

  std::mutex mutex_;
  Context kept_;
};

// Visits every node below `top` (an element or document) in document order,
// without recursion: the depth of a tree is the file's to choose.
template <class Visit>
void ForEachDescendant(xmlNode* top, Visit&& visit) {
  xmlNode* node = top->children;
  while (node) {
    visit(node);
    if (node->type == XML_ELEMENT_NODE && node->children) {
      node = node->children;
      continue;
    }
    while (!node->next) {
      node = node->parent;
      if (!node || node == top) return;
    }
    node = node->next;
  }
}

}  // namespace platform::msxml
