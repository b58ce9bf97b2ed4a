// LogTableModel: the open log's QSOs as the window's table shows them.
//
// One row per QSO in time order with the columns call, date and time (UTC, "yyyy-mm-dd
// hh:mm:ss"), band, mode, IOTA, grid square, uploaded to LoTW and confirmed there (a check mark
// when set), and the confirmation's date. Load() reads the log again and
// counts what the status bar shows; after a verification it marks the QSOs whose marks, grid
// square or IOTA changed since the reading before (ChangeMarks.h), and any other reading keeps
// the marks of the QSOs it still holds. A marked row has a tinted background, its changed values
// are bold and its tool tip says what changed. For fitting the columns, the model keeps the
// longest texts of each column. Host thread only.
#pragma once

#include "Host/App/LogRow.h"
#include "Host/Logbook/Logbook.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace RefHost {

// What the status bar tells of a log, or of the part of it shown.
struct TLogCounts {
    long Qsos = 0;
    long Uploaded = 0;
    long Confirmed = 0;
    long WithGrid = 0;
    long WithIota = 0;

    void Add(const TLogRow& row);
};

// Whether a reading of the log follows a verification.
enum class TLogReading { KeepMarks, MarkChanges };

class TLogTableModel : public QAbstractTableModel {
public:
    enum TColumn { Call, Date, Band, Mode, Iota, Grid, Uploaded, Confirmed, ConfirmedOn, Columns };
    // A few of the longest texts of each column.
    using TLongestTexts = std::array<QStringList, Columns>;
    // The member of a row that each column shows: a text, or a mark (a check mark when set).
    static constexpr QString TLogRow::*TextOf[Columns] = {
        &TLogRow::Call, &TLogRow::Date, &TLogRow::Band, &TLogRow::Mode,       &TLogRow::Iota,
        &TLogRow::Grid, nullptr,        nullptr,        &TLogRow::ConfirmedOn};
    static constexpr bool TLogRow::*MarkOf[Columns] = {nullptr,
                                                       nullptr,
                                                       nullptr,
                                                       nullptr,
                                                       nullptr,
                                                       nullptr,
                                                       &TLogRow::Uploaded,
                                                       &TLogRow::Confirmed,
                                                       nullptr};
    // The text of a text column: the confirmation's date shows its day.
    static QString Shown(const TLogRow& row, int column);

    using QAbstractTableModel::QAbstractTableModel;

    // Reads the log `logName` of `logbook`; throws the logbook's EHostError (the table is then
    // empty and without marks).
    void Load(TLogbook& logbook, const std::u16string& logName, TLogReading reading);
    const TLogCounts& Counts() const { return FCounts; }
    // The QSOs marked as changed by the last verification.
    long ChangedCount() const { return FChangedCount; }

    const TLogRow& Row(int row) const { return FRows[static_cast<std::size_t>(row)]; }
    // What the last verification changed of the QSO in `row` (TQsoChange bits).
    unsigned Changes(int row) const { return FChanges[static_cast<std::size_t>(row)]; }
    // The longest texts of `column` (a few, by their number of characters), for its width.
    const QStringList& LongestTexts(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TLogRow> FRows;
    std::vector<unsigned> FChanges;
    long FChangedCount = 0;
    TLogCounts FCounts;
    TLongestTexts FLongest;
};

} // namespace RefHost
