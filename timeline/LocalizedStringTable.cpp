/*
 * Picks a text from a constant language table for the module-wide current language, falls back to
 * 1033 and then to the table's first row, and hands the text out as a newly allocated BSTR.
 */
#include "timeline/LocalizedStringTable.h"

#include <string_view>

#include "platform/com/oleauto.h"
#include "platform/win32/codepage.h"

namespace {

constexpr LONG kFallbackLangId = 1033;

// Internal linkage in a library linked into each module: every module keeps its
// own language, as each DLL does on Windows.
LONG currentLangId = kFallbackLangId;

// Linear scan up to the terminator row whose id is 0; the first matching row wins, so a later row
// with the same id is never reached.
const LocalizedStringRow* FindRow(const LocalizedStringRow* table, LONG langId) {
  for (const LocalizedStringRow* row = table; row->langId != 0; ++row) {
    if (row->langId == langId) return row;
  }
  return nullptr;
}

}  // namespace

LocalizedStringTable::LocalizedStringTable(const LocalizedStringRow* table) { SetTable(table); }

void LocalizedStringTable::SetTable(const LocalizedStringRow* table) { table_ = table; }

bool LocalizedStringTable::Get(BSTR& text) const {
  // The caller's old string is released first on both paths, so `text` never keeps its previous
  // content.
  SysFreeString(text);
  if (!table_) {
    text = SysAllocString(u"");
    return false;
  }
  const LocalizedStringRow* row = FindRow(table_, currentLangId);
  const bool exact = row != nullptr;
  if (!row) row = FindRow(table_, kFallbackLangId);
  // Example: language 1049 in a table holding only 1031 and 1036 gives the 1031 row, and the
  // result is false.
  if (!row) row = table_;
  // A row with a null text yields an empty string.
  std::u16string wide = platform::Utf8ToWide(row->text ? std::string_view(row->text) : std::string_view());
  text = SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
  return exact;
}

bool LocalizedStringTable::CopyTo(BSTR* out) const {
  if (!out) return false;
  BSTR text = nullptr;
  bool exact = Get(text);
  *out = SysAllocStringLen(text, SysStringLen(text));
  SysFreeString(text);
  return exact;
}

void LocalizedStringTable::SetCurrentLangId(const LONG& langId) { currentLangId = langId; }

LONG LocalizedStringTable::GetCurrentLangId() { return currentLangId; }
