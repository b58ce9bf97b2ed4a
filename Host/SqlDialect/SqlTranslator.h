// SqlTranslator: the dialect's translations (SqlDialect.h) with a memory of statement shapes.
//
// The plug-ins send a few statements again and again with other values: one quick pass over a
// statement finds its literals (texts in quotes, dates between # signs, numbers) and takes the
// rest of its text, character for character, as the key of its shape. A shape seen before is
// not parsed again: only its literals are decoded, and the SQL text and the constant words
// (TRUE, FALSE, NULL) are those of its first translation. Results and errors are exactly those
// of TranslateStatement and TranslateExistsTest; a result lasts until the translator's next
// call, which reuses its storage. Keeps at most `capacity` shapes and forgets them all when one
// more would exceed that. One thread at a time.
#pragma once

#include "Host/SqlDialect/SqlDialect.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace RefHost {

class TSqlTranslator {
public:
    explicit TSqlTranslator(std::size_t capacity = 64) : FCapacity(capacity) {}

    const TSqlStatement& Statement(std::u16string_view statement);
    const TSqlStatement& ExistsTest(std::u16string_view table, std::u16string_view condition);

    // The shapes remembered.
    std::size_t Shapes() const { return FShapes.size(); }

private:
    struct TShape {
        // The shape's last translation: its SQL text and constants (TRUE, FALSE, NULL) stay, the
        // values of its literals are decoded anew each time, into the storage they hold.
        TSqlStatement Statement;
        // For each parameter the index of its literal in the statement, or -1 for a constant.
        std::vector<int> Literal;
    };

    using TShapes = std::unordered_map<std::u16string, TShape>;

    template <class TTranslate>
    const TSqlStatement& Translate(std::u16string_view source, TTranslate&& translate);
    // The shape of FKey, made the most recently used one; null when unknown.
    TShape* FindShape();
    const TSqlStatement& Bind(TShape& shape, std::u16string_view source);
    // Keeps FStatement, just translated in full, as the shape of FKey.
    void Remember();

    std::size_t FCapacity;
    TShapes FShapes;
    // The shapes used last, most recent first.
    std::array<TShapes::value_type*, 4> FRecent{};
    // The last result of a full translation.
    TSqlStatement FStatement;
    // Reused between calls: the statement's shape key, the offsets of its literals, and the
    // offsets of the literals the translation bound, in parameter order.
    std::u16string FKey;
    std::vector<std::size_t> FLiterals;
    std::vector<std::size_t> FBound;
};

} // namespace RefHost
