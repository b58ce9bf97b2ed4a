/*
 * Pairs the rows of two readings of a log and reports, for each row of the later reading,
 * something taken from its partner. PairRows merges both readings by Date and hands each run of
 * equal dates to PairGroup. PairGroup matches rows inside that run by call, band and mode, and
 * calls back with the index in each reading. CompareRows and CarryMarks differ only in that
 * callback. The merge relies on both vectors being ascending by Date, as QString::compare orders
 * it.
 */
#include "Host/App/ChangeMarks.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace RefHost {

namespace {

using TPairing = std::function<void(std::size_t before, std::size_t after)>;

// std::tie builds a tuple of references, so keys compare lexicographically by call, then band,
// then mode, without copying the strings.
auto QsoKey(const TLogRow& row) {
    return std::tie(row.Call, row.Band, row.Mode);
}

// The indexes from `first` to `last` (excluded), ordered by call, band and mode; identical
// QSOs stay in their order.
std::vector<std::size_t> ByQso(const std::vector<TLogRow>& rows, std::size_t first,
                               std::size_t last) {
    std::vector<std::size_t> indexes(last - first);
    for (std::size_t i = first; i < last; ++i)
        indexes[i - first] = i;
    // A stable sort keeps identical QSOs in row order. That is what lets the n-th identical row
    // before pair with the n-th identical row after.
    std::stable_sort(indexes.begin(), indexes.end(), [&rows](std::size_t a, std::size_t b) {
        return QsoKey(rows[a]) < QsoKey(rows[b]);
    });
    return indexes;
}

// Pairs the rows of one time in both readings: [first, last) of each, by call, band and mode.
void PairGroup(const std::vector<TLogRow>& before, std::size_t beforeFirst, std::size_t beforeLast,
               const std::vector<TLogRow>& after, std::size_t afterFirst, std::size_t afterLast,
               const TPairing& pair) {
    // One row on each side needs no sorting: the two are paired only when their keys match.
    if (beforeLast - beforeFirst == 1 && afterLast - afterFirst == 1) {
        if (QsoKey(before[beforeFirst]) == QsoKey(after[afterFirst]))
            pair(beforeFirst, afterFirst);
        return;
    }
    const std::vector<std::size_t> left = ByQso(before, beforeFirst, beforeLast);
    const std::vector<std::size_t> right = ByQso(after, afterFirst, afterLast);
    // Both index lists are sorted by key, so a single merge pass pairs equal keys and passes over
    // keys found on one side only. Example: keys A,A,B before and A,B,B after give the pairs A–A
    // and B–B; the second A and the second B stay unpaired.
    for (std::size_t i = 0, j = 0; i < left.size() && j < right.size();) {
        const auto a = QsoKey(before[left[i]]);
        const auto b = QsoKey(after[right[j]]);
        if (a < b) {
            ++i;
        } else if (b < a) {
            ++j;
        } else {
            pair(left[i++], right[j++]);
        }
    }
}

// Calls `pair` for each row of `after` that has a partner in `before`.
void PairRows(const std::vector<TLogRow>& before, const std::vector<TLogRow>& after,
              const TPairing& pair) {
    std::size_t i = 0, j = 0;
    while (i < before.size() && j < after.size()) {
        // The side with the earlier date moves on. A date present in only one reading therefore
        // has no partner.
        const int order = QString::compare(before[i].Date, after[j].Date);
        if (order < 0) {
            ++i;
        } else if (order > 0) {
            ++j;
        } else {
            // Extends each side to the end of its run of equal dates. A time's rows form one run
            // only because both readings are sorted.
            std::size_t beforeEnd = i + 1, afterEnd = j + 1;
            while (beforeEnd < before.size() && before[beforeEnd].Date == before[i].Date)
                ++beforeEnd;
            while (afterEnd < after.size() && after[afterEnd].Date == after[j].Date)
                ++afterEnd;
            PairGroup(before, i, beforeEnd, after, j, afterEnd, pair);
            i = beforeEnd;
            j = afterEnd;
        }
    }
}

// The bits combine. For example, a change of uploaded mark and of grid gives 1 | 4 = 5.
unsigned Difference(const TLogRow& before, const TLogRow& after) {
    unsigned change = 0;
    if (before.Uploaded != after.Uploaded)
        change |= UploadedChanged;
    // A changed confirmation date alone, with the same mark, also counts as a confirmation change.
    if (before.Confirmed != after.Confirmed || before.ConfirmedOn != after.ConfirmedOn)
        change |= ConfirmationChanged;
    if (before.Grid != after.Grid)
        change |= GridChanged;
    if (before.Iota != after.Iota)
        change |= IotaChanged;
    return change;
}

} // namespace

std::vector<unsigned> CompareRows(const std::vector<TLogRow>& before,
                                  const std::vector<TLogRow>& after) {
    // The vector starts all zero, so a row without a partner keeps 0.
    std::vector<unsigned> changes(after.size(), 0);
    PairRows(before, after,
             [&](std::size_t i, std::size_t j) { changes[j] = Difference(before[i], after[j]); });
    return changes;
}

std::vector<unsigned> CarryMarks(const std::vector<TLogRow>& before,
                                 const std::vector<unsigned>& marks,
                                 const std::vector<TLogRow>& after) {
    std::vector<unsigned> carried(after.size(), 0);
    // `marks` is indexed by the row of `before`, so it must hold at least before.size() entries.
    PairRows(before, after, [&](std::size_t i, std::size_t j) { carried[j] = marks[i]; });
    return carried;
}

} // namespace RefHost
