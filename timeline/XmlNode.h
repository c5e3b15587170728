#pragma once
// One node of a parsed XML document, with the typed readers the style-folder
// files need. An XmlNode without a node is the universal "not found": every
// query on it finds nothing and every reader returns the caller's default, so
// a reader walks a file without testing each step. Nothing here throws.
//
//   XmlNode fade = root.Child("text").Child("anim");
//   float length = fade.Child("@duration").FloatValue(1.5f);
//
// A node may hold a list: the children (loaded by the first Count or Item) or
// the result of SelectNodes, which Count and Item then walk instead.
#include <string>
#include <string_view>

#include "platform/atl/atl.h"
#include "platform/msxml/msxml.h"

class XmlNode {
 public:
  XmlNode() = default;
  // Holds a reference of its own on `node` (may be null).
  explicit XmlNode(IXMLDOMNode* node) : node_(node) {}

  bool IsValid() const { return node_ != nullptr; }
  std::u16string Name() const;
  // The node's type; 0 without a node.
  DOMNodeType Type() const;
  // True for a comment, and for an XmlNode without a node, so that loops that
  // skip comments also skip missing items.
  bool IsComment() const;

  // The first node the XPath query selects with this node as context.
  XmlNode Child(std::u16string_view xpath) const;
  // The same for a query in the ANSI code page.
  XmlNode Child(std::string_view xpath) const;
  // The list becomes the nodes the query selects, in document order.
  void SelectNodes(std::u16string_view xpath);
  // The list becomes the node's children.
  void LoadChildren();
  // Entries of the list (the children unless a list is held); 0 without a node.
  LONG Count();
  // Entry `index` of the list, as Count; no node past the end.
  XmlNode Item(LONG index);

  // The node's text: for an element its text below it, trimmed; for an
  // attribute its value. Without a node the default (empty when null).
  std::u16string Text(const WCHAR* defaultText = nullptr) const;
  // Text narrowed unit by unit as the C runtime's "C" locale does: units up to
  // 255 become the same byte, others '?', so the length stays.
  std::string TextA(const char* defaultText = nullptr) const;
  // The same with a wide default, which is cut to 255 characters.
  std::string TextA(const WCHAR* defaultText) const;
  // The text read by ParseDouble.
  double DoubleValue(double defaultValue) const;
  // DoubleValue narrowed to float (infinite beyond the float range).
  float FloatValue(float defaultValue) const;
  // "#" and hexadecimal digits ("#FF8000"), else a decimal integer as _wtol
  // reads it ("12abc" is 12); a "#" without digits is 0.
  LONG IntValue(LONG defaultValue) const;

 private:
  // Declared in this order so that the list goes before its node.
  CComPtr<IXMLDOMNode> node_;
  CComPtr<IXMLDOMNodeList> list_;
};
