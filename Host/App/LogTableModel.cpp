/*
 * Holds the log as a vector of rows and a parallel vector of change bits, which Load replaces
 * together inside one model reset. Load reads every QSO into a fresh vector, tallying the counts
 * and noting each column's longest texts in the same pass. It then either compares the new rows
 * with the old ones or carries the old marks across, and only then swaps everything in. data()
 * answers from these vectors per role: centering for mark columns, a tint and tool tip for any
 * changed row, bold where the row's bits match the column's, and the text or check mark for
 * display.
 */
#include "Host/App/LogTableModel.h"

#include "Host/App/ChangeMarks.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include <algorithm>

namespace RefHost {

namespace {

QString Text(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

QString DateText(const TLogDateTime& date) {
    return QString::fromStdString(date.StoredText());
}

// How many of the longest texts of a column are kept: in a proportional font the text with
// the most characters need not be the widest.
constexpr qsizetype LongestKept = 8;

// The change bits each column shows.
constexpr unsigned ColumnChanges[TLogTableModel::Columns] = {0,
                                                             0,
                                                             0,
                                                             0,
                                                             IotaChanged,
                                                             GridChanged,
                                                             UploadedChanged,
                                                             ConfirmationChanged,
                                                             ConfirmationChanged};

// The parts follow this fixed order whatever the bits. For example, UploadedChanged | IotaChanged
// gives "Changed by the last verification: uploaded mark, IOTA".
QString ChangeText(unsigned changes) {
    QStringList what;
    if (changes & UploadedChanged)
        what << QStringLiteral("uploaded mark");
    if (changes & ConfirmationChanged)
        what << QStringLiteral("confirmation");
    if (changes & GridChanged)
        what << QStringLiteral("grid square");
    if (changes & IotaChanged)
        what << QStringLiteral("IOTA");
    return QStringLiteral("Changed by the last verification: ") + what.join(QStringLiteral(", "));
}

// A changed row's background: a light mix of the palette's highlight into its base.
QColor ChangedBackground() {
    const QPalette palette = QApplication::palette();
    const QColor base = palette.color(QPalette::Base);
    const QColor mark = QColor(0xF5, 0xB0, 0x29);
    const auto mix = [](int a, int b) {
        // Weights the base three to one. For example, a base channel of 255 with a mark channel of
        // 0 gives (765 + 0) / 4 = 191.
        return (a * 3 + b) / 4;
    };
    return QColor(mix(base.red(), mark.red()), mix(base.green(), mark.green()),
                  mix(base.blue(), mark.blue()));
}

// Adds the texts of `row` to the longest kept for each column.
void NoteLongest(TLogTableModel::TLongestTexts& longest, const TLogRow& row) {
    for (std::size_t column = 0; column < longest.size(); ++column) {
        // Mark columns have no text to measure.
        if (TLogTableModel::TextOf[column] == nullptr)
            continue;
        const QString text = TLogTableModel::Shown(row, static_cast<int>(column));
        QStringList& kept = longest[column];
        // Skips empty texts and duplicates, and skips any text no longer than the shortest kept
        // once eight are held. With eight held and the shortest 5 characters long, a 5-character
        // text is skipped and a 6-character one gets in.
        if (text.isEmpty() || (kept.size() == LongestKept && text.size() <= kept.back().size()) ||
            kept.contains(text))
            continue;
        // Inserts before the first strictly shorter text, which keeps the list longest first and
        // places an equal-length text after those already kept.
        const auto at = std::find_if(kept.begin(), kept.end(),
                                     [&](const QString& k) { return k.size() < text.size(); });
        kept.insert(at, text);
        // Drops the now shortest text, so the list never exceeds LongestKept.
        if (kept.size() > LongestKept)
            kept.removeLast();
    }
}

} // namespace

void TLogCounts::Add(const TLogRow& row) {
    ++Qsos;
    // Each bool adds 0 or 1.
    Uploaded += row.Uploaded;
    Confirmed += row.Confirmed;
    WithGrid += !row.Grid.isEmpty();
    WithIota += !row.Iota.isEmpty();
}

void TLogTableModel::Load(TLogbook& logbook, const std::u16string& logName, TLogReading reading) {
    // The rows read before are needed to find changes or to carry marks; else they go first,
    // so that a large log is not held twice while it is read.
    if (reading == TLogReading::KeepMarks && FChangedCount == 0) {
        beginResetModel();
        // Swapping with an empty vector frees the storage as well, which clear() alone would keep.
        std::vector<TLogRow>().swap(FRows);
        FChanges.clear();
        endResetModel();
    }
    std::vector<TLogRow> rows;
    TLogCounts counts;
    TLongestTexts longest;
    try {
        // Counts and longest texts are built as each row is read, so no second pass over the rows
        // is needed.
        logbook.ForEachQso(logName, [&](const TQsoRecord& qso) {
            rows.push_back({Text(qso.Call), DateText(qso.QsoDate), Text(qso.Band), Text(qso.Mode),
                            Text(qso.Iota), Text(qso.GridSquare), qso.LotwSent, qso.LotwRcvd,
                            qso.LotwRcvdDate ? DateText(*qso.LotwRcvdDate) : QString()});
            counts.Add(rows.back());
            NoteLongest(longest, rows.back());
        });
    } catch (...) {
        // A failed read leaves the model empty and without marks, and the partial rows are dropped
        // with the local vector, before the error is passed on.
        beginResetModel();
        FRows.clear();
        FChanges.clear();
        FChangedCount = 0;
        FCounts = {};
        FLongest = {};
        endResetModel();
        throw;
    }
    // After a verification the old and new rows are compared. Any other reading carries over the
    // marks the old rows had.
    std::vector<unsigned> changes = reading == TLogReading::MarkChanges
                                        ? CompareRows(FRows, rows)
                                        : CarryMarks(FRows, FChanges, rows);
    beginResetModel();
    FRows = std::move(rows);
    FChanges = std::move(changes);
    // Counts the rows with any change bit set; this is the value ChangedCount() reports.
    FChangedCount = static_cast<long>(
        std::count_if(FChanges.begin(), FChanges.end(), [](unsigned c) { return c != 0; }));
    FCounts = counts;
    FLongest = std::move(longest);
    endResetModel();
}

const QStringList& TLogTableModel::LongestTexts(int column) const {
    return FLongest[static_cast<std::size_t>(column)];
}

int TLogTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TLogTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant TLogTableModel::data(const QModelIndex& index, int role) const {
    // Guards against indexes left over from before a reset.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TLogRow& row = Row(index.row());
    const unsigned changes = Changes(index.row());
    const int column = index.column();
    const bool mark = MarkOf[column] != nullptr;
    switch (role) {
    case Qt::TextAlignmentRole:
        return mark ? QVariant::fromValue(Qt::AlignCenter) : QVariant();
    case Qt::BackgroundRole:
        return changes != 0 ? QVariant(ChangedBackground()) : QVariant();
    case Qt::FontRole:
        // ColumnChanges is zero for the first four columns, so those are never bold.
        // ConfirmationChanged bolds both confirmation columns.
        if ((changes & ColumnChanges[column]) != 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        return changes != 0 ? QVariant(ChangeText(changes)) : QVariant();
    case Qt::DisplayRole:
        break;
    default:
        return {};
    }
    if (mark)
        return row.*MarkOf[column] ? QStringLiteral("\u2713") : QString();
    return Shown(row, column);
}

QString TLogTableModel::Shown(const TLogRow& row, int column) {
    const QString& text = row.*TextOf[column];
    // Only the first ten characters of the stored "YYYY-MM-DD HH:MM:SS" text, its day.
    return column == ConfirmedOn ? text.left(10) : text;
}

QVariant TLogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QString Titles[Columns] = {
        QStringLiteral("Call"),        QStringLiteral("Date and time (UTC)"),
        QStringLiteral("Band"),        QStringLiteral("Mode"),
        QStringLiteral("IOTA"),        QStringLiteral("Grid"),
        QStringLiteral("LoTW sent"),   QStringLiteral("LoTW confirmed"),
        QStringLiteral("Confirmed on")};
    // Out-of-range sections get no title rather than reading past the array.
    return section >= 0 && section < Columns ? Titles[section] : QVariant();
}

} // namespace RefHost
