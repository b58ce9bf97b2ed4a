// MissingRecordsWindow: the records of the last verification's LoTW report that found no QSO.
//
// A window beside the main one that lists the records (MissingRecords.h) with their call, time,
// band, mode, confirmation and its date, grid square and IOTA reference. "Save as ADIF..."
// writes the QSOs the report gave as an ADIF file, as the log's export writes one; "Import into
// this log..." adds them to the open log after a confirmation that says how many, marked
// uploaded to LoTW and confirmed as the report says (QSOs already in the log are not added
// again), then calls `imported`. A record the report did not give is listed as the error log
// gives it and is neither saved nor imported, which the window says. Show() lists a newer
// verification's records. Host thread only.
#pragma once

#include "Host/App/MissingRecords.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace RefHost {

class TMissingRecordsWindow : public QDialog {
public:
    TMissingRecordsWindow(QWidget* parent, TLogbook& logbook, std::u16string logKey,
                          std::function<void()> imported);

    // Lists `records` of the verification that ended at `ended`, and shows the window.
    void Show(const TMissingRecords& records, const QDateTime& ended);

private:
    void SaveAsAdif();
    void ImportIntoLog();

    TLogbook& FLogbook;
    std::u16string FLogKey;
    std::function<void()> FImported;
    TMissingRecords FRecords;
    QLabel* FSummary;
    QTableWidget* FTable;
    QLabel* FOutcome;
    QPushButton* FSave;
    QPushButton* FImport;
};

} // namespace RefHost
