#include "Host/App/ColumnLayout.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QProxyStyle>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>

namespace RefHost {

namespace {

constexpr char16_t Section[] = u"refhost window";
// The header's state is kept with this mark: a state kept without it is from before the table
// was sorted newest first by default, and is passed over.
const QString StateMark = QStringLiteral("2:");

QString Read(Platform::TIniFile& settings, const char16_t* key) {
    return QString::fromStdU16String(settings.ReadString(Section, key, u""));
}

// Sets the flag for the life of the object.
class TFlagSet {
public:
    explicit TFlagSet(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TFlagSet() { FFlag = false; }
    TFlagSet(const TFlagSet&) = delete;
    TFlagSet& operator=(const TFlagSet&) = delete;

private:
    bool& FFlag;
};

// The header's style, whose sort arrow points the way the values run down the column, as the
// host application's platform draws it: down when the newest QSO is first. (Qt's styles point
// it the other way.)
class TSortArrowStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element != PE_IndicatorHeaderArrow || header == nullptr ||
            header->sortIndicator == QStyleOptionHeader::None)
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        QStyleOptionHeader flipped = *header;
        flipped.sortIndicator = header->sortIndicator == QStyleOptionHeader::SortUp
                                    ? QStyleOptionHeader::SortDown
                                    : QStyleOptionHeader::SortUp;
        QProxyStyle::drawPrimitive(element, &flipped, painter, widget);
    }
};

} // namespace

TColumnLayout::TColumnLayout(QTableView& table, const TLogTableModel& model)
    : QObject(&table), FTable(table), FModel(model) {
    QHeaderView* header = FTable.horizontalHeader();
    auto* arrows = new TSortArrowStyle;
    arrows->setParent(header);
    header->setStyle(arrows);
    header->setSectionsMovable(true);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int) { NoteResize(column); });
}

void TColumnLayout::NoteResize(int column) {
    if (!FSizing)
        FResizedByUser.insert(column);
}

void TColumnLayout::Restore(Platform::TIniFile& settings) {
    const TFlagSet sizing(FSizing);
    QHeaderView* header = FTable.horizontalHeader();
    const QString state = Read(settings, u"Columns");
    if (state.startsWith(StateMark) &&
        header->restoreState(QByteArray::fromBase64(state.mid(StateMark.size()).toLatin1()))) {
        for (const QString& column : Read(settings, u"Resized").split(QLatin1Char(','))) {
            bool number = false;
            const int index = column.toInt(&number);
            if (number && index >= 0 && index < TLogTableModel::Columns)
                FResizedByUser.insert(index);
        }
    } else {
        header->setSortIndicator(TLogTableModel::Date, Qt::DescendingOrder);
    }
    FTable.sortByColumn(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

int TColumnLayout::Save(Platform::TIniFile& settings) const {
    QStringList resized;
    for (const int column : FResizedByUser)
        resized << QString::number(column);
    const QString state =
        StateMark + QString::fromLatin1(FTable.horizontalHeader()->saveState().toBase64());
    if (const int error = settings.WriteString(Section, u"Columns", state.toStdU16String()))
        return error;
    return settings.WriteString(Section, u"Resized",
                                resized.join(QLatin1Char(',')).toStdU16String());
}

void TColumnLayout::Fit() {
    const TFlagSet sizing(FSizing);
    QHeaderView* header = FTable.horizontalHeader();
    QFont bold = FTable.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // What a cell adds to its text: the focus frame's margins on both sides and the grid line.
    const int margins =
        2 * (FTable.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &FTable) + 1) + 1;
    for (int column = 0; column < TLogTableModel::Columns; ++column) {
        if (FResizedByUser.contains(column))
            continue;
        int width = header->sectionSizeHint(column);
        for (const QString& text : FModel.LongestTexts(column))
            width = std::max(width, metrics.horizontalAdvance(text) + margins);
        header->resizeSection(column, width);
    }
}

} // namespace RefHost
