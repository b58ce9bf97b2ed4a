/*
 * A dialog that lists missing records in an eight-column table and lets the user save or import
 * those the report supplied. The constructor builds the widgets once. Show copies the records into
 * FRecords, fills the table and summary, and enables both action buttons only when at least one
 * record carries a QSO. SaveAsAdif and ImportIntoLog both work on FRecords.Qsos(), so they act on
 * whatever Show last received. A successful import disables the import button and then calls
 * FImported.
 */
#include "Host/App/MissingRecordsWindow.h"

#include "Host/AdifFiles/AdifFiles.h"
#include "Host/Errors/HostError.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace RefHost {

namespace {

const QString AdifFilter = QStringLiteral("ADIF logs (*.adi *.adif *.ADI);;All files (*)");

QString Text(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// "1 record" or "6 records".
QString CountOf(std::size_t count, const QString& noun) {
    return QStringLiteral("%1 %2%3").arg(count).arg(noun,
                                                    count == 1 ? QString() : QStringLiteral("s"));
}

// Always returns eight cells, one per column. An unpaired record shows "?" under Confirmed and
// leaves the remaining three cells blank.
QStringList Cells(const TMissingRecord& record) {
    QStringList cells{Text(record.Call), Text(record.Time), Text(record.Band), Text(record.Mode)};
    if (!record.Qso)
        return cells << QStringLiteral("?") << QString() << QString() << QString();
    const TQsoRecord& qso = *record.Qso;
    // Only the first ten characters of the stored date are kept, which is its date part.
    return cells << (qso.LotwRcvd ? QStringLiteral("\u2713") : QString())
                 << (qso.LotwRcvdDate
                         ? QString::fromStdString(qso.LotwRcvdDate->StoredText()).left(10)
                         : QString())
                 << Text(qso.GridSquare) << Text(qso.Iota);
}

} // namespace

TMissingRecordsWindow::TMissingRecordsWindow(QWidget* parent, TLogbook& logbook,
                                             std::u16string logKey, std::function<void()> imported)
    : QDialog(parent), FLogbook(logbook), FLogKey(std::move(logKey)),
      FImported(std::move(imported)), FSummary(new QLabel(this)), FTable(new QTableWidget(this)),
      FOutcome(new QLabel(this)), FSave(new QPushButton(QStringLiteral("&Save as ADIF..."), this)),
      FImport(new QPushButton(QStringLiteral("&Import into this log..."), this)) {
    setWindowTitle(QStringLiteral("Records not in the log"));
    FSummary->setWordWrap(true);
    FOutcome->setWordWrap(true);
    FTable->setColumnCount(8);
    FTable->setHorizontalHeaderLabels({"Call", "Date and time (UTC)", "Band", "Mode", "Confirmed",
                                       "Confirmed on", "Grid", "IOTA"});
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setAlternatingRowColors(true);
    FTable->setWordWrap(false);
    FTable->verticalHeader()->hide();
    FSave->setObjectName(QStringLiteral("saveAdif"));
    FImport->setObjectName(QStringLiteral("importIntoLog"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(FSave, QDialogButtonBox::ActionRole);
    buttons->addButton(FImport, QDialogButtonBox::ActionRole);
    // The Close button emits rejected, which only closes the window; Show can open it again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(FSave, &QPushButton::clicked, this, &TMissingRecordsWindow::SaveAsAdif);
    connect(FImport, &QPushButton::clicked, this, &TMissingRecordsWindow::ImportIntoLog);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FSummary);
    layout->addWidget(FTable, 1);
    layout->addWidget(FOutcome);
    layout->addWidget(buttons);
    resize(760, 420);
}

void TMissingRecordsWindow::Show(const TMissingRecords& records, const QDateTime& ended) {
    // Kept as a copy so that the save and import slots can use it after the caller's object is
    // gone.
    FRecords = records;
    const std::size_t total = records.Records.size();
    const std::size_t given = records.Qsos().size();
    // Each call rebuilds every row. setItem replaces any item left from an earlier Show.
    FTable->setRowCount(static_cast<int>(total));
    for (int row = 0; row < static_cast<int>(total); ++row) {
        const QStringList cells = Cells(records.Records[static_cast<std::size_t>(row)]);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Column 4 is "Confirmed", which holds only a check mark.
            if (column == 4)
                item->setTextAlignment(Qt::AlignCenter);
            FTable->setItem(row, column, item);
        }
    }
    FTable->resizeColumnsToContents();
    QString summary =
        total == 0 ? QStringLiteral("Every record of the LoTW report found its QSO in log %1.")
                         .arg(Text(FLogKey))
                   : QStringLiteral("%1 of the LoTW report found no QSO in log %2.")
                         .arg(CountOf(total, QStringLiteral("record")), Text(FLogKey));
    summary += QStringLiteral(" From the verification that ended at %1.")
                   .arg(QLocale().toString(ended, QLocale::ShortFormat));
    // There are three cases. With no records, nothing is added. With records but no QSOs, no
    // report supplied them. With some QSOs, the rest are counted: total 5 and given 3 gives "2 of
    // them are not in its report …".
    if (given == 0 && total > 0) {
        summary += QStringLiteral(" The download folder holds no report of it that gives them: "
                                  "they are listed as its error log gives them (times to the "
                                  "minute, confirmations unknown) and can be neither saved nor "
                                  "imported.");
    } else if (given < total) {
        summary += QStringLiteral(" %1 of them %2 not in its report %3: listed as the error log "
                                  "gives them, they can be neither saved nor imported.")
                       .arg(QString::number(total - given),
                            total - given == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                            QString::fromStdString(records.ReportPath));
    }
    FSummary->setText(summary);
    FOutcome->clear();
    // The buttons are re-enabled on every Show, including after an import disabled FImport.
    FSave->setEnabled(given > 0);
    FImport->setEnabled(given > 0);
    show();
    raise();
}

void TMissingRecordsWindow::SaveAsAdif() {
    // The suggested location is the report's folder. With no report, ReportPath is empty and only
    // the bare file name is suggested.
    const std::string folder = std::filesystem::path(FRecords.ReportPath).parent_path().string();
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save as ADIF"),
        QString::fromStdString(folder.empty() ? "" : folder + "/") + "not-in-log.adi", AdifFilter);
    if (file.isEmpty())
        return;
    const std::vector<TQsoRecord> qsos = FRecords.Qsos();
    try {
        // If the export fails, FOutcome keeps its previous text and only a warning is shown.
        ExportAdifFile(qsos, file.toStdString());
        FOutcome->setText(QStringLiteral("Saved %1 to %2.")
                              .arg(CountOf(qsos.size(), QStringLiteral("record")), file));
    } catch (const EHostError& e) {
        QMessageBox::warning(this, QStringLiteral("Save as ADIF"), QString::fromUtf8(e.what()));
    }
}

void TMissingRecordsWindow::ImportIntoLog() {
    const std::vector<TQsoRecord> qsos = FRecords.Qsos();
    // Counted only so the question can state how many will be marked confirmed.
    const auto confirmed = static_cast<std::size_t>(std::count_if(
        qsos.begin(), qsos.end(), [](const TQsoRecord& qso) { return qso.LotwRcvd; }));
    const QString question =
        QStringLiteral("Import %1 into log %2?\n\nThey are added marked as uploaded to LoTW, and "
                       "%3 of them as confirmed there, as the report says. A QSO already in the "
                       "log is not added again.")
            .arg(CountOf(qsos.size(), QStringLiteral("QSO")), Text(FLogKey))
            .arg(confirmed);
    // Any answer other than Yes cancels the import.
    if (QMessageBox::question(this, QStringLiteral("Import into this log"), question) !=
        QMessageBox::Yes)
        return;
    try {
        // AddQsos returns how many were actually added, and the shortfall is reported as already
        // present: 5 QSOs with 3 added gives " (2 already there)".
        const std::size_t added = FLogbook.AddQsos(qsos);
        // Disabling the button stops the same QSOs being imported twice from this listing.
        FImport->setEnabled(false);
        FOutcome->setText(
            QStringLiteral("Added %1 to log %2%3.")
                .arg(CountOf(added, QStringLiteral("QSO")), Text(FLogKey),
                     added < qsos.size()
                         ? QStringLiteral(" (%1 already there)").arg(qsos.size() - added)
                         : QString()));
        // FImported is called only after AddQsos returns without an exception.
        FImported();
    } catch (const EHostError& e) {
        QMessageBox::warning(this, QStringLiteral("Import into this log"),
                             QStringLiteral("Nothing was added: %1").arg(e.what()));
    }
}

} // namespace RefHost
