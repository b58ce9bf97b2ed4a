// SqlTokenizer: the tokens of the host's SQL dialect (SqlDialect.h), read one at a time.
//
// A token is a word (a name or a keyword), a literal (a number, a text in single quotes, a
// date between # signs, TRUE, FALSE or NULL), a symbol (= < <= > >= <> ( ) , *) or the end.
// Literals are decoded as they are read: a text keeps its characters, a doubled quote made
// single; a date becomes the logbook's stored text (LogDateTime.h); TRUE and FALSE become 1
// and 0. A character outside the dialect, a malformed number or an unterminated literal
// throws EHostError of class "EDatabaseError" naming the problem and its position (Fail).
// The character classes and the keywords are those that the parser and the memory of
// statement shapes share. Part of the dialect library, not of its interface. A tokenizer
// reads one source, which must outlive it; one thread at a time.
#pragma once

#include "Host/SqlDialect/SqlDialect.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace RefHost::Dialect {

enum class TTokenKind { Word, Literal, Symbol, End };

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    std::u16string_view Text;  // the source characters (upper-cased words compare on Upper)
    std::u16string_view Upper; // words only: the source itself when it is upper case
    TSqlValue Value;           // literals only
    std::size_t Position = 0;  // 1-based character position in the source
};

inline bool IsWordStart(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
inline bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
inline bool IsWordChar(char16_t c) {
    return IsWordStart(c) || IsDigit(c);
}

// Whether `upper`, an upper-case word, is one of the dialect's keywords.
bool IsKeyword(std::u16string_view upper);
// `text` with its ASCII letters in upper case.
std::u16string Upper(std::u16string_view text);

// Throws the dialect's error for `what` found at the 1-based `position` of `source`.
[[noreturn]] void Fail(std::u16string_view source, std::size_t position, const std::string& what);

class TTokenizer {
public:
    explicit TTokenizer(std::u16string_view source) : FSource(source) {}

    // Makes `token` the next token of the source (the end once it is used up). The upper-case
    // form of a word that is not upper case lives in the tokenizer until the next call.
    void Next(TToken& token);

    // Decodes the number, text or date literal that starts at `position` (0-based) into
    // `value`. A text or date is written into the text `value` already holds, if any, so that a
    // caller handing the same values round again allocates nothing.
    void LiteralAt(std::size_t position, TSqlValue& value);

private:
    void Word(TToken& token, std::u16string_view text);
    // The literal at FPos, which begins with a digit, a minus sign, a quote or a # sign.
    void DecodeLiteral(TSqlValue& value);
    void Number(TSqlValue& value, std::size_t start);
    void TextLiteral(TSqlValue& value, std::size_t start);
    void DateLiteral(TSqlValue& value, std::size_t start);
    void Symbol(TToken& token, std::size_t start);

    std::u16string_view FSource;
    std::u16string FUpper;
    std::size_t FPos = 0;
};

} // namespace RefHost::Dialect
