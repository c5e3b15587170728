/*
 * ATL's CComBSTR, owning one BSTR in m_str, which is either null or a string from the Sys*
 * allocator. Every replacement goes through Reset, which stores the new pointer and then frees the
 * old one. Copies allocate by byte length, so embedded NULs survive. Moves and Detach hand the
 * pointer over and leave null behind. Append allocates the joined string and then swaps it in.
 * Comparisons go through View, where null reads as empty.
 */
#pragma once
// An owning BSTR. Narrow text is taken in the process's ANSI code page, as the
// Windows frame does.
#include <cassert>
#include <compare>
#include <cstring>
#include <string>
#include <string_view>
#include <memory>
#include <utility>

#include "platform/com/oleauto.h"
#include "platform/win32/codepage.h"

namespace ATL {

class CComBSTR {
 public:
  CComBSTR() = default;
  // A string of `length` units whose content the caller fills.
  explicit CComBSTR(int length) : m_str(SysAllocStringLen(nullptr, static_cast<UINT>(length))) {}
  // Exactly length units are copied, so text may be longer: (3, u"abcdef") gives "abc".
  CComBSTR(int length, LPCOLESTR text) : m_str(SysAllocStringLen(text, static_cast<UINT>(length))) {}
  CComBSTR(LPCOLESTR text) : m_str(text ? SysAllocString(text) : nullptr) {}
  // Narrow text goes through FromNarrow and so through the ANSI code page; a null pointer stays
  // null rather than becoming empty.
  CComBSTR(LPCSTR text) : m_str(text ? FromNarrow(text) : nullptr) {}
  explicit CComBSTR(std::u16string_view text)
      : m_str(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  explicit CComBSTR(REFGUID guid) : CComBSTR(std::u16string_view(platform::GuidToWide(guid))) {}
  CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
  CComBSTR(CComBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}
  ~CComBSTR() { SysFreeString(m_str); }

  CComBSTR& operator=(const CComBSTR& other) {
    if (this != std::addressof(other)) Reset(other.Copy());
    return *this;
  }
  CComBSTR& operator=(CComBSTR&& other) noexcept {
    if (this != std::addressof(other)) Reset(std::exchange(other.m_str, nullptr));
    return *this;
  }
  CComBSTR& operator=(LPCOLESTR text) {
    if (text != m_str) Reset(text ? SysAllocString(text) : nullptr);
    return *this;
  }
  CComBSTR& operator=(LPCSTR text) {
    Reset(text ? FromNarrow(text) : nullptr);
    return *this;
  }

  operator BSTR() const { return m_str; }
  // For out parameters: the string must be empty, or it would leak.
  BSTR* operator&() {
    assert(!m_str && "CComBSTR: address taken of a string that holds text");
    return &m_str;
  }
  bool operator!() const { return m_str == nullptr; }

  unsigned int Length() const { return SysStringLen(m_str); }
  unsigned int ByteLength() const { return SysStringByteLen(m_str); }
  // SysStringLen of null is 0, so a null string gives an empty view over a literal.
  std::u16string_view View() const { return {m_str ? m_str : u"", Length()}; }

  // A new BSTR with the same units (embedded NULs included); NULL stays NULL.
  BSTR Copy() const {
    if (!m_str) return nullptr;
    // Copying by byte length keeps embedded NULs and odd byte counts, which a copy up to the first
    // NUL would lose.
    return SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), ByteLength());
  }
  HRESULT CopyTo(BSTR* out) const {
    if (!out) return E_POINTER;
    *out = Copy();
    // Only a failed allocation for a non-null source is E_OUTOFMEMORY; copying null writes null
    // and succeeds.
    return (m_str && !*out) ? E_OUTOFMEMORY : S_OK;
  }
  void Attach(BSTR other) {
    // Attaching the pointer already held is a no-op; otherwise Reset would free the string it just
    // stored.
    if (other != m_str) Reset(other);
  }
  BSTR Detach() { return std::exchange(m_str, nullptr); }
  void Empty() { Reset(nullptr); }

  HRESULT Append(LPCOLESTR text, int length) {
    // Zero or negative lengths append nothing, so a null string stays null.
    if (length <= 0) return S_OK;
    const UINT old = Length();
    BSTR joined = SysAllocStringLen(nullptr, old + static_cast<UINT>(length));
    if (!joined) return E_OUTOFMEMORY;
    // Both copies happen before Reset frees the old string, so appending a string to itself works,
    // and a failed allocation leaves it unchanged.
    if (old) std::memcpy(joined, m_str, old * sizeof(OLECHAR));
    std::memcpy(joined + old, text, static_cast<std::size_t>(length) * sizeof(OLECHAR));
    Reset(joined);
    return S_OK;
  }
  HRESULT Append(const CComBSTR& other) { return Append(other.m_str, static_cast<int>(other.Length())); }
  HRESULT Append(LPCOLESTR text) { return text ? Append(text, static_cast<int>(WideLength(text))) : S_OK; }
  HRESULT Append(LPCSTR text) {
    if (!text) return S_OK;
    const std::u16string wide = platform::ToWide(text, CP_ACP);
    return Append(wide.data(), static_cast<int>(wide.size()));
  }
  HRESULT Append(OLECHAR unit) { return Append(&unit, 1); }
  // The length comes from SysStringLen, so embedded NULs in other are appended too.
  HRESULT AppendBSTR(BSTR other) { return Append(other, static_cast<int>(SysStringLen(other))); }
  CComBSTR& operator+=(const CComBSTR& other) {
    Append(other);
    return *this;
  }
  CComBSTR& operator+=(LPCOLESTR text) {
    Append(text);
    return *this;
  }

  // NULL and the empty string compare equal, as BSTRs do.
  friend bool operator==(const CComBSTR& a, const CComBSTR& b) { return a.View() == b.View(); }
  friend bool operator==(const CComBSTR& a, LPCOLESTR b) {
    return a.View() == std::u16string_view(b ? b : u"");
  }
  friend auto operator<=>(const CComBSTR& a, const CComBSTR& b) { return a.View() <=> b.View(); }

  BSTR m_str = nullptr;

 private:
  // The new pointer is stored before the old one is freed.
  void Reset(BSTR replacement) { SysFreeString(std::exchange(m_str, replacement)); }
  static BSTR FromNarrow(LPCSTR text) {
    const std::u16string wide = platform::ToWide(text, CP_ACP);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  }
};

}  // namespace ATL
