/*
 * Turns an HRESULT into its symbolic name by a linear search of a fixed table, and falls back to
 * eight upper-case hex digits for any code the table lacks.
 */
#include "host/tools/make_movie/HresultText.h"

#include <cstdio>

namespace make_movie {
namespace {

struct Named {
  HRESULT hr;
  const char* name;
};
constexpr Named kNames[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_FAIL, "E_FAIL"},
    {E_ACCESSDENIED, "E_ACCESSDENIED"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
};

}  // namespace

std::string HresultText(HRESULT hr) {
  for (const Named& named : kNames)
    if (named.hr == hr) return named.name;
  char text[16];
  // The cast to unsigned prints negative failure codes as their 32-bit pattern; "0x", eight digits
  // and the terminator fit in the 16 bytes.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace make_movie
