#pragma once
// A style-folder XML file, plain or scrambled (XmlFiles.h), loaded into the
// document object model, and its root element selected by an XPath query.
//
//   XmlDocument style(folder + u"S00002_Playset2_Title.xml", u"/textstyle");
//   if (style.Root().IsValid()) ...
//
// A scrambled file is unscrambled into a temporary file (utils::TempFile:
// created readable and writable by its user only, and deleted on every way out
// of Load), which the document then loads. Every failure leaves the root
// without a node; nothing here throws.
#include <string_view>

#include "platform/atl/atl.h"
#include "platform/msxml/msxml.h"
#include "timeline/XmlNode.h"

class XmlDocument {
 public:
  XmlDocument() = default;
  // Loads the file (Load); callers test Root().IsValid().
  XmlDocument(std::u16string_view path, const WCHAR* rootXPath);

  // Creates a new document and loads the file into it; true when the root was
  // found. False when the document cannot be created or set up, the
  // document's load fails, a scrambled file cannot be read or its plain copy
  // written, or the root query finds nothing (a file that does not parse).
  bool Load(std::u16string_view path, const WCHAR* rootXPath);
  // The root becomes the first node the query selects ("/properties" when
  // null); true when there is one.
  bool SelectRoot(const WCHAR* rootXPath);

  XmlNode& Root() { return root_; }
  const XmlNode& Root() const { return root_; }

 private:
  XmlNode root_;
  CComPtr<IXMLDOMDocument> document_;
};
