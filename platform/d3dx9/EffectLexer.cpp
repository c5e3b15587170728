/*
 * Turns effect source text into a flat token list. Lexer walks the text a character at a time,
 * skipping blanks and comments and reading any preprocessor line that starts with '#'. It emits
 * tokens only while every enclosing conditional branch is active. Object-like macros are kept as
 * pre-tokenized bodies and expanded recursively as tokens are emitted. Directive arguments and
 * macro bodies go through a nested Lexer that reuses Next and SkipBlockComment. Failures throw
 * ParseError with a line and column, and the list always ends in an End token.
 */
#include "platform/d3dx9/EffectLexer.h"

#include <map>

namespace platform::d3dx9 {
namespace {

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Macros may expand to macros; a chain deeper than this is a loop.
constexpr int kMaxExpansion = 32;

// Comments, directives and macros resolved: the tokens of the active text.
class Lexer {
 public:
  Lexer(std::string_view text, const std::vector<Macro>& macros) : text_(text) {
    // Each supplied macro is object-like and its text is tokenized once, here, at a default
    // position; a later entry with the same name replaces an earlier one.
    for (const auto& [name, definition] : macros) macros_[name] = Definition{false, Tokenize(definition, {})};
  }

  std::vector<Token> Run() {
    std::vector<Token> out;
    bool lineStart = true;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        Advance();
        lineStart = true;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        Advance();
        continue;
      }
      if (c == '/' && Peek(1) == '/') {
        while (pos_ < text_.size() && text_[pos_] != '\n') Advance();
        continue;
      }
      if (c == '/' && Peek(1) == '*') {
        SkipBlockComment();
        continue;
      }
      // Directives are read even in skipped text so that nested #ifdef, #else and #endif keep the
      // condition stack balanced.
      if (c == '#' && lineStart) {
        Directive();
        continue;
      }
      lineStart = false;
      // In skipped text Next only moves past the token, which is then dropped.
      Token t = Next();
      if (Active()) Emit(t, out, 0);
    }
    if (!conditions_.empty()) Throw(conditions_.back().at, "#" + conditions_.back().directive + " without #endif");
    out.push_back(Token{Token::End, "", Here()});
    return out;
  }

 private:
  struct Definition {
    bool functionLike;
    std::vector<Token> tokens;
  };
  // taken is only ever true when the parent was active, so checking the innermost entry, as Active
  // does, covers the whole nesting.
  struct Condition {
    bool parentActive;
    bool taken;  // this branch is active
    bool seenElse;
    std::string directive;
    Position at;
  };

  Position Here() const { return {line_, column_}; }
  char Peek(std::size_t ahead) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  void Advance() {
    if (text_[pos_] == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    ++pos_;
  }
  bool Active() const { return conditions_.empty() || conditions_.back().taken; }

  void SkipBlockComment() {
    Position start = Here();
    Advance();
    Advance();
    while (pos_ < text_.size() && !(text_[pos_] == '*' && Peek(1) == '/')) Advance();
    if (pos_ >= text_.size()) Throw(start, "unterminated comment");
    Advance();
    Advance();
  }

  // One token at the current position (not whitespace or a comment).
  Token Next() {
    Token t;
    t.at = Here();
    char c = text_[pos_];
    std::size_t start = pos_;
    if (IsIdentStart(c)) {
      t.kind = Token::Identifier;
      while (pos_ < text_.size() && IsIdentChar(text_[pos_])) Advance();
    } else if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
      // A number runs over letters, digits and dots, so suffixes and exponents stay in one token,
      // and it takes '+' or '-' only right after 'e' or 'E': '1.5e-3f' is one token, while '2-1'
      // gives '2', '-', '1'.
      t.kind = Token::Number;
      while (pos_ < text_.size() &&
             (IsIdentChar(text_[pos_]) || text_[pos_] == '.' ||
              ((text_[pos_] == '+' || text_[pos_] == '-') && (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E'))))
        Advance();
    } else if (c == '"') {
      // A string cannot cross a line, and its text keeps both quotes.
      t.kind = Token::String;
      Advance();
      while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n') Advance();
      if (pos_ >= text_.size() || text_[pos_] != '"') Throw(t.at, "unterminated string");
      Advance();
    } else if (std::string_view("{}()[];:,=<>+-*/.&|!?~%^").find(c) != std::string_view::npos) {
      // Each punctuation character is its own token, so '<=' arrives as '<' then '='.
      t.kind = Token::Punct;
      Advance();
    } else {
      if (!Active()) {  // skipped text may hold anything
        Advance();
        t.kind = Token::Punct;
      } else {
        Throw(t.at, "unexpected character");
      }
    }
    t.text.assign(text_.substr(start, pos_ - start));
    return t;
  }

  // Only object-like macros expand, recursively, so a body may name other macros; each expanded
  // token takes the position of the name it replaced. '#define A A' recurses to kMaxExpansion and
  // throws. A function-like macro's name passes through unchanged.
  void Emit(const Token& t, std::vector<Token>& out, int depth) {
    if (t.kind == Token::Identifier) {
      auto it = macros_.find(t.text);
      if (it != macros_.end() && !it->second.functionLike) {
        if (depth >= kMaxExpansion) Throw(t.at, "macro '" + t.text + "' expands without end");
        for (Token expanded : it->second.tokens) {
          expanded.at = t.at;
          Emit(expanded, out, depth + 1);
        }
        return;
      }
    }
    out.push_back(t);
  }

  // The tokens of a macro definition or a directive's argument text.
  std::vector<Token> Tokenize(std::string_view text, Position at) {
    // The nested lexer has no macros or conditions, so its text is always active and an unexpected
    // character throws; a '//' ends the text because the rest is a comment.
    Lexer inner(text, {});
    inner.line_ = at.line;
    inner.column_ = at.column;
    std::vector<Token> out;
    while (inner.pos_ < inner.text_.size()) {
      char c = inner.text_[inner.pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        inner.Advance();
      } else if (c == '/' && inner.Peek(1) == '*') {
        inner.SkipBlockComment();
      } else if (c == '/' && inner.Peek(1) == '/') {
        break;
      } else {
        out.push_back(inner.Next());
      }
    }
    return out;
  }

  // Gathers the text up to the line end, turning each backslash-newline (or backslash-CR-LF) and
  // each block comment into one space, then splits off the directive name.
  void Directive() {
    Position at = Here();
    Advance();  // '#'
    // The directive's text runs to the end of the line, continued by '\'.
    std::string line;
    Position argsAt = Here();
    while (pos_ < text_.size() && text_[pos_] != '\n') {
      if (text_[pos_] == '\\' && (Peek(1) == '\n' || (Peek(1) == '\r' && Peek(2) == '\n'))) {
        Advance();
        while (text_[pos_] != '\n') Advance();
        Advance();
        line += ' ';
        continue;
      }
      if (text_[pos_] == '/' && Peek(1) == '*') {
        SkipBlockComment();
        line += ' ';
        continue;
      }
      if (text_[pos_] == '/' && Peek(1) == '/') {
        while (pos_ < text_.size() && text_[pos_] != '\n') Advance();
        break;
      }
      line += text_[pos_];
      Advance();
    }
    std::size_t i = line.find_first_not_of(" \t");
    // The name ends at a blank or '(': for '# define A 1' the name is 'define' and rest is ' A 1'.
    std::size_t end = i == std::string::npos ? i : line.find_first_of(" \t(", i);
    std::string name = i == std::string::npos ? "" : line.substr(i, end == std::string::npos ? end : end - i);
    std::string rest = end == std::string::npos ? "" : line.substr(end);
    auto argument = [&]() {
      std::vector<Token> args = Tokenize(rest, argsAt);
      if (args.size() != 1 || args[0].kind != Token::Identifier) Throw(at, "#" + name + " needs one name");
      return args[0].text;
    };

    // In skipped text a nested conditional is pushed never taken with parentActive false, so
    // neither it nor its #else can turn text on, and #if is not rejected there.
    if (name == "ifdef" || name == "ifndef" || name == "if") {
      if (!Active()) {
        conditions_.push_back({false, false, false, name, at});
        return;
      }
      if (name == "if") Throw(at, "#if is not supported (use #ifdef or #ifndef)");
      bool defined = macros_.count(argument()) > 0;
      conditions_.push_back({true, name == "ifdef" ? defined : !defined, false, name, at});
    } else if (name == "else") {
      if (conditions_.empty() || conditions_.back().seenElse) Throw(at, "#else without #ifdef");
      Condition& c = conditions_.back();
      c.seenElse = true;
      // Example: in active text, '#ifdef X' with X undefined pushes taken false, and its #else
      // sets taken true.
      c.taken = c.parentActive && !c.taken;
    } else if (name == "endif") {
      if (conditions_.empty()) Throw(at, "#endif without #ifdef");
      conditions_.pop_back();
    } else if (!Active()) {
      return;  // other directives in skipped text do nothing
    } else if (name == "define") {
      std::size_t n = rest.find_first_not_of(" \t");
      if (n == std::string::npos || !IsIdentStart(rest[n])) Throw(at, "#define needs a name");
      std::size_t e = n;
      while (e < rest.size() && IsIdentChar(rest[e])) ++e;
      std::string macro = rest.substr(n, e - n);
      // A macro is function-like only when '(' directly follows its name: '#define F (x)' is
      // object-like with body '(x)'. A function-like macro keeps no body but still counts as
      // defined for #ifdef.
      bool functionLike = e < rest.size() && rest[e] == '(';
      macros_[macro] = Definition{functionLike, functionLike ? std::vector<Token>{} : Tokenize(rest.substr(e), at)};
    } else if (name == "undef") {
      macros_.erase(argument());
    } else if (name == "pragma") {
      return;
    } else {
      Throw(at, "unsupported directive #" + name);
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1, column_ = 1;
  std::map<std::string, Definition> macros_;
  std::vector<Condition> conditions_;
};

}  // namespace

std::vector<Token> TokenizeEffectSource(std::string_view text, const std::vector<Macro>& macros) {
  return Lexer(text, macros).Run();
}

}  // namespace platform::d3dx9
