/*
 * Checks that XmlDocument loads a plain file in place and a scrambled file through a temporary
 * plain copy, that both give the same root, and that each failure shown leaves neither a root nor
 * a leftover file in the fixture's temporary folder. SpyOnLoads registers SpyFactory over the DOM
 * document class for the rest of a test, so the loader's documents are SpyDocument wrappers. Each
 * load records into a shared LoadSeen what the named file looked like before forwarding to the
 * real document.
 */
#include "timeline/XmlDocument.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/com/LayerObject.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"
#include "timeline/TempFile.h"
#include "timeline/testing/XmlFixture.h"

namespace {

using platform::com::ComRef;
using platform::com::LayerObject;
using xml_testing::XmlFixture;

// Declares UTF-8 and holds é as two bytes, which must come back as one character from both the
// plain and the scrambled form.
constexpr char kPlain[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<properties>\n  <title>caf\xC3\xA9</title>\n</properties>\n";

// What the document was handed when its load began.
struct LoadSeen {
  std::u16string path;
  // The owner, group and other permission bits of the file; stays 0 when stat fails.
  unsigned mode = 0;
  std::string content;
  bool closed = false;  // no one holds the file open
  bool kept = false;    // the file stayed through a purge of leftover temporary files
};

// Stands in for the document class: notes what the file named by `load` looks
// like, then hands every call to a real document.
class SpyDocument final : public LayerObject<IXMLDOMDocument> {
 public:
  SpyDocument(ComRef<IXMLDOMDocument> real, std::shared_ptr<LoadSeen> seen)
      : real_(std::move(real)), seen_(std::move(seen)) {}

  STDMETHODIMP put_async(VARIANT_BOOL v) override { return real_->put_async(v); }
  STDMETHODIMP put_validateOnParse(VARIANT_BOOL v) override { return real_->put_validateOnParse(v); }
  STDMETHODIMP put_resolveExternals(VARIANT_BOOL v) override { return real_->put_resolveExternals(v); }
  // Everything is recorded before the real load, because the copy is gone once Load returns; only
  // the BSTR form of the source is read.
  STDMETHODIMP load(VARIANT source, VARIANT_BOOL* ok) override {
    seen_->path.assign(source.bstrVal, SysStringLen(source.bstrVal));
    const std::string native = platform::NativePath(seen_->path);
    struct stat st {};
    if (stat(native.c_str(), &st) == 0) seen_->mode = st.st_mode & 0777;
    std::ostringstream content;
    content << std::ifstream(native, std::ios::binary).rdbuf();
    seen_->content = content.str();
    // A writer that still held the file would refuse to share writing.
    HANDLE file =
        CreateFileA(platform::AnsiPath(native).c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    seen_->closed = file != INVALID_HANDLE_VALUE;
    if (seen_->closed) CloseHandle(file);
    // What any other process or thread making a temporary file does meanwhile.
    utils::PurgeTempFiles();
    // Checked after the purge: true only when the purge left the copy in place.
    seen_->kept = stat(native.c_str(), &st) == 0;
    return real_->load(source, ok);
  }
  STDMETHODIMP get_nodeName(BSTR* name) override { return real_->get_nodeName(name); }
  STDMETHODIMP get_nodeType(DOMNodeType* type) override { return real_->get_nodeType(type); }
  STDMETHODIMP get_childNodes(IXMLDOMNodeList** list) override { return real_->get_childNodes(list); }
  STDMETHODIMP get_text(BSTR* text) override { return real_->get_text(text); }
  STDMETHODIMP selectNodes(BSTR query, IXMLDOMNodeList** list) override { return real_->selectNodes(query, list); }
  STDMETHODIMP selectSingleNode(BSTR query, IXMLDOMNode** node) override {
    return real_->selectSingleNode(query, node);
  }

 private:
  ComRef<IXMLDOMDocument> real_;
  std::shared_ptr<LoadSeen> seen_;
};

// Hands out spies over documents of the class it hides.
class SpyFactory final : public LayerObject<IClassFactory> {
 public:
  SpyFactory(ComRef<IClassFactory> real, std::shared_ptr<LoadSeen> seen)
      : real_(std::move(real)), seen_(std::move(seen)) {}
  // The real document is made without an outer object; the spy wrapper is the one aggregated under
  // outer and asked for riid.
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    ComRef<IXMLDOMDocument> document;
    const HRESULT hr = real_->CreateInstance(nullptr, IID_PPV_ARGS(document.put()));
    if (FAILED(hr)) return hr;
    return platform::com::CreateLayerObject<SpyDocument>(outer, riid, ppv, std::move(document), seen_);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  ComRef<IClassFactory> real_;
  std::shared_ptr<LoadSeen> seen_;
};

class XmlDocumentTest : public XmlFixture {
 protected:
  // The document class replaced by a spy for the test's remainder.
  std::shared_ptr<LoadSeen> SpyOnLoads() {
    auto seen = std::make_shared<LoadSeen>();
    ComRef<IClassFactory> real;
    EXPECT_EQ(CoGetClassObject(CLSID_DOMDocument, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(real.put())), S_OK);
    auto spy = platform::com::MakeLayerObject<SpyFactory>(std::move(real), seen);
    // A multiple-use registration serves every creation of the class in this process until
    // TearDown revokes it by the cookie.
    EXPECT_EQ(CoRegisterClassObject(CLSID_DOMDocument, spy.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
              S_OK);
    return seen;
  }
  void TearDown() override {
    // Revoked before the fixture tears down, so later tests create real documents.
    if (cookie_) CoRevokeClassObject(cookie_);
    XmlFixture::TearDown();
  }

  DWORD cookie_ = 0;
};

TEST_F(XmlDocumentTest, PlainAndScrambledFilesGiveTheSameRoot) {
  XmlDocument plain(WriteFile("plain.xml", kPlain), nullptr);
  XmlDocument scrambled(WriteScrambled("scrambled.xml", kPlain), nullptr);
  ASSERT_TRUE(plain.Root().IsValid());
  ASSERT_TRUE(scrambled.Root().IsValid());
  EXPECT_EQ(plain.Root().Name(), u"properties");
  EXPECT_EQ(scrambled.Root().Child(u"title").Text(), u"caf\u00E9");
  EXPECT_EQ(plain.Root().Child(u"title").Text(), u"caf\u00E9");
  EXPECT_TRUE(temp.Names().empty()) << "the plain copy is gone";

  // SelectRoot re-queries the loaded document, and a query that finds nothing clears the root.
  EXPECT_TRUE(scrambled.SelectRoot(u"/properties/title"));
  EXPECT_EQ(scrambled.Root().Text(), u"caf\u00E9");
  EXPECT_FALSE(scrambled.SelectRoot(u"/textstyle"));
  EXPECT_FALSE(scrambled.Root().IsValid());
  EXPECT_FALSE(XmlDocument().SelectRoot(nullptr)) << "nothing loaded";
}

TEST_F(XmlDocumentTest, AScrambledFileLoadsFromAPrivateClosedCopyOfItsPlainText) {
  auto seen = SpyOnLoads();
  XmlDocument document(WriteScrambled("scrambled.xml", kPlain), u"/properties");
  EXPECT_TRUE(document.Root().IsValid());
  const std::string copy = platform::NativePath(seen->path);
  EXPECT_EQ(std::filesystem::path(copy).parent_path(), temp.path());
  // 0600: readable and writable by the owner only.
  EXPECT_EQ(seen->mode, 0600u);
  EXPECT_EQ(seen->content, kPlain);
  EXPECT_TRUE(seen->closed);
  EXPECT_TRUE(seen->kept) << "held against deletion until it is read";
  // The copy is deleted once Load returns.
  EXPECT_FALSE(std::filesystem::exists(copy));

  const std::u16string plainPath = WriteFile("plain.xml", kPlain);
  EXPECT_TRUE(document.Load(plainPath, nullptr));
  EXPECT_EQ(seen->path, plainPath) << "a plain file is loaded where it is";
}

// Files not beginning with "<?xml" are treated as scrambled, so an undeclared document, one behind
// a byte-order mark, or a three-byte fragment unscramble into non-XML and give no root; the
// temporary folder must still end empty.
TEST_F(XmlDocumentTest, FilesThatGiveNoRootLeaveNoCopy) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The plain text XORed with one repeated byte, a key other than the loader's, so it unscrambles
  // to no XML.
  std::string otherKey(sizeof kPlain - 1, '\0');
  for (std::size_t i = 0; i < otherKey.size(); ++i) otherKey[i] = static_cast<char>(kPlain[i] ^ 0x5A);
  const Case cases[] = {
      {"three bytes", "<a>"},
      {"empty", ""},
      {"malformed plain", "<?xml version=\"1.0\"?><properties>"},
      {"scrambled with another key", otherKey},
      {"plain without a declaration", "<properties/>"},
      {"byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><properties/>"},
  };
  for (const Case& c : cases) {
    XmlDocument document(WriteFile("bad.xml", c.bytes), nullptr);
    EXPECT_FALSE(document.Root().IsValid()) << c.name;
    EXPECT_TRUE(temp.Names().empty()) << c.name;
  }
  XmlDocument missing;
  // A path that does not exist fails the load.
  EXPECT_FALSE(missing.Load(WriteFile("x.xml", "") + u".missing", nullptr));
  EXPECT_FALSE(missing.Root().IsValid());
}

// An empty file is not plain, and WritePlainCopy refuses empty contents, so load is never called
// and the spy records no path.
TEST_F(XmlDocumentTest, AnEmptyFileIsNeverLoaded) {
  auto seen = SpyOnLoads();
  XmlDocument document(WriteFile("empty.xml", ""), nullptr);
  EXPECT_FALSE(document.Root().IsValid());
  EXPECT_TRUE(seen->path.empty());
}

// Each listed call fails in turn, whether while setting up the document or while writing the
// temporary copy; Load must return false with no root and no copy left behind.
TEST_F(XmlDocumentTest, EachFailingCallEndsLoadWithoutARootOrACopy) {
  const std::u16string path = WriteScrambled("scrambled.xml", kPlain);
  struct Case {
    const char* call;
    std::int32_t code;
  };
  const Case cases[] = {
      {"CoCreateInstance", E_OUTOFMEMORY},
      {"IXMLDOMDocument::put_async", E_FAIL},
      {"IXMLDOMDocument::put_validateOnParse", E_FAIL},
      {"IXMLDOMDocument::put_resolveExternals", E_FAIL},
      {"IXMLDOMDocument::load", E_ACCESSDENIED},
      {"GetTempPathA", ERROR_PATH_NOT_FOUND},
      {"GetTempFileNameA", ERROR_DISK_FULL},
      {"CreateFileA", ERROR_ACCESS_DENIED},
      {"WriteFile", ERROR_DISK_FULL},
  };
  for (const Case& c : cases) {
    platform::fault::Inject({.call = c.call, .code = c.code, .count = -1, .subject = {}});
    XmlDocument document;
    EXPECT_FALSE(document.Load(path, nullptr)) << c.call;
    EXPECT_FALSE(document.Root().IsValid()) << c.call;
    EXPECT_TRUE(temp.Names().empty()) << c.call;
    platform::fault::Reset();
    // Load starts over with a new document, so the same object loads once faults are reset.
    EXPECT_TRUE(document.Load(path, nullptr)) << c.call << " no longer fails";
  }
}

}  // namespace
