// A style-folder file from outside: the bytes are written to a file, loaded by
// the XML document through a Windows path, and every node is walked with the
// calls the system makes. Invariants checked:
// - a load gives S_OK, or S_FALSE with an empty document;
// - names and types agree, no text (but an attribute's value) has white space at
//   either end, no white-space-only text node is a child;
// - on a sample of the inputs (tests/fuzz/FuzzSample.h): the children are what
//   the XPath query "node()" selects, in the same order; each attribute and the
//   first child element of each name are found by their names, with the same
//   texts (a plain name query may miss an element in a default namespace, but
//   finds nothing else);
// - a list's item past its end is S_FALSE and NULL.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/msxml/testing/DomAccess.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/fuzz/FuzzSample.h"

namespace {

using namespace platform::msxml::testing;

constexpr std::size_t kMaxNodes = 2000;      // per input, so one input stays fast
constexpr std::uint64_t kQueriesEvery = 4;  // inputs per walk with the XPath cross-checks

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsTrimmed(const std::string& text) {
  return text.empty() || (!IsXmlSpace(text.front()) && !IsXmlSpace(text.back()));
}

// Names a query can use as they stand: no prefix, plain ASCII.
bool IsPlainName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c >= 0x80 || c == ':') return false;
  return true;
}

std::u16string Wide(const std::string& text) { return platform::Utf8ToWide(text); }

void CheckName(IXMLDOMNode* node, DOMNodeType type, const std::string& name) {
  switch (type) {
    case NODE_TEXT: Check(name == "#text"); break;
    case NODE_CDATA_SECTION: Check(name == "#cdata-section"); break;
    case NODE_COMMENT: Check(name == "#comment"); break;
    case NODE_DOCUMENT: Check(name == "#document"); break;
    case NODE_ELEMENT:
    case NODE_ATTRIBUTE:
    case NODE_PROCESSING_INSTRUCTION: Check(!name.empty() && name[0] != '#'); break;
    default: std::abort();
  }
  if (type != NODE_ATTRIBUTE) Check(IsTrimmed(TextOf(node)));
}

void CheckChildren(IXMLDOMNode* node, const std::vector<NodePtr>& children) {
  ComPtr<IXMLDOMNodeList> list;
  Check(node->get_childNodes(list.put()) == S_OK);
  NodePtr past;
  Check(list->get_item(static_cast<LONG>(children.size()), past.put()) == S_FALSE && !past);
  for (const auto& child : children)
    if (TypeOf(child.get()) == NODE_TEXT) Check(!TextOf(child.get()).empty());
}

void CheckQueries(IXMLDOMNode* node, const std::vector<NodePtr>& children) {
  auto selected = SelectAll(node, u"node()");
  Check(selected.size() == children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    Check(NameOf(selected[i].get()) == NameOf(children[i].get()));
    Check(TextOf(selected[i].get()) == TextOf(children[i].get()));
  }

  std::vector<std::string> seen;
  for (const auto& child : children) {
    std::string name = NameOf(child.get());
    if (TypeOf(child.get()) != NODE_ELEMENT) continue;
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
    seen.push_back(name);
    auto found = SelectOne(node, u"*[name()='" + Wide(name) + u"']");
    Check(found && TextOf(found.get()) == TextOf(child.get()));
    if (!IsPlainName(name)) continue;
    auto plain = SelectOne(node, Wide(name));
    Check(!plain || NameOf(plain.get()) == name);
  }
}

void CheckAttributes(IXMLDOMNode* element, bool queries) {
  for (const auto& attribute : SelectAll(element, u"@*")) {
    Check(TypeOf(attribute.get()) == NODE_ATTRIBUTE);
    std::string name = NameOf(attribute.get());
    CheckName(attribute.get(), NODE_ATTRIBUTE, name);
    if (!queries || !IsPlainName(name)) continue;
    auto found = SelectOne(element, u"@" + Wide(name));
    Check(found && TextOf(found.get()) == TextOf(attribute.get()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CoInitialize(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string windowsPath = testing_support::FuzzFolder::Get().Write("input.xml", data, size).string();
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');

  auto document = NewDocument();
  Check(static_cast<bool>(document));
  HRESULT hr = Load(document.get(), windowsPath);
  Check(hr == S_OK || hr == S_FALSE);
  if (hr == S_FALSE) {
    Check(ChildrenOf(document.get()).empty() && !SelectOne(document.get(), u"/*"));
    return 0;
  }

  const bool queries = testing_support::FuzzSample(data, size, kQueriesEvery);
  std::vector<NodePtr> pending;
  pending.push_back(NodePtr::Share(document.get()));
  for (std::size_t walked = 0; !pending.empty() && walked < kMaxNodes; ++walked) {
    NodePtr node = std::move(pending.back());
    pending.pop_back();
    DOMNodeType type = TypeOf(node.get());
    CheckName(node.get(), type, NameOf(node.get()));
    auto children = ChildrenOf(node.get());
    CheckChildren(node.get(), children);
    if (queries) CheckQueries(node.get(), children);
    if (type == NODE_ELEMENT) CheckAttributes(node.get(), queries);
    for (auto& child : children) pending.push_back(std::move(child));
  }
  return 0;
}
