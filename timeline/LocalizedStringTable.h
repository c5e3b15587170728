#pragma once
// User-visible texts in several languages, answered in the module's current
// language.
#include "platform/base/types.h"

// One row of a text table: a Windows language id and the text in UTF-8. A table
// is constant data of the module and ends with the row {0, ""}.
struct LocalizedStringRow {
  LONG langId;
  const char* text;
};

// Refers to one table (without owning it) and hands out its row for the
// current language as a BSTR.
class LocalizedStringTable {
 public:
  explicit LocalizedStringTable(const LocalizedStringRow* table = nullptr);

  void SetTable(const LocalizedStringRow* table);

  // Frees `text` and replaces it by the first row of the current language, else
  // the first 1033 row, else the first row (the terminator's empty text for an
  // empty table). True only when the current language has a row; without a
  // table `text` becomes empty and the result is false.
  bool Get(BSTR& text) const;
  // Get into a fresh BSTR that the caller owns, stored through `out` without
  // freeing what it held. False, with nothing changed, for a null `out`.
  bool CopyTo(BSTR* out) const;

  // The language every table of this module answers in; 1033 when the module
  // loads. One value per module, without a lock: the tables are used on the
  // host's thread.
  static void SetCurrentLangId(const LONG& langId);
  static LONG GetCurrentLangId();

 private:
  const LocalizedStringRow* table_ = nullptr;
};
