/*
 * Narrows and orders the log's table for the view. filterAcceptsRow and lessThan both read rows
 * straight from the source model held in FLog. Each setter re-runs the whole filter, but only when
 * its value actually changes.
 */
#include "Host/App/LogFilterModel.h"

namespace RefHost {

TLogFilterModel::TLogFilterModel(TLogTableModel& log, QObject* parent)
    : QSortFilterProxyModel(parent), FLog(log) {
    setSourceModel(&log);
}

void TLogFilterModel::SetCallText(const QString& text) {
    const QString trimmed = text.trimmed();
    // The text is trimmed before the comparison, so typing only spaces does not refilter.
    if (trimmed == FCallText)
        return;
    FCallText = trimmed;
    // The whole mapping anew: taking rows out range by range keeps an attached view busy for
    // each range (5.8 s for every other row of 100,000).
    invalidate();
}

void TLogFilterModel::SetChangedOnly(bool changedOnly) {
    if (changedOnly == FChangedOnly)
        return;
    FChangedOnly = changedOnly;
    invalidate();
}

TLogCounts TLogFilterModel::ShownCounts() const {
    // When narrowed, each shown row is mapped back to its source row and counted there.
    if (!Narrowed())
        return FLog.Counts();
    TLogCounts counts;
    for (int row = 0; row < rowCount(); ++row)
        counts.Add(FLog.Row(mapToSource(index(row, 0)).row()));
    return counts;
}

bool TLogFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (FChangedOnly && FLog.Changes(sourceRow) == 0)
        return false;
    return FCallText.isEmpty() || FLog.Row(sourceRow).Call.contains(FCallText, Qt::CaseInsensitive);
}

bool TLogFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const TLogRow& a = FLog.Row(left.row());
    const TLogRow& b = FLog.Row(right.row());
    const int column = left.column();
    // Mark columns compare bools, so an unset mark sorts before a set one. Text columns compare
    // the full stored text, so confirmation dates order by their time even though only the day is
    // shown.
    if (const auto mark = TLogTableModel::MarkOf[column])
        return a.*mark < b.*mark;
    return a.*TLogTableModel::TextOf[column] < b.*TLogTableModel::TextOf[column];
}

} // namespace RefHost
