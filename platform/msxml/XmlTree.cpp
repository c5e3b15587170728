#include "platform/msxml/XmlTree.h"

#include <climits>
#include <mutex>
#include <new>
#include <vector>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include "platform/msxml/XmlNodes.h"

namespace platform::msxml {
namespace {

// Entities expand in place (no entity-reference nodes); no network, and the
// parser's limits stay on (no XML_PARSE_HUGE). Without XML_PARSE_DTDLOAD the
// external subset is never fetched.
constexpr int kParseOptions = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

void PrepareLibxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

using ParserContext = std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)>;
using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// libxml2 reads an external entity through its one loader for the whole
// process, which any other user of libxml2 in the process may replace. So the
// refusal belongs to the parse: declaring an external parsed entity, general
// or parameter, stops it before anything could be read, and the document does
// not parse. Internal entities are declared as libxml2 declares them;
// unparsed entities go through another handler and are never read.
void DeclareEntity(void* context, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                   xmlChar* content) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  if (type == XML_EXTERNAL_GENERAL_PARSED_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY) {
    *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
    return;
  }
  xmlSAX2EntityDecl(context, name, type, publicId, systemId, content);
}

// A stopped parse still hands over the part it built: that is no document.
Document ReadRefusingExternalEntities(std::string_view bytes) {
  ParserContext parser(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!parser) throw std::bad_alloc();
  bool refused = false;
  parser->_private = &refused;
  parser->sax->entityDecl = DeclareEntity;
  Document doc(xmlCtxtReadMemory(parser.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                 kParseOptions),
               xmlFreeDoc);
  // libxml2 also copies an error into the thread's last error, whose texts
  // would stay allocated until the next error; nothing here reads it.
  xmlResetLastError();
  if (refused) doc.reset();
  return doc;
}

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
  xmlDoc* doc = ReadRefusingExternalEntities(bytes).release();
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

}  // namespace platform::msxml
