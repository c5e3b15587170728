#include "platform/msxml/XmlTree.h"

#include <climits>
#include <mutex>
#include <new>
#include <vector>

#include <libxml/parser.h>

#include "platform/msxml/XmlNodes.h"

namespace platform::msxml {
namespace {

// Entities expand in place (no entity-reference nodes); no network, and the
// parser's limits stay on (no XML_PARSE_HUGE). Without XML_PARSE_DTDLOAD the
// external subset is never fetched; the loader below refuses everything else.
constexpr int kParseOptions = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// libxml2 has one external-entity loader for the whole process. Ours refuses
// every request made while this layer parses, and leaves other callers of
// libxml2 in the process to the loader they had.
thread_local bool refusingExternalLoads = false;
xmlExternalEntityLoader previousLoader = nullptr;

xmlParserInputPtr RefuseWhileParsing(const char* url, const char* id, xmlParserCtxtPtr context) {
  if (refusingExternalLoads || !previousLoader) return nullptr;
  return previousLoader(url, id, context);
}

void PrepareLibxml() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    previousLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(RefuseWhileParsing);
  });
}

class ExternalLoadsRefused {
 public:
  ExternalLoadsRefused() { refusingExternalLoads = true; }
  ~ExternalLoadsRefused() { refusingExternalLoads = false; }
  ExternalLoadsRefused(const ExternalLoadsRefused&) = delete;
  ExternalLoadsRefused& operator=(const ExternalLoadsRefused&) = delete;
};

bool IsXmlSpace(xmlChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBlankText(const xmlNode* node) {
  if (node->type != XML_TEXT_NODE) return false;
  for (const xmlChar* c = node->content; c && *c; ++c)
    if (!IsXmlSpace(*c)) return false;
  return true;
}

// White space is not preserved: indentation never shows as text nodes. CDATA
// sections are kept whatever they hold.
void DropBlankText(xmlNode* document) {
  std::vector<xmlNode*> blanks;
  ForEachDescendant(document, [&](xmlNode* node) {
    if (IsBlankText(node)) blanks.push_back(node);
  });
  for (xmlNode* node : blanks) {
    xmlUnlinkNode(node);
    xmlFreeNode(node);
  }
}

// The entities are expanded by now; the document type has nothing left to give.
void DropDocumentType(xmlDoc* doc) {
  if (xmlDtd* dtd = doc->intSubset) {
    xmlUnlinkNode(reinterpret_cast<xmlNode*>(dtd));
    xmlFreeDtd(dtd);
  }
}

}  // namespace

std::shared_ptr<const XmlTree> XmlTree::Parse(std::string_view bytes) {
  if (bytes.size() > INT_MAX) return nullptr;
  PrepareLibxml();
  xmlDoc* doc = nullptr;
  {
    ExternalLoadsRefused refused;
    doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, kParseOptions);
  }
  if (!doc) return nullptr;
  std::shared_ptr<const XmlTree> tree(new XmlTree(doc));
  DropDocumentType(doc);
  DropBlankText(tree->document());
  return tree;
}

std::shared_ptr<const XmlTree> XmlTree::Empty() {
  PrepareLibxml();
  xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (!doc) throw std::bad_alloc();
  return std::shared_ptr<const XmlTree>(new XmlTree(doc));
}

XmlTree::~XmlTree() { xmlFreeDoc(doc_); }

}  // namespace platform::msxml
