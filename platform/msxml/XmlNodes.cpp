#include "platform/msxml/XmlNodes.h"

#include <algorithm>
#include <memory>

#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace platform::msxml {
namespace {

std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// White space is not preserved, so no text shows it at either end.
std::string Trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

std::string QualifiedName(const xmlNs* ns, const xmlChar* name) {
  std::string result;
  if (ns && ns->prefix) result.append(View(ns->prefix)).append(":");
  return result.append(View(name));
}

// The text of what lies below an element or document: text and CDATA only.
std::string DescendantText(xmlNode* top) {
  std::string text;
  ForEachDescendant(top, [&](const xmlNode* node) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) text.append(View(node->content));
  });
  return Trimmed(text);
}

struct XPathObjectFree {
  void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};

// A bad query is the caller's to report: libxml2 prints nothing.
void IgnoreError(void*, xmlError*) {}

bool IsPlainNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// The name of a query "@name" whose name is ASCII letters, digits and '_' (not
// leading with a digit), which every XPath reading takes as one name test on
// the attribute axis; empty for any other query.
std::string_view PlainAttributeName(std::string_view query) {
  if (query.size() < 2 || query[0] != '@' || !IsPlainNameChar(query[1])) return {};
  for (char c : query.substr(2))
    if (!IsPlainNameChar(c) && !(c >= '0' && c <= '9')) return {};
  return query.substr(1);
}

// What evaluating "@name" gives: the context element's attributes of that
// name in no namespace, in their order (nothing for any other kind of node).
// The readers of style files ask this for every attribute they read, and an
// evaluation compiles the query and builds a node set each time.
std::vector<xmlNode*> AttributesNamed(xmlNode* context, std::string_view name) {
  std::vector<xmlNode*> nodes;
  if (context->type != XML_ELEMENT_NODE) return nodes;
  for (xmlAttr* attribute = context->properties; attribute; attribute = attribute->next)
    if (!attribute->ns && View(attribute->name) == name) nodes.push_back(reinterpret_cast<xmlNode*>(attribute));
  return nodes;
}

}  // namespace

bool IsDomNode(const xmlNode* node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
    case XML_DOCUMENT_NODE:
      return true;
    default:
      return false;
  }
}

DOMNodeType NodeTypeOf(const xmlNode* node) {
  switch (node->type) {
    case XML_ELEMENT_NODE: return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
    case XML_TEXT_NODE: return NODE_TEXT;
    case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
    case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE: return NODE_COMMENT;
    default: return NODE_DOCUMENT;
  }
}

std::string NodeNameOf(const xmlNode* node) {
  switch (node->type) {
    case XML_ELEMENT_NODE: return QualifiedName(node->ns, node->name);
    case XML_ATTRIBUTE_NODE: {
      const auto* attribute = reinterpret_cast<const xmlAttr*>(node);
      return QualifiedName(attribute->ns, attribute->name);
    }
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_PI_NODE: return std::string(View(node->name));
    default: return "#document";
  }
}

std::string NodeTextOf(const xmlNode* node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
      return DescendantText(const_cast<xmlNode*>(node));
    case XML_ATTRIBUTE_NODE: {
      std::unique_ptr<xmlChar, decltype(xmlFree)> value(xmlNodeGetContent(node), xmlFree);
      if (!value) throw std::bad_alloc();
      return std::string(View(value.get()));
    }
    default:
      return Trimmed(View(node->content));
  }
}

std::vector<xmlNode*> ChildNodesOf(const xmlNode* node) {
  std::vector<xmlNode*> children;
  if (node->type != XML_ELEMENT_NODE && node->type != XML_DOCUMENT_NODE && node->type != XML_ATTRIBUTE_NODE)
    return children;
  for (xmlNode* child = node->children; child; child = child->next)
    if (IsDomNode(child)) children.push_back(child);
  return children;
}

XPathContexts::XPathContexts() = default;
XPathContexts::~XPathContexts() = default;

void XPathContexts::Free::operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }

std::optional<std::vector<xmlNode*>> XPathContexts::Select(xmlNode* context, std::string_view query) {
  // libxml2 reads the query up to a NUL; a query holding one is no XPath.
  if (query.find('\0') != std::string_view::npos) return std::nullopt;
  if (const std::string_view name = PlainAttributeName(query); !name.empty()) return AttributesNamed(context, name);
  Context xpath;
  {
    std::lock_guard lock(mutex_);
    xpath = std::move(kept_);
  }
  if (!xpath) {
    xpath.reset(xmlXPathNewContext(context->doc));
    if (!xpath) throw std::bad_alloc();
  }
  // As xmlXPathNewContext leaves them: a query that failed half-way may have
  // left its position, depth or error behind.
  xpath->doc = context->doc;
  xpath->node = context;
  xpath->contextSize = -1;
  xpath->proximityPosition = -1;
  xpath->function = nullptr;
  xpath->functionURI = nullptr;
  xpath->opCount = 0;
  xpath->depth = 0;
  xmlResetError(&xpath->lastError);
  xpath->userData = nullptr;
  xpath->error = IgnoreError;

  std::string text(query);
  std::unique_ptr<xmlXPathObject, XPathObjectFree> result(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(text.c_str()), xpath.get()));
  // As after a parse (XmlTree.cpp): a failed query leaves no copy of its error.
  xmlResetLastError();
  {
    std::lock_guard lock(mutex_);
    if (!kept_) kept_ = std::move(xpath);
  }
  if (!result || result->type != XPATH_NODESET) return std::nullopt;
  std::vector<xmlNode*> nodes;
  if (xmlNodeSet* set = result->nodesetval) {
    xmlXPathNodeSetSort(set);
    for (int i = 0; i < set->nodeNr; ++i)
      if (IsDomNode(set->nodeTab[i])) nodes.push_back(set->nodeTab[i]);
  }
  return nodes;
}

}  // namespace platform::msxml
