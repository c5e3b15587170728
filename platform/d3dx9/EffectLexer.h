#pragma once
// The tokens of an effect source with its comments, directives and macros
// resolved (see EffectSource.h for the subset read).
#include <string>
#include <string_view>
#include <vector>

#include "platform/d3dx9/EffectSource.h"

namespace platform::d3dx9 {

// What the reader stops at: where, and what is wrong.
struct ParseError {
  Position at;
  std::string what;
};

[[noreturn]] inline void Throw(Position at, std::string what) { throw ParseError{at, std::move(what)}; }

struct Token {
  enum Kind { Identifier, Number, String, Punct, End } kind = End;
  std::string text;
  Position at;
};

// The active text's tokens, ending with an End token; throws ParseError.
std::vector<Token> TokenizeEffectSource(std::string_view text, const std::vector<Macro>& macros);

}  // namespace platform::d3dx9
