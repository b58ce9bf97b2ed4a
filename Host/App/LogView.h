// LogView: the open log as the window's central area shows it.
//
// Above the table, a field that narrows it to the QSOs whose call sign contains what is typed
// (LogFilterModel.h; Esc clears it) and a switch that shows only the QSOs the last
// verification changed, offered once a verification has run; the switch is also an action for
// a menu. The table is sorted newest first unless the user sorted otherwise, its columns fit
// their content (ColumnLayout.h) and the changed QSOs are marked (LogTableModel.h). An empty log
// shows, in the table's place, how to fill it. `shownChanged` is called whenever the rows shown
// change. Host thread only.
#pragma once

#include "Host/App/LogTableModel.h"

#include "Platform/IniFile.h"

#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;

namespace RefHost {

class TColumnLayout;
class TLogFilterModel;

class TLogView : public QWidget {
public:
    // `logKey` and `logbookPath` name the log in the empty log's hint.
    TLogView(QWidget* parent, const QString& logKey, const QString& logbookPath,
             std::function<void()> shownChanged);

    // Reads the log `logKey` of `logbook`; throws the logbook's EHostError (the table is then
    // empty).
    void Load(TLogbook& logbook, const std::u16string& logKey, TLogReading reading);
    const TLogTableModel& Log() const { return *FLog; }
    // The status bar's counts of the QSOs shown.
    QString CountsText() const;
    // Puts the focus in the field that finds a call.
    void FindCall();
    // The switch of the changed QSOs, as an action; enabled once a verification has run.
    QAction& ChangedOnly() { return *FChangedOnlyAction; }

    void RestoreLayout(Platform::TIniFile& settings);
    // 0, or the settings file's error code.
    int SaveLayout(Platform::TIniFile& settings) const;

private:
    void ShowChanged();

    std::function<void()> FShownChanged;
    TLogTableModel* FLog;
    TLogFilterModel* FShown;
    QTableView* FTable;
    TColumnLayout* FColumns;
    QStackedWidget* FArea;
    QLabel* FEmptyHint;
    QLineEdit* FFind;
    QCheckBox* FChangedOnly;
    QAction* FChangedOnlyAction;
};

} // namespace RefHost
