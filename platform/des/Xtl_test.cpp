// The XML timeline text reads back with an XML parser whatever characters the
// timeline's names and texts hold.
#include "platform/des/Xtl.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "platform/des/testing/DesFixture.h"
#include "platform/win32/codepage.h"

namespace platform::des {
namespace {

using namespace testing;

class Xtl : public DesFixture {};

// The first element named `name` at or below `node`, depth first.
xmlNode* Find(xmlNode* node, const char* name) {
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0) return node;
    if (xmlNode* below = Find(node->children, name)) return below;
  }
  return nullptr;
}

std::u16string Attribute(xmlNode* node, const char* name) {
  if (!node) return u"<no element>";
  std::unique_ptr<xmlChar, decltype(xmlFree)> value(xmlGetProp(node, BAD_CAST name), xmlFree);
  if (!value) return u"<no attribute>";
  return Utf8ToWide(reinterpret_cast<const char*>(value.get()));
}

TEST_F(Xtl, CharactersXmlCannotHoldAreWrittenAsReplacementCharacters) {
  // Every character that XML 1.0 cannot hold, even as a reference, between
  // characters it can (edges of its ranges, markup, a pair of surrogates).
  std::u16string text = u"<&\"'>\t\n\r \u007F\u0085\uD7FF\uE000\uFFFD\U00010000";
  std::u16string want = text;
  for (char16_t c = 0; c < 0x20; ++c) {
    if (c == u'\t' || c == u'\n' || c == u'\r') continue;
    text += c;
    want += u'\uFFFD';
  }
  for (char16_t c : {char16_t{0xFFFE}, char16_t{0xFFFF}, char16_t{0xD800}}) {  // the last a surrogate without its pair
    text += std::u16string(u"x") + c;
    want += std::u16string(u"x") + u'\uFFFD';
  }

  auto group = Group();
  ASSERT_EQ(QueryAs<IAMTimelineGroup>(group.get())->SetGroupName(ATL::CComBSTR(text)), S_OK);
  auto title = Source(Layer(group.get(), TIMELINE_MAJOR_TYPE_TRACK).get(), 0, kSecond, text);
  ComPtr<IPropertySetter> setter;
  ASSERT_EQ(CoCreateInstance(CLSID_PropertySetter, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(setter.put())), S_OK);
  VARIANT value{};
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  DEXTER_VALUE values[] = {{value, 0, DEXTERF_JUMP}};
  ATL::CComBSTR name(text);
  ASSERT_EQ(setter->AddProp(DEXTER_PARAM{name, 0, 1}, values), S_OK);
  VariantClear(&value);
  ASSERT_EQ(title->SetPropertySetter(setter.get()), S_OK);

  const std::string xtl = WriteXtl(timeline.get());
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(xtl.data(), static_cast<int>(xtl.size()), nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR),
      xmlFreeDoc);
  ASSERT_NE(doc, nullptr) << xtl;
  xmlNode* root = xmlDocGetRootElement(doc.get());
  EXPECT_EQ(Attribute(Find(root, "group"), "name"), want);
  EXPECT_EQ(Attribute(Find(root, "clip"), "src"), want);
  EXPECT_EQ(Attribute(Find(root, "param"), "name"), want);
  EXPECT_EQ(Attribute(Find(root, "param"), "value"), want);
}

}  // namespace
}  // namespace platform::des
