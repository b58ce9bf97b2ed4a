// ColumnLayout: the log table's columns fitted to their content, and their layout kept.
//
// Fit(), called after every reading of the log, makes each column as wide as its title and its
// longest texts (LogTableModel.h) need, in bold as a changed value is shown, so that no value is
// cut and no column holds more room than its values; a column the user has resized keeps the
// user's width. Restore() and Save() read and write, in the settings file's section "refhost
// window", the header's state (widths, order, sort column and direction) and which columns the
// user resized; without a kept state the table is sorted newest first. The sort arrow points
// down when the values fall down the column (the newest QSO first). Host thread only.
#pragma once

#include "Host/App/LogTableModel.h"

#include "Platform/IniFile.h"

#include <QObject>

#include <set>

class QTableView;

namespace RefHost {

class TColumnLayout : public QObject {
public:
    TColumnLayout(QTableView& table, const TLogTableModel& model);

    void Restore(Platform::TIniFile& settings);
    // 0, or the settings file's error code.
    int Save(Platform::TIniFile& settings) const;
    void Fit();

private:
    void NoteResize(int column);

    QTableView& FTable;
    const TLogTableModel& FModel;
    std::set<int> FResizedByUser;
    // Set while the layout itself sizes the columns.
    bool FSizing = false;
};

} // namespace RefHost
