/*
 * Reads an MSXML node through ATL smart pointers: queries return new XmlNode values holding their
 * own references, and the list member is filled lazily by Count and Item or replaced by
 * SelectNodes and LoadChildren. Each method first checks for a missing node, so that case ends in
 * an empty result or the caller's default.
 */
#include "timeline/XmlNode.h"

#include <cstdint>

#include "platform/win32/codepage.h"
#include "timeline/ParseDouble.h"
#include "timeline/XmlFiles.h"

namespace {

// The C runtime formats a wide default into a buffer of 256 bytes.
constexpr std::size_t kMaxDefaultChars = 255;

// The same six characters the C runtime counts as white space: space, and tab through carriage
// return.
bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// What "%x" reads: white space, a sign, an optional "0x", hexadecimal digits,
// kept to 32 bits; 0 without digits.
LONG ScanHex(std::u16string_view text) {
  // Digits wrap modulo 2^32, so "FF8000" gives 0xFF8000 = 16744448 and a longer input keeps only
  // its last eight digits.
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // "0x" is skipped only when both characters are present; a lone "0" is read as a digit.
  if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
  std::uint32_t value = 0;
  for (; i < text.size() && HexDigit(text[i]) >= 0; ++i)
    value = value * 16 + static_cast<std::uint32_t>(HexDigit(text[i]));
  // Negated in unsigned arithmetic, so "-1" becomes 0xFFFFFFFF, which the cast turns into -1.
  if (negative) value = 0u - value;
  return static_cast<LONG>(value);
}

}  // namespace

std::u16string XmlNode::Name() const {
  CComBSTR name;
  if (node_) node_->get_nodeName(&name);
  return std::u16string(name.View());
}

DOMNodeType XmlNode::Type() const {
  DOMNodeType type{};
  // A failed call resets the type to 0, the value reported without a node.
  if (node_ && FAILED(node_->get_nodeType(&type))) type = {};
  return type;
}

bool XmlNode::IsComment() const { return !node_ || Type() == NODE_COMMENT; }

XmlNode XmlNode::Child(std::u16string_view xpath) const {
  CComPtr<IXMLDOMNode> found;
  if (node_) node_->selectSingleNode(CComBSTR(xpath), &found);
  return XmlNode(found);
}

XmlNode XmlNode::Child(std::string_view xpath) const { return Child(platform::ToWide(xpath, CP_ACP)); }

void XmlNode::SelectNodes(std::u16string_view xpath) {
  if (!node_) return;
  // The old list is dropped before the call, so if the query fails no list is held and the next
  // Count or Item loads the children.
  list_.Release();
  node_->selectNodes(CComBSTR(xpath), &list_);
}

void XmlNode::LoadChildren() {
  if (!node_) return;
  list_.Release();
  node_->get_childNodes(&list_);
}

LONG XmlNode::Count() {
  if (!node_) return 0;
  // The children load once and are reused until SelectNodes or LoadChildren replaces the list.
  if (!list_) LoadChildren();
  LONG length = 0;
  if (!list_ || FAILED(list_->get_length(&length))) return 0;
  return length;
}

XmlNode XmlNode::Item(LONG index) {
  if (!node_) return {};
  if (!list_) LoadChildren();
  CComPtr<IXMLDOMNode> item;
  // An index outside the list leaves the item null, giving no node.
  if (list_) list_->get_item(index, &item);
  return XmlNode(item);
}

std::u16string XmlNode::Text(const WCHAR* defaultText) const {
  if (!node_) return defaultText ? std::u16string(defaultText) : std::u16string();
  CComBSTR text;
  node_->get_text(&text);
  return std::u16string(text.View());
}

std::string XmlNode::TextA(const char* defaultText) const {
  if (!node_) return defaultText ? std::string(defaultText) : std::string();
  return NarrowEachUnit(Text(), '?');
}

std::string XmlNode::TextA(const WCHAR* defaultText) const {
  if (node_) return TextA();
  if (!defaultText) return {};
  // Cut to kMaxDefaultChars before narrowing, so a longer default gives 255 bytes.
  return NarrowEachUnit(std::u16string_view(defaultText).substr(0, kMaxDefaultChars), '?');
}

double XmlNode::DoubleValue(double defaultValue) const {
  if (!node_) return defaultValue;
  return ParseDouble(Text());
}

float XmlNode::FloatValue(float defaultValue) const {
  // IEEE arithmetic rounds beyond the float range to infinity.
  return static_cast<float>(DoubleValue(defaultValue));
}

LONG XmlNode::IntValue(LONG defaultValue) const {
  if (!node_) return defaultValue;
  const std::u16string text = Text();
  // A leading '#' switches to hexadecimal on the rest; without one, _wtol reads the decimal
  // prefix.
  if (!text.empty() && text[0] == u'#') return ScanHex(std::u16string_view(text).substr(1));
  return _wtol(text.c_str());
}
