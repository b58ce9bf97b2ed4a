#include "Host/SqlDialect/SqlTranslator.h"

#include "Base/TextLanes.h"
#include "Host/SqlDialect/SqlParser.h"
#include "Host/SqlDialect/SqlTokenizer.h"

#include <algorithm>

namespace RefHost {

// Literals as views of known length: a view made from a bare literal measures it at run time.
using namespace std::string_view_literals;

namespace {

using Dialect::IsDigit;
using Dialect::IsWordChar;
using Dialect::RequirePlainName;
using Dialect::TParser;
using Dialect::TTokenizer;

// Stands for a literal in a shape key; never part of a statement the dialect accepts.
constexpr char16_t LiteralMark = u'\x01';

// The characters at which a shape scan looks twice: those that may begin a literal (a digit, a
// minus sign, a quote, a # sign) and LiteralMark. Every other character is copied to the key.
constexpr std::array<bool, 128> MayBeginLiteral = [] {
    std::array<bool, 128> classes{};
    for (char16_t c = u'0'; c <= u'9'; ++c)
        classes[c] = true;
    for (const char16_t c : {u'-', u'\'', u'#', LiteralMark})
        classes[c] = true;
    return classes;
}();

// The lanes the shape scan compares a block with: the same characters as MayBeginLiteral.
const TLanes ZeroLanes = EveryLane(u'0'), TenLanes = EveryLane(10), MinusLanes = EveryLane(u'-'),
             QuoteLanes = EveryLane(u'\''), HashLanes = EveryLane(u'#'),
             MarkLanes = EveryLane(LiteralMark);

// The first position from `pos` on whose character MayBeginLiteral, or the end of `source`.
// Eight characters are screened at a time: a statement is mostly words, blanks and operators.
std::size_t NextMayBeginLiteral(std::u16string_view source, std::size_t pos) {
    for (; pos + LaneCount <= source.size(); pos += LaneCount) {
        const TLanes lanes = LoadLanes(source, pos);
        if (AnyLaneSet((lanes - ZeroLanes < TenLanes) | (lanes == MinusLanes) |
                       (lanes == QuoteLanes) | (lanes == HashLanes) | (lanes == MarkLanes)))
            break;
    }
    while (pos < source.size() &&
           (source[pos] >= MayBeginLiteral.size() || !MayBeginLiteral[source[pos]]))
        ++pos;
    return pos;
}

// Appends `text` to `key` character by character: the pieces are short, and a call of the C
// library's copy for each costs more than the copy itself.
void AppendText(std::u16string& key, std::u16string_view text) {
    for (const char16_t c : text)
        key.push_back(c);
}

// Appends the shape of `source` to `key`: its text with each literal replaced by LiteralMark
// and a letter for its kind, as the tokenizer reads it; the literals' offsets go to `literals`.
// A digit is a number's first only where no word character stands before it: a word runs on
// over digits, and a number or literal that ends never leaves a word character behind it. False
// when the text cannot be keyed (an unterminated literal, a LiteralMark): the full translation
// then gives the error.
bool AppendShape(std::u16string_view source, std::u16string& key,
                 std::vector<std::size_t>& literals) {
    const std::size_t size = source.size();
    std::size_t run = 0; // the start of the text not yet appended
    std::size_t pos = 0;
    while ((pos = NextMayBeginLiteral(source, pos)) < size) {
        const char16_t c = source[pos];
        const std::size_t start = pos;
        char16_t kind = 0;
        if (IsDigit(c) || c == u'-') {
            const bool number = IsDigit(c) ? pos == 0 || !IsWordChar(source[pos - 1])
                                           : pos + 1 < size && IsDigit(source[pos + 1]);
            ++pos;
            if (!number)
                continue;
            kind = u'n';
            while (pos < size && (IsDigit(source[pos]) || source[pos] == u'.'))
                ++pos;
        } else if (c == u'\'') {
            kind = u't';
            do {
                const auto quote = source.find(u'\'', pos + 1);
                if (quote == std::u16string_view::npos)
                    return false;
                pos = quote + 1;
            } while (pos < size && source[pos] == u'\''); // a doubled quote
        } else if (c == u'#') {
            kind = u'd';
            const auto close = source.find(u'#', pos + 1);
            if (close == std::u16string_view::npos)
                return false;
            pos = close + 1;
        } else {
            return false; // LiteralMark
        }
        AppendText(key, source.substr(run, start - run));
        key.push_back(LiteralMark);
        key.push_back(kind);
        literals.push_back(start);
        run = pos;
    }
    AppendText(key, source.substr(run));
    return true;
}

} // namespace

const TSqlStatement& TSqlTranslator::Statement(std::u16string_view statement) {
    FKey.assign(u"S"sv);
    return Translate(statement, [&](std::vector<std::size_t>* bound) {
        return TParser(statement, bound).Statement();
    });
}

const TSqlStatement& TSqlTranslator::ExistsTest(std::u16string_view table,
                                                std::u16string_view condition) {
    // A table of word characters ends at the blank that follows it in the key.
    if (table.empty() || !std::all_of(table.begin(), table.end(), IsWordChar))
        return FStatement = TranslateExistsTest(table, condition);
    FKey.assign(u"E"sv);
    FKey.append(table);
    FKey.push_back(u' ');
    return Translate(condition, [&](std::vector<std::size_t>* bound) {
        RequirePlainName(table);
        return TParser(condition, bound).ExistsTest(table);
    });
}

template <class TTranslate>
const TSqlStatement& TSqlTranslator::Translate(std::u16string_view source, TTranslate&& translate) {
    FLiterals.clear();
    if (!AppendShape(source, FKey, FLiterals))
        return FStatement = translate(nullptr);
    if (TShape* shape = FindShape())
        return Bind(*shape, source);
    FBound.clear();
    FStatement = translate(&FBound);
    Remember();
    return FStatement;
}

TSqlTranslator::TShape* TSqlTranslator::FindShape() {
    // A verification alternates between a few shapes: comparing the key with the shapes used
    // last, which differ from each other early in their text, is cheaper than hashing it. (The
    // list is moved on element by element: a call of the C library's copy costs more.)
    auto makeMostRecent = [this](std::size_t at, TShapes::value_type* entry) {
        for (; at > 0; --at)
            FRecent[at] = FRecent[at - 1];
        FRecent[0] = entry;
        return &entry->second;
    };
    for (std::size_t i = 0; i < FRecent.size() && FRecent[i] != nullptr; ++i)
        if (SameText(FRecent[i]->first, FKey))
            return makeMostRecent(i, FRecent[i]);
    const auto found = FShapes.find(FKey);
    return found == FShapes.end() ? nullptr : makeMostRecent(FRecent.size() - 1, &*found);
}

const TSqlStatement& TSqlTranslator::Bind(TShape& shape, std::u16string_view source) {
    TTokenizer tokenizer(source);
    for (std::size_t i = 0; i < shape.Literal.size(); ++i)
        if (shape.Literal[i] >= 0)
            tokenizer.LiteralAt(FLiterals[static_cast<std::size_t>(shape.Literal[i])],
                                shape.Statement.Parameters[i]);
    return shape.Statement;
}

void TSqlTranslator::Remember() {
    TShape shape{FStatement, {}};
    shape.Literal.reserve(FBound.size());
    std::size_t next = 0; // literals and bound values are both in source order
    for (std::size_t i = 0; i < FBound.size(); ++i) {
        if (next < FLiterals.size() && FLiterals[next] == FBound[i]) {
            shape.Literal.push_back(static_cast<int>(next++));
        } else {
            shape.Literal.push_back(-1); // TRUE, FALSE or NULL
        }
    }
    if (next != FLiterals.size())
        return; // a literal the translation did not bind: not a shape to reuse
    if (FShapes.size() >= FCapacity) {
        FShapes.clear();
        FRecent.fill(nullptr);
    }
    FShapes.emplace(FKey, std::move(shape));
}

} // namespace RefHost
