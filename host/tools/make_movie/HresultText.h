#pragma once
// HRESULTs in messages: the name of the ones the host's calls give, else hex.
#include <string>

#include "platform/base/hresult.h"

namespace make_movie {

// "E_UNEXPECTED", "S_FALSE", or "0x80070005".
std::string HresultText(HRESULT hr);

}  // namespace make_movie
