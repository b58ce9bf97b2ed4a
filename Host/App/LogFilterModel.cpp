#include "Host/App/LogFilterModel.h"

namespace RefHost {

TLogFilterModel::TLogFilterModel(TLogTableModel& log, QObject* parent)
    : QSortFilterProxyModel(parent), FLog(log) {
    setSourceModel(&log);
    setSortRole(Qt::UserRole);
}

void TLogFilterModel::SetCallText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == FCallText)
        return;
    FCallText = trimmed;
    invalidateRowsFilter();
}

void TLogFilterModel::SetChangedOnly(bool changedOnly) {
    if (changedOnly == FChangedOnly)
        return;
    FChangedOnly = changedOnly;
    invalidateRowsFilter();
}

TLogCounts TLogFilterModel::ShownCounts() const {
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

} // namespace RefHost
