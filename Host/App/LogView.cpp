/*
 * Builds the log's central widget: a find field and a check box above a stack that shows either
 * the table or the empty-log hint. The table views the proxy FShown, which narrows and sorts the
 * model FLog. The field and the switch feed that proxy, and every change to what is shown ends
 * with FShownChanged, so the owner can refresh CountsText(). The check box and the action mirror
 * each other, and Load() chooses between table and hint from the row count.
 */
#include "Host/App/LogView.h"

#include "Host/App/ColumnLayout.h"
#include "Host/App/LogFilterModel.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace RefHost {

namespace {

QString EmptyLogHint(const QString& logKey, const QString& path) {
    return QStringLiteral(
               "<h3>The log %1 holds no QSOs yet</h3>"
               "<p>Logbook: %2</p>"
               "<p><b>File &gt; Import ADIF...</b> adds the QSOs of an ADIF file, such as the "
               "export of your logging program.</p>"
               "<p><b>File &gt; Open logbook...</b> opens another logbook, such as one that "
               "<tt>refhost import</tt> filled.</p>")
        .arg(logKey.toHtmlEscaped(), path.toHtmlEscaped());
}

// 12345 as "12,345" in the user's locale.
QString Count(long value) {
    return QLocale().toString(static_cast<qlonglong>(value));
}

// "1 QSO" or "12,345 QSOs".
QString Qsos(long value) {
    return Count(value) + (value == 1 ? QStringLiteral(" QSO") : QStringLiteral(" QSOs"));
}

} // namespace

// Members are built in declaration order, which lets FShown wrap the already built FLog and
// FColumns take both FTable and FLog.
TLogView::TLogView(QWidget* parent, const QString& logKey, const QString& logbookPath,
                   std::function<void()> shownChanged)
    : QWidget(parent), FShownChanged(std::move(shownChanged)), FLog(new TLogTableModel(this)),
      FShown(new TLogFilterModel(*FLog, this)), FTable(new QTableView(this)),
      FColumns(new TColumnLayout(*FTable, *FLog)), FArea(new QStackedWidget(this)),
      FEmptyHint(new QLabel(EmptyLogHint(logKey, logbookPath), this)), FFind(new QLineEdit(this)),
      FChangedOnly(new QCheckBox(QStringLiteral("Only QSOs the verification changed"), this)),
      FChangedOnlyAction(new QAction(QStringLiteral("Only QSOs the verification &changed"), this)) {
    FTable->setObjectName(QStringLiteral("logTable"));
    FTable->setModel(FShown);
    FTable->setSortingEnabled(true);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setAlternatingRowColors(true);
    FTable->setWordWrap(false);
    FTable->verticalHeader()->hide();
    // Rows get the font's height plus six pixels of room.
    FTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    FEmptyHint->setObjectName(QStringLiteral("emptyLogHint"));
    FEmptyHint->setAlignment(Qt::AlignCenter);
    FEmptyHint->setWordWrap(true);
    FEmptyHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FArea->addWidget(FTable);
    FArea->addWidget(FEmptyHint);

    FFind->setObjectName(QStringLiteral("findCall"));
    FFind->setPlaceholderText(QStringLiteral("Find a call sign (Ctrl+F)"));
    FFind->setClearButtonEnabled(true);
    // Caps the field at the width of 24 'M' characters so it does not stretch across the bar.
    FFind->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
    connect(FFind, &QLineEdit::textChanged, this, [this](const QString& text) {
        FShown->SetCallText(text);
        FShownChanged();
    });
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), FFind);
    // Esc clears the field only while the field itself has the focus.
    clear->setContext(Qt::WidgetShortcut);
    connect(clear, &QShortcut::activated, FFind, &QLineEdit::clear);

    FChangedOnly->setObjectName(QStringLiteral("changedOnly"));
    // The check box starts disabled and follows the action's enabled state through the connection
    // below.
    FChangedOnly->setEnabled(false);
    FChangedOnlyAction->setCheckable(true);
    FChangedOnlyAction->setEnabled(false);
    connect(FChangedOnlyAction, &QAction::changed, this,
            [this] { FChangedOnly->setEnabled(FChangedOnlyAction->isEnabled()); });
    connect(FChangedOnlyAction, &QAction::toggled, this, &TLogView::ShowChanged);
    // The check box and action set each other's checked state. The loop ends because setChecked
    // emits toggled only when the state actually changes.
    connect(FChangedOnly, &QCheckBox::toggled, FChangedOnlyAction, &QAction::setChecked);

    auto* bar = new QHBoxLayout;
    bar->addWidget(FFind, 1);
    bar->addSpacing(12);
    bar->addWidget(FChangedOnly);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addLayout(bar);
    layout->addWidget(FArea, 1);
}

void TLogView::ShowChanged() {
    const bool on = FChangedOnlyAction->isChecked();
    // Keeps the check box in step when the switch is toggled through the action, such as from a
    // menu.
    FChangedOnly->setChecked(on);
    FShown->SetChangedOnly(on);
    FShownChanged();
}

void TLogView::Load(TLogbook& logbook, const std::u16string& logKey, TLogReading reading) {
    // The error is held rather than thrown at once, so that the columns, the table-or-hint choice
    // and the owner's refresh still follow the emptied table. Only then is it rethrown.
    std::exception_ptr failure;
    try {
        FLog->Load(logbook, logKey, reading);
    } catch (...) {
        failure = std::current_exception();
    }
    FColumns->Fit();
    // An empty log, including one emptied by a failed read, shows the hint and disables finding.
    const bool empty = FLog->rowCount() == 0;
    FArea->setCurrentWidget(empty ? static_cast<QWidget*>(FEmptyHint) : FTable);
    FFind->setEnabled(!empty);
    FShownChanged();
    if (failure)
        std::rethrow_exception(failure);
}

QString TLogView::CountsText() const {
    const TLogCounts counts = FShown->ShownCounts();
    // When narrowed, shows for example "120 of 12,345 QSOs shown". The first number comes from
    // Count, so it never gets "QSOs".
    const QString shown =
        FShown->Narrowed()
            ? QStringLiteral("%1 of %2 shown").arg(Count(counts.Qsos), Qsos(FLog->Counts().Qsos))
            : Qsos(counts.Qsos);
    return QStringLiteral("%1   |   uploaded to LoTW: %2   |   confirmed: %3   |   "
                          "with grid: %4   |   with IOTA: %5")
        .arg(shown, Count(counts.Uploaded), Count(counts.Confirmed), Count(counts.WithGrid),
             Count(counts.WithIota));
}

void TLogView::FindCall() {
    FFind->setFocus(Qt::ShortcutFocusReason);
    // Selects the current text so that typing replaces it.
    FFind->selectAll();
}

void TLogView::RestoreLayout(Platform::TIniFile& settings) {
    FColumns->Restore(settings);
}

int TLogView::SaveLayout(Platform::TIniFile& settings) const {
    // Passes on the layout's result, 0 or the settings file's error code.
    return FColumns->Save(settings);
}

} // namespace RefHost
