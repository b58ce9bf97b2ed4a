/*
 * Parses one dialect statement by recursive descent while writing its SQLite text. TParser keeps
 * the source, a tokenizer and one look-ahead token; each grammar method checks the look-ahead,
 * consumes it with Take or Literal and appends output with Emit. Keywords go out in upper case,
 * names and operators as written, blanks only where the methods place them, and literals as "?"
 * with their values pushed to the parameters in source order. Any mismatch goes through Expected,
 * which throws at the look-ahead's position. Statement and ExistsTest move the result out, so a
 * parser serves one call.
 */
#include "Host/SqlDialect/SqlParser.h"

#include "Host/Errors/HostError.h"
#include "Platform/Locale.h"

#include <algorithm>
#include <array>

namespace RefHost::Dialect {

// Literals as views of known length: a view made from a bare literal measures it at run time.
using namespace std::string_view_literals;

namespace {

// The plug-ins' statements bind at most about a dozen values.
constexpr std::size_t TypicalValues = 12;

// A plain name starts with a letter or underscore and has only word characters, and its upper-case
// form is no keyword: "Log_1" passes, while "1Log", "from" and "my table" fail.
bool IsPlainName(std::u16string_view name) {
    return !name.empty() && IsWordStart(name[0]) &&
           std::all_of(name.begin(), name.end(), IsWordChar) && !IsKeyword(Upper(name));
}

} // namespace

TParser::TParser(std::u16string_view source, std::vector<std::size_t>* literalOffsets)
    : FSource(source), FTokenizer(source), FLiteralOffsets(literalOffsets) {
    // Primes the look-ahead, so Peek is valid from the first grammar call on.
    FTokenizer.Next(FToken);
    FResult.Sql.reserve(source.size() + 16); // literals shrink to "?", an exists test grows
    FResult.Parameters.reserve(TypicalValues);
}

TSqlStatement TParser::Statement() {
    if (Peek().Upper == u"SELECT"sv) {
        Select();
    } else if (Peek().Upper == u"UPDATE"sv) {
        FResult.Kind = TSqlStatementKind::Update;
        Update();
    } else {
        Expected("SELECT or UPDATE");
    }
    ExpectEnd();
    // Moving out leaves FResult unspecified, so a second call on this parser would not give the
    // statement again.
    return std::move(FResult);
}

// The table goes into the SQL text unchecked; only the condition is parsed.
TSqlStatement TParser::ExistsTest(std::u16string_view table) {
    Emit(u"SELECT 1 FROM "sv);
    Emit(table);
    Emit(u" WHERE "sv);
    Condition();
    ExpectEnd();
    Emit(u" LIMIT 1"sv);
    return std::move(FResult);
}

// The returned view points into the source, not into the token, so it stays valid after Next
// overwrites FToken.
std::u16string_view TParser::Take() {
    const std::u16string_view text = FToken.Text;
    FTokenizer.Next(FToken);
    return text;
}

bool TParser::PeekSymbol(std::u16string_view symbol) const {
    return Peek().Kind == TTokenKind::Symbol && Peek().Text == symbol;
}

// Reports the look-ahead token, which is the first one that did not fit; Fail never returns.
void TParser::Expected(const std::string& what) const {
    const auto& token = Peek();
    Fail(FSource, token.Position,
         "expected " + what + " but found " +
             (token.Kind == TTokenKind::End ? std::string("the end")
                                            : "'" + Platform::Utf16ToUtf8(token.Text) + "'"));
}

void TParser::ExpectEnd() const {
    if (Peek().Kind != TTokenKind::End)
        Expected("the end of the statement");
}

// The match is on Upper, so "select" is accepted, but the canonical `keyword` is what gets
// emitted, never the source spelling.
void TParser::Keyword(std::u16string_view keyword) {
    if (Peek().Kind != TTokenKind::Word || Peek().Upper != keyword)
        Expected(Platform::Utf16ToUtf8(keyword));
    Take();
    Emit(keyword);
}

void TParser::SpacedKeyword(std::u16string_view keyword) {
    Emit(u" "sv);
    Keyword(keyword);
    Emit(u" "sv);
}

void TParser::Symbol(std::u16string_view symbol) {
    if (!PeekSymbol(symbol))
        Expected("'" + Platform::Utf16ToUtf8(symbol) + "'");
    Take();
    Emit(symbol);
}

// Names keep their source spelling; a keyword such as FROM is refused here, which stops "SELECT
// FROM FROM t" from parsing.
void TParser::Name() {
    if (Peek().Kind != TTokenKind::Word || IsKeyword(Peek().Upper))
        Expected("a name");
    Emit(Take());
}

void TParser::Literal() {
    if (Peek().Kind != TTokenKind::Literal)
        Expected("a literal");
    // The value is moved out before Next replaces the token; the offset turns the 1-based Position
    // into a 0-based one.
    FResult.Parameters.push_back(std::move(FToken.Value));
    if (FLiteralOffsets)
        FLiteralOffsets->push_back(FToken.Position - 1);
    FTokenizer.Next(FToken);
    Emit(u"?"sv);
}

// "select a, count(*) as n from t where x = 5 order by a desc" becomes "SELECT a,COUNT(*) AS n
// FROM t WHERE x=? ORDER BY a DESC" with the single parameter 5.
void TParser::Select() {
    Keyword(u"SELECT"sv);
    Emit(u" "sv);
    SelectItem();
    while (PeekSymbol(u","sv)) {
        Symbol(u","sv);
        SelectItem();
    }
    SpacedKeyword(u"FROM"sv);
    Name();
    Where();
    if (Peek().Upper == u"ORDER"sv) {
        SpacedKeyword(u"ORDER"sv);
        Keyword(u"BY"sv);
        Emit(u" "sv);
        OrderItem();
        while (PeekSymbol(u","sv)) {
            Symbol(u","sv);
            OrderItem();
        }
    }
}

void TParser::SelectItem() {
    if (PeekSymbol(u"*"sv)) {
        Symbol(u"*"sv);
        return;
    }
    const auto& upper = Peek().Upper;
    if (upper == u"COUNT"sv || upper == u"MIN"sv || upper == u"MAX"sv) {
        // Both the flag and the copy passed to Keyword are taken before the token is consumed,
        // because `upper` views the look-ahead, which Take replaces.
        const bool count = upper == u"COUNT"sv;
        Keyword(std::u16string(upper));
        Symbol(u"("sv);
        // Only COUNT takes *; MIN(*) fails in Name.
        if (count && PeekSymbol(u"*"sv))
            Symbol(u"*"sv);
        else
            Name();
        Symbol(u")"sv);
    } else {
        Name();
    }
    if (Peek().Upper == u"AS"sv) {
        SpacedKeyword(u"AS"sv);
        Name();
    }
}

void TParser::OrderItem() {
    Name();
    if (Peek().Upper == u"ASC"sv || Peek().Upper == u"DESC"sv) {
        Emit(u" "sv);
        // Copied for the same reason as in SelectItem: Keyword consumes the token it refers to.
        Keyword(std::u16string(Peek().Upper));
    }
}

void TParser::Update() {
    Keyword(u"UPDATE"sv);
    Emit(u" "sv);
    Name();
    SpacedKeyword(u"SET"sv);
    Assignment();
    while (PeekSymbol(u","sv)) {
        Symbol(u","sv);
        Assignment();
    }
    Where();
}

// A value set here must be a literal, and NULL is allowed, unlike in a comparison.
void TParser::Assignment() {
    Name();
    Symbol(u"="sv);
    Literal();
}

void TParser::Where() {
    if (Peek().Upper != u"WHERE"sv)
        return;
    SpacedKeyword(u"WHERE"sv);
    Condition();
}

// Only AND joins comparisons; an OR is read as a plain word, so Condition stops there and the
// caller's ExpectEnd rejects it.
void TParser::Condition() {
    Comparison();
    while (Peek().Upper == u"AND"sv) {
        SpacedKeyword(u"AND"sv);
        Comparison();
    }
}

void TParser::Comparison() {
    Operand();
    static constexpr std::array<std::u16string_view, 6> Operators = {u"="sv, u"<"sv,  u"<="sv,
                                                                     u">"sv, u">="sv, u"<>"sv};
    // "<>" and "<=" arrive from the tokenizer as single symbols, so one lookup in the table covers
    // every operator.
    if (Peek().Kind != TTokenKind::Symbol ||
        std::find(Operators.begin(), Operators.end(), Peek().Text) == Operators.end())
        Expected("a comparison (=, <, <=, >, >=, <>)");
    Emit(Take());
    Operand();
}

void TParser::Operand() {
    // A NULL literal is refused as an operand, while TRUE and FALSE pass as the integers 1 and 0.
    if (Peek().Kind == TTokenKind::Literal && std::holds_alternative<std::monostate>(Peek().Value))
        Expected("a column or a value (NULL never compares equal)");
    if (Peek().Kind == TTokenKind::Literal)
        Literal();
    else
        Name();
}

void RequirePlainName(std::u16string_view table) {
    if (!IsPlainName(table))
        ThrowDatabaseError("Invalid table name \"" + Platform::Utf16ToUtf8(table) + "\"");
}

} // namespace RefHost::Dialect
