/*
 * Each entry point parses its input with a fresh TParser; the exists test first rejects a table
 * that is not a plain name.
 */
#include "Host/SqlDialect/SqlDialect.h"

#include "Host/SqlDialect/SqlParser.h"

namespace RefHost {

TSqlStatement TranslateStatement(std::u16string_view statement) {
    return Dialect::TParser(statement).Statement();
}

TSqlStatement TranslateExistsTest(std::u16string_view table, std::u16string_view condition) {
    Dialect::RequirePlainName(table);
    return Dialect::TParser(condition).ExistsTest(table);
}

} // namespace RefHost
