// SqlParser: the grammar of the host's SQL dialect (SqlDialect.h), read by recursive descent.
//
// A parser reads one source with one token of look-ahead (SqlTokenizer.h) and writes the SQLite
// text as it accepts the input: names, keywords and operators as the dialect has them, every
// literal as a "?" placeholder whose value goes to the statement's parameters, so that no value
// reaches the SQL text. Statement() reads a whole SELECT or UPDATE; ExistsTest() reads a
// condition alone and makes it the existence test of a table. Input outside the grammar throws
// EHostError of class "EDatabaseError" naming what was expected, what was found and where.
// Part of the dialect library, not of its interface. One parse a parser; the source must
// outlive it.
#pragma once

#include "Host/SqlDialect/SqlDialect.h"
#include "Host/SqlDialect/SqlTokenizer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace RefHost::Dialect {

class TParser {
public:
    // `literalOffsets`, when given, receives the 0-based source offset of each bound literal.
    explicit TParser(std::u16string_view source,
                     std::vector<std::size_t>* literalOffsets = nullptr);

    TSqlStatement Statement();
    // "SELECT 1 FROM <table> WHERE <the source> LIMIT 1"; the caller vouches for `table`
    // (RequirePlainName).
    TSqlStatement ExistsTest(std::u16string_view table);

private:
    const TToken& Peek() const { return FToken; }
    // Moves on to the next token; gives the source text of the one passed.
    std::u16string_view Take();
    bool PeekSymbol(std::u16string_view symbol) const;
    void Emit(std::u16string_view text) { FResult.Sql += text; }

    [[noreturn]] void Expected(const std::string& what) const;
    void ExpectEnd() const;
    void Keyword(std::u16string_view keyword);
    // The keyword with a blank before and after it in the SQLite text.
    void SpacedKeyword(std::u16string_view keyword);
    void Symbol(std::u16string_view symbol);
    void Name();
    void Literal();

    void Select();
    void SelectItem();
    void OrderItem();
    void Update();
    void Assignment();
    void Where();
    void Condition();
    void Comparison();
    void Operand();

    std::u16string_view FSource;
    TTokenizer FTokenizer;
    TToken FToken; // the next token, not yet accepted
    TSqlStatement FResult;
    std::vector<std::size_t>* FLiteralOffsets;
};

// Throws the dialect's error unless `table` is a plain name: a word that is no keyword.
void RequirePlainName(std::u16string_view table);

} // namespace RefHost::Dialect
