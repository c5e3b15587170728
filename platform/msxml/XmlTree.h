#pragma once
// One parsed XML document, immutable once parsed and shared by the document
// object, its node objects and node lists: whoever holds a node holds its tree.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

#include "platform/msxml/XmlNodes.h"

namespace platform::msxml {

class XmlTree {
 public:
  // The tree of a whole file's bytes, or null when they do not parse. Nothing
  // outside the bytes is read; white-space-only text nodes and the document
  // type are gone from the result.
  static std::shared_ptr<const XmlTree> Parse(std::string_view bytes);
  // A document without any node below it.
  static std::shared_ptr<const XmlTree> Empty();

  XmlTree(const XmlTree&) = delete;
  XmlTree& operator=(const XmlTree&) = delete;

  // The document node, the top of every walk and query.
  xmlNode* document() const { return reinterpret_cast<xmlNode*>(doc_.get()); }

  // The nodes `query` selects from `context`, a node of this tree (see
  // XPathContexts::Select).
  std::optional<std::vector<xmlNode*>> Select(xmlNode* context, std::string_view query) const {
    return xpath_.Select(context, query);
  }
  std::optional<xmlNode*> SelectFirst(xmlNode* context, std::string_view query) const {
    return xpath_.SelectFirst(context, query);
  }

 private:
  explicit XmlTree(xmlDoc* doc) : doc_(doc) {}

  struct FreeDoc {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
  };
  std::unique_ptr<xmlDoc, FreeDoc> doc_;
  mutable XPathContexts xpath_;  // declared after the document: freed before it
};

// A node together with the tree that keeps it alive.
struct NodeRef {
  std::shared_ptr<const XmlTree> tree;
  xmlNode* node = nullptr;
};

}  // namespace platform::msxml
