/*
 * Builds the command text the options are cut from: the default /TITLE1, then the trimmed tail.
 * The tail keeps its typed case when full upper-casing differs from the a-z upper-casing nowhere;
 * otherwise the upper-cased tail is used. rewriteQuotedValues blanks the '=' before each quote, so
 * a blank-split tokenizer returns the quoted value as its own token.
 */
#include "options/command_text.h"

#include "util/text_helpers.h"

namespace folioset {

namespace {

constexpr std::string_view kDefaultPrefix = "/TITLE1=\"Page ^B\"";

}  // namespace

std::string typedTail(std::string_view tail) {
  size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  tail.remove_prefix(start);
  // The explicit length keeps the NUL in the set of cut characters.
  size_t end = tail.find_first_of(std::string_view("\r\0", 2));
  return std::string(tail.substr(0, end));
}

std::string upperTail(std::string_view caseKeptTail) {
  std::string result = typedTail(caseKeptTail);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string firstPassCommandText(std::string_view caseKeptTail) {
  const std::string upper = trimLeadingBlanks(upperCase(caseKeptTail));
  std::string tail = upperTail(caseKeptTail);
  if (upper == tail) tail = trimBlanks(caseKeptTail);
  std::string text(kDefaultPrefix);
  text += ' ';
  text += tail;
  return text;
}

std::string rewriteQuotedValues(std::string text) {
  for (size_t p = text.find("=\""); p != std::string::npos;
       p = text.find("=\"", p + 1))
    text[p] = ' ';
  return text;
}

}  // namespace folioset
