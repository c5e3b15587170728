#pragma once
// What the document object model shows of a libxml2 node: its kind, name, text,
// children and the nodes an XPath query selects from it. Texts are UTF-8.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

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

// The nodes `query` selects with `context` as context node, in document order;
// nullopt when the query is no XPath or its value is no node set.
std::optional<std::vector<xmlNode*>> SelectNodes(xmlNode* context, std::string_view query);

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
