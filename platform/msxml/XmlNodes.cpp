#include "platform/msxml/XmlNodes.h"

#include <algorithm>
#include <memory>
#include <utility>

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

// A name of ASCII letters, digits and '_', not leading with a digit, which
// every XPath reading takes as one name test.
bool IsPlainName(std::string_view name) {
  if (name.empty() || !IsPlainNameChar(name[0])) return false;
  for (char c : name.substr(1))
    if (!IsPlainNameChar(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// One step of a plain path: "name" or "*" on the child axis, "@name" on the
// attribute axis.
bool IsPlainStep(std::string_view step, bool last) {
  if (step == "*") return true;
  if (last && step.size() > 1 && step[0] == '@') return IsPlainName(step.substr(1));
  return IsPlainName(step);
}

// Whether the query is a plain path: steps joined by '/', optionally after a
// leading '/', of which only the last may be "@name". The style readers ask
// such queries for every element and attribute they read, and an evaluation
// compiles the query and builds a node set each time.
bool IsPlainPath(std::string_view query) {
  if (!query.empty() && query[0] == '/') query.remove_prefix(1);
  if (query.empty()) return false;
  for (;;) {
    const std::size_t slash = query.find('/');
    if (!IsPlainStep(query.substr(0, slash), slash == std::string_view::npos)) return false;
    if (slash == std::string_view::npos) return true;
    query.remove_prefix(slash + 1);
  }
}

// The first node a step looks at from `node`: its first attribute for "@name",
// its first child for a child step; null where the axis is empty (the child
// steps take elements and documents only).
xmlNode* FirstCandidate(xmlNode* node, std::string_view step) {
  if (step[0] == '@')
    return node->type == XML_ELEMENT_NODE ? reinterpret_cast<xmlNode*>(node->properties) : nullptr;
  return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE ? node->children : nullptr;
}

xmlNode* NextCandidate(xmlNode* node) {
  if (node->type == XML_ATTRIBUTE_NODE) return reinterpret_cast<xmlNode*>(reinterpret_cast<xmlAttr*>(node)->next);
  return node->next;
}

// Whether the step selects `candidate`, as XPath's name tests have it: an
// element of that name in no namespace (any element for "*"), an attribute of
// that name in no namespace for "@name".
bool StepSelects(const xmlNode* candidate, std::string_view step) {
  if (step[0] == '@') {
    const auto* attribute = reinterpret_cast<const xmlAttr*>(candidate);
    return !attribute->ns && View(attribute->name) == step.substr(1);
  }
  return candidate->type == XML_ELEMENT_NODE && (step == "*" || (!candidate->ns && View(candidate->name) == step));
}

// Where a plain path starts (the document for an absolute one) and its steps.
std::pair<xmlNode*, std::string_view> PlainPathStart(xmlNode* context, std::string_view query) {
  if (query[0] != '/') return {context, query};
  return {reinterpret_cast<xmlNode*>(context->doc), query.substr(1)};
}

// What evaluating a plain path gives, in document order: the nodes of one
// step all lie at one depth, so none holds another and the children of each in
// turn follow one another in document order, without duplicates.
std::vector<xmlNode*> SelectPlainPath(xmlNode* context, std::string_view query) {
  auto [start, steps] = PlainPathStart(context, query);
  std::vector<xmlNode*> selected{start}, next;
  for (;;) {
    const std::size_t slash = steps.find('/');
    const std::string_view step = steps.substr(0, slash);
    next.clear();
    for (xmlNode* node : selected)
      for (xmlNode* candidate = FirstCandidate(node, step); candidate; candidate = NextCandidate(candidate))
        if (StepSelects(candidate, step)) next.push_back(candidate);
    selected.swap(next);
    if (slash == std::string_view::npos || selected.empty()) return selected;
    steps.remove_prefix(slash + 1);
  }
}

// The first node in document order that the steps select from `node`: the
// first found depth first, as the nodes of each step follow the order of the
// nodes they come from.
xmlNode* FirstOnPlainPath(xmlNode* node, std::string_view steps) {
  const std::size_t slash = steps.find('/');
  const std::string_view step = steps.substr(0, slash);
  for (xmlNode* candidate = FirstCandidate(node, step); candidate; candidate = NextCandidate(candidate)) {
    if (!StepSelects(candidate, step)) continue;
    if (slash == std::string_view::npos) return candidate;
    if (xmlNode* found = FirstOnPlainPath(candidate, steps.substr(slash + 1))) return found;
  }
  return nullptr;
}

// Whether a query is answered by walking the tree (a plain path whose start
// is there).
bool WalksPlainPath(xmlNode* context, std::string_view query) {
  return query.find('\0') == std::string_view::npos && IsPlainPath(query) && (query[0] != '/' || context->doc);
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
      // A parsed value is one text node: read in place what xmlNodeGetContent
      // would copy out of it.
      const xmlNode* only = node->children;
      if (only && !only->next && only->content &&
          (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE))
        return std::string(View(only->content));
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
  if (WalksPlainPath(context, query)) return SelectPlainPath(context, query);
  return Evaluate(context, query);
}

std::optional<xmlNode*> XPathContexts::SelectFirst(xmlNode* context, std::string_view query) {
  if (WalksPlainPath(context, query)) {
    auto [start, steps] = PlainPathStart(context, query);
    return FirstOnPlainPath(start, steps);
  }
  auto nodes = Select(context, query);
  if (!nodes) return std::nullopt;
  return nodes->empty() ? nullptr : nodes->front();
}

std::optional<std::vector<xmlNode*>> XPathContexts::Evaluate(xmlNode* context, std::string_view query) {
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
