// LogFilterModel: the log table as the window shows it, sorted and narrowed.
//
// Over the log's table (LogTableModel.h): rows are sorted by the values of a column (texts as
// they stand, a mark after no mark, confirmation dates to the second), and shown only when the call
// sign contains the call text (letter case aside; an empty text narrows nothing) and, when asked,
// only when the last verification changed the QSO. ShownCounts() counts the rows shown, for the
// status bar. Host thread only.
#pragma once

#include "Host/App/LogTableModel.h"

#include <QSortFilterProxyModel>

namespace RefHost {

class TLogFilterModel : public QSortFilterProxyModel {
public:
    TLogFilterModel(TLogTableModel& log, QObject* parent);

    void SetCallText(const QString& text);
    void SetChangedOnly(bool changedOnly);
    // Whether some rows may be left out.
    bool Narrowed() const { return !FCallText.isEmpty() || FChangedOnly; }
    TLogCounts ShownCounts() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    // Compares the rows' values directly: a large log sorts several times faster than through
    // the values the view shows.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    TLogTableModel& FLog;
    QString FCallText;
    bool FChangedOnly = false;
};

} // namespace RefHost
