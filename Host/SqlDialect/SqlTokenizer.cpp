/*
 * Splits a UTF-16 statement into words, literals and symbols on demand. Next skips blanks,
 * classifies the character at FPos and advances FPos past the token, decoding any literal as it
 * goes. Token texts are views into the source, or into FUpper for a word that is not upper case,
 * so they last only as long as the source and, for FUpper, until the next call. LiteralAt runs the
 * same decoders at a given offset without reading what lies before it. Every error goes through
 * Fail with a 1-based position.
 */
#include "Host/SqlDialect/SqlTokenizer.h"

#include "Host/Errors/HostError.h"
#include "Host/SqlDialect/LogDateTime.h"
#include "Platform/Locale.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace RefHost::Dialect {

// Literals as views of known length: a view made from a bare literal measures it at run time.
using namespace std::string_view_literals;

namespace {

// The entries are upper case and are matched against upper-cased words. LIMIT is listed so that it
// can never be a name, although the parser only ever emits it itself, in ExistsTest.
constexpr std::array<std::u16string_view, 18> Keywords = {
    u"SELECT"sv, u"FROM"sv,  u"WHERE"sv, u"AND"sv, u"UPDATE"sv, u"SET"sv,
    u"AS"sv,     u"COUNT"sv, u"MIN"sv,   u"MAX"sv, u"TRUE"sv,   u"FALSE"sv,
    u"NULL"sv,   u"ORDER"sv, u"BY"sv,    u"ASC"sv, u"DESC"sv,   u"LIMIT"sv};

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The text `value` holds, emptied; a new one when it holds none.
std::u16string& HeldText(TSqlValue& value) {
    // Reusing a held string keeps its capacity, so decoding into the same value again needs no new
    // allocation.
    if (auto* text = std::get_if<std::u16string>(&value)) {
        text->clear();
        return *text;
    }
    return value.emplace<std::u16string>();
}

} // namespace

// A linear search of the 18 entries; the argument must already be upper case, since "select" is
// not found.
bool IsKeyword(std::u16string_view upper) {
    return std::find(Keywords.begin(), Keywords.end(), upper) != Keywords.end();
}

// Only a to z change: letters outside ASCII, digits and symbols are kept.
std::u16string Upper(std::u16string_view text) {
    std::u16string result(text);
    for (auto& c : result)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return result;
}

[[noreturn]] void Fail(std::u16string_view source, std::size_t position, const std::string& what) {
    // The message gives the whole source, so a fault shows up in its context.
    ThrowDatabaseError("SQL outside the host's dialect: " + what + " at position " +
                       std::to_string(position) + " in \"" + Platform::Utf16ToUtf8(source) + "\"");
}

void TTokenizer::LiteralAt(std::size_t position, TSqlValue& value) {
    // Jumps straight to `position`, which must be the first character of a literal, and leaves
    // FPos just past it.
    FPos = position;
    DecodeLiteral(value);
}

void TTokenizer::Next(TToken& token) {
    while (FPos < FSource.size() && IsBlank(FSource[FPos]))
        ++FPos;
    token.Kind = TTokenKind::End;
    token.Text = {};
    token.Upper = {};
    // Position is 1-based: in "  x" the word x is at position 3.
    token.Position = FPos + 1;
    // An exhausted source returns End again on every further call.
    if (FPos == FSource.size()) {
        token.Value = std::monostate{};
        return;
    }
    const std::size_t start = FPos;
    const char16_t c = FSource[FPos];
    if (IsWordStart(c)) {
        while (FPos < FSource.size() && IsWordChar(FSource[FPos]))
            ++FPos;
        Word(token, FSource.substr(start, FPos - start));
    } else if (IsDigit(c) || c == u'\'' || c == u'#' ||
               (c == u'-' && FPos + 1 < FSource.size() && IsDigit(FSource[FPos + 1]))) {
        DecodeLiteral(token.Value);
        token.Kind = TTokenKind::Literal;
        // Text covers the whole literal as written, quotes or # signs included.
        token.Text = FSource.substr(start, FPos - start);
    } else {
        Symbol(token, start);
    }
}

void TTokenizer::Word(TToken& token, std::u16string_view text) {
    std::u16string_view upper = text;
    // FUpper is filled only when a lower-case letter is present; otherwise Upper views the source
    // itself and nothing is allocated.
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= u'a' && c <= u'z'; })) {
        FUpper = Upper(text);
        upper = FUpper;
    }
    token.Text = text;
    // TRUE and FALSE leave Upper empty, so the parser's keyword checks never match them; NULL
    // keeps its Upper.
    if (upper == u"TRUE"sv || upper == u"FALSE"sv) {
        token.Kind = TTokenKind::Literal;
        token.Value = std::int64_t{upper == u"TRUE"sv ? 1 : 0};
    } else if (upper == u"NULL"sv) {
        token.Kind = TTokenKind::Literal;
        token.Value = std::monostate{};
        token.Upper = upper;
    } else {
        token.Kind = TTokenKind::Word;
        token.Value = std::monostate{};
        token.Upper = upper;
    }
}

void TTokenizer::DecodeLiteral(TSqlValue& value) {
    const std::size_t start = FPos;
    if (FSource[start] == u'\'')
        TextLiteral(value, start);
    else if (FSource[start] == u'#')
        DateLiteral(value, start);
    else
        Number(value, start);
}

void TTokenizer::Number(TSqlValue& value, std::size_t start) {
    ++FPos; // sign or first digit
    bool fraction = false;
    // The first character is always taken, being a sign or a digit; then digits and dots run on,
    // and a second dot fails, as in "1.2.3".
    while (FPos < FSource.size() && (IsDigit(FSource[FPos]) || FSource[FPos] == u'.')) {
        if (FSource[FPos] == u'.') {
            if (fraction)
                Fail(FSource, FPos + 1, "a malformed number");
            fraction = true;
        }
        ++FPos;
    }
    // A letter stuck to the digits, as in "12abc", is refused instead of being read as a number
    // followed by a word.
    if (FPos < FSource.size() && IsWordStart(FSource[FPos]))
        Fail(FSource, FPos + 1, "a malformed number");
    const std::string ascii = Platform::Utf16ToUtf8(FSource.substr(start, FPos - start));
    if (fraction) {
        value = std::stod(ascii);
    } else {
        std::int64_t integer = 0;
        auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), integer);
        // The whole text must convert: "99999999999999999999" overflows std::int64_t and fails at
        // the number's first character.
        if (error != std::errc() || end != ascii.data() + ascii.size())
            Fail(FSource, start + 1, "a number out of range");
        value = integer;
    }
}

// 'O''Brien' yields O'Brien: the text up to each quote is appended, and a quote directly followed
// by another adds one quote and goes on.
void TTokenizer::TextLiteral(TSqlValue& value, std::size_t start) {
    std::u16string& text = HeldText(value);
    ++FPos;
    for (;;) {
        const auto quote = FSource.find(u'\'', FPos);
        if (quote == std::u16string_view::npos)
            Fail(FSource, start + 1, "an unterminated text literal");
        text.append(FSource.substr(FPos, quote - FPos));
        FPos = quote + 1;
        if (FPos < FSource.size() && FSource[FPos] == u'\'') { // a doubled quote
            text.push_back(u'\'');
            ++FPos;
            continue;
        }
        break;
    }
}

void TTokenizer::DateLiteral(TSqlValue& value, std::size_t start) {
    const auto close = FSource.find(u'#', start + 1);
    if (close == std::u16string_view::npos)
        Fail(FSource, start + 1, "an unterminated date literal");
    const auto body = FSource.substr(start + 1, close - start - 1);
    // A date's text is short and ASCII: it is read from a narrow copy on the stack.
    std::array<char, 24> narrow{};
    const bool ascii = body.size() <= narrow.size() &&
                       std::all_of(body.begin(), body.end(), [](char16_t c) { return c < 0x80; });
    if (ascii)
        std::copy(body.begin(), body.end(), narrow.begin());
    auto date =
        ascii ? ParseLogDateTime(std::string_view(narrow.data(), body.size())) : std::nullopt;
    if (!date)
        Fail(FSource, start + 1,
             "a date literal that is not a real yyyy-mm-dd [hh:mm] date (#" +
                 Platform::Utf16ToUtf8(body) + "#)");
    // FPos moves on only after the date is accepted.
    FPos = close + 1;
    date->AssignStoredText16(HeldText(value));
}

void TTokenizer::Symbol(TToken& token, std::size_t start) {
    // Two-character operators are <=, <> and >=; "=<" is read as "=" then "<".
    const char16_t next = FPos + 1 < FSource.size() ? FSource[FPos + 1] : u'\0';
    std::size_t length = 1;
    switch (FSource[FPos]) {
    case u'<':
        length = next == u'=' || next == u'>' ? 2 : 1;
        break;
    case u'>':
        length = next == u'=' ? 2 : 1;
        break;
    case u'=':
    case u'(':
    case u')':
    case u',':
    case u'*':
        break;
    // Any other character, such as ';' or '!', ends the statement with an error.
    default:
        Fail(FSource, start + 1,
             "an unexpected character '" + Platform::Utf16ToUtf8(FSource.substr(FPos, 1)) + "'");
    }
    token.Kind = TTokenKind::Symbol;
    token.Value = std::monostate{};
    token.Text = FSource.substr(FPos, length);
    FPos += length;
}

} // namespace RefHost::Dialect
