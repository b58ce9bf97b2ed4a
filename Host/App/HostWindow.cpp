/*
 * Builds the application window around a TLogView, two status-bar labels and the File, View and
 * Plugins menus, and turns plug-in menu clicks into runs through Choose. Choose reads the log,
 * sets FCommandRunning for the duration of the click and clears FVerified. A Reload during the
 * click therefore sets FVerified, and afterwards NoteVerification reads the report's missing
 * records and updates the status bar and the missing-records window. The window's size and columns
 * are read from the settings file at construction and written there when a listed window closes.
 * Opening another logbook only records the choice and closes the window.
 */
#include "Host/App/HostWindow.h"

#include "Host/App/LogView.h"
#include "Host/App/LogbookPicker.h"
#include "Host/App/MissingRecordsWindow.h"

#include "Host/AdifFiles/AdifFiles.h"
#include "Host/AdifFiles/AdifImport.h"
#include "Host/Errors/HostError.h"
#include "Host/Services/LoadedPlugin.h"

#include "Platform/Files.h"
#include "Platform/Icons.h"
#include "Platform/IniFile.h"
#include "Platform/Locale.h"
#include "Platform/qt/ImageIcon.h"
#include "Platform/qt/WindowHandle.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <iostream>

namespace RefHost {

namespace {

// The host's icon at `size` pixels: a rounded square with the letter R.
QPixmap IconImage(int size) {
    // Filled transparent first, so the corners outside the rounded square stay see-through. The
    // corner radius is a fifth of the size and the letter three quarters of it: 3.2 and 12 pixels
    // at 16.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1F, 0x5F, 0x9F));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size * 3 / 4);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("R"));
    return pixmap;
}

// The settings section holding the window's Width and Height, read by RestoreLayout and written by
// SaveLayout.
constexpr char16_t LayoutSection[] = u"refhost window";
// Two Qt filter entries separated by ";;". The first is the one both file dialogs select at first.
const QString AdifFilter = QStringLiteral("ADIF logs (*.adi *.adif *.ADI);;All files (*)");

// 12345 as "12,345" in the user's locale.
QString Count(long value) {
    // QLocale() is the default locale at the time of the call, and the value is widened to
    // qlonglong for that overload.
    return QLocale().toString(static_cast<qlonglong>(value));
}

} // namespace

// FView's initializer reads FLogKey rather than the moved-from logKey. This works because FLogKey
// is declared before FView, and FView is parented to the window, so Qt deletes it with the window.
THostWindow::THostWindow(TLogbook& logbook, std::u16string logKey, const QString& logName,
                         TLogListing listing, const std::string& settingsPath)
    : FLogbook(logbook), FLogKey(std::move(logKey)), FListing(listing), FSettingsPath(settingsPath),
      FView(new TLogView(this, QString::fromStdU16String(FLogKey),
                         QString::fromStdString(logbook.Path()), [this] { ShowCounts(); })),
      FCounts(new QLabel(this)), FVerification(new QLabel(this)) {
    // For example "refhost - Main - logbook.sqlite": the shown log name and the logbook's file
    // name without its folder.
    setWindowTitle(
        QStringLiteral("refhost - %1 - %2")
            .arg(logName, QString::fromStdString(
                              std::filesystem::path(logbook.Path()).filename().string())));
    // Both sizes go into the Qt icon and are also turned into platform icon handles, which the
    // destructor frees.
    const QPixmap small = IconImage(16);
    const QPixmap large = IconImage(32);
    QIcon icon;
    icon.addPixmap(small);
    icon.addPixmap(large);
    setWindowIcon(icon);
    FSmallIcon = Platform::CreateIconFromImage(small.toImage());
    FLargeIcon = Platform::CreateIconFromImage(large.toImage());

    BuildMenus();
    setCentralWidget(FView);
    statusBar()->addPermanentWidget(FCounts, 1);
    statusBar()->addPermanentWidget(FVerification);
    resize(980, 560);
    // RestoreLayout runs after the default resize, so a stored size replaces 980 by 560. Reload
    // comes last, once the columns are restored.
    RestoreLayout();
    Reload();
}

THostWindow::~THostWindow() {
    Platform::DestroyIcon(FSmallIcon);
    Platform::DestroyIcon(FLargeIcon);
}

void THostWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // The picker starts in the open logbook's folder, and a cancelled pick does nothing.
    file->addAction(QStringLiteral("&Open logbook..."), QKeySequence::Open, this, [this] {
        const QString folder =
            QString::fromStdString(std::filesystem::path(FLogbook.Path()).parent_path().string());
        if (auto choice = PickLogbook(this, folder))
            Open(*choice);
    });
    FRecent = file->addMenu(QStringLiteral("&Recent logbooks"));
    // The recent list is refilled each time the submenu is about to open, so it always shows what
    // the settings file holds at that moment.
    connect(FRecent, &QMenu::aboutToShow, this, &THostWindow::FillRecentMenu);
    file->addSeparator();
    file->addAction(QStringLiteral("&Import ADIF..."), this, &THostWindow::ImportAdif);
    file->addAction(QStringLiteral("&Export ADIF..."), this, &THostWindow::ExportAdif);
    file->addSeparator();
    file->addAction(QStringLiteral("&Quit"), QKeySequence::Quit, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->addAction(QStringLiteral("&Find call"), QKeySequence::Find, FView, &TLogView::FindCall);
    // The view's own changed-only action. NoteVerification enables it once a verification has run.
    view->addAction(&FView->ChangedOnly());
    FMissingAction = view->addAction(QStringLiteral("&Records not in the log..."), this,
                                     &THostWindow::ShowMissingRecords);
    // Disabled until a verification has read its missing records.
    FMissingAction->setEnabled(false);
    // Left empty here; RebuildMenu fills it from the menu source.
    FPlugins = menuBar()->addMenu(QStringLiteral("&Plugins"));
}

void THostWindow::SetRunFiles(const std::string& errorLogPath) {
    const std::filesystem::path errorLog(errorLogPath);
    // The error log's folder is taken as the download folder: /data/refhost/errors.log gives
    // /data/refhost and errors.log, both later passed to ReadMissingRecords.
    FDownloadFolder = errorLog.parent_path().string();
    FErrorLogName = errorLog.filename().string();
}

HWND THostWindow::Handle() {
    // winId forces Qt to create the native window; without one, windowHandle() would be null.
    winId(); // makes the native window
    return Platform::HandleOfWindow(windowHandle());
}

void THostWindow::Reload() {
    // Returning before FVerified is touched means an unlisted window never records a verification.
    if (FListing == TLogListing::Unlisted)
        return;
    // Only ever turns the flag on; Choose clears it before each click.
    FVerified = FVerified || FCommandRunning;
    try {
        // During a command, the view marks the QSOs that differ from the reading Choose took just
        // before the click; otherwise earlier marks are kept.
        FView->Load(FLogbook, FLogKey,
                    FCommandRunning ? TLogReading::MarkChanges : TLogReading::KeepMarks);
    } catch (const EHostError& e) {
        // A read failure is printed rather than thrown, so the window stays open.
        std::cerr << "refhost: " << e.what() << std::endl;
    }
}

QString THostWindow::CountsText() const {
    return FView->CountsText();
}

QString THostWindow::VerificationText() const {
    // Empty until the first verification has filled FMissing.
    if (!FMissing)
        return {};
    const long changed = FView->Log().ChangedCount();
    const auto missing = static_cast<long>(FMissing->Records.size());
    // Singular for exactly one, as in "1 QSO changed, 6 records not in the log".
    return QStringLiteral("verification: %1 %2 changed, %3 %4 not in the log")
        .arg(Count(changed), changed == 1 ? QStringLiteral("QSO") : QStringLiteral("QSOs"),
             Count(missing), missing == 1 ? QStringLiteral("record") : QStringLiteral("records"));
}

void THostWindow::ShowCounts() {
    FCounts->setText(CountsText());
    FVerification->setText(VerificationText());
}

void THostWindow::ImportAdif() {
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Import ADIF"), QString(), AdifFilter);
    // A cancelled dialog yields no files and nothing is imported.
    if (files.isEmpty())
        return;
    std::vector<std::string> paths;
    for (const auto& file : files)
        paths.push_back(file.toStdString());
    try {
        const TImportSummary summary = ImportAdifFiles(FLogbook, FLogKey, paths);
        // Reloaded before the box opens, so the table already shows the new QSOs behind it.
        Reload();
        // Read minus Added is reported as the QSOs that were already in the log.
        QMessageBox box(QMessageBox::Information, QStringLiteral("Import ADIF"),
                        QStringLiteral("Added %1 QSOs; %2 were already in the log; %3 records "
                                       "skipped.")
                            .arg(Count(static_cast<long>(summary.Added)),
                                 Count(static_cast<long>(summary.Read - summary.Added)),
                                 Count(static_cast<long>(summary.Skipped.size()))),
                        QMessageBox::Ok, this);
        QStringList skipped;
        for (const auto& line : summary.Skipped)
            skipped << QString::fromStdString(line);
        // Each skipped record's line goes into the box's expandable details, one per line.
        box.setDetailedText(skipped.join(QLatin1Char('\n')));
        box.exec();
    } catch (const std::runtime_error& e) {
        QMessageBox::warning(this, QStringLiteral("Import ADIF"),
                             QStringLiteral("Nothing was added: %1").arg(e.what()));
    }
}

void THostWindow::ExportAdif() {
    const QString file =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export ADIF"),
                                     QString::fromStdU16String(FLogKey) + ".adi", AdifFilter);
    if (file.isEmpty())
        return;
    try {
        const std::size_t written = ExportAdifFile(FLogbook, FLogKey, file.toStdString());
        statusBar()->showMessage(
            QStringLiteral("Exported %1 QSOs to %2").arg(Count(static_cast<long>(written)), file),
            10000);
    } catch (const EHostError& e) {
        QMessageBox::warning(this, QStringLiteral("Export ADIF"), QString::fromUtf8(e.what()));
    }
}

void THostWindow::FillRecentMenu() {
    FRecent->clear();
    // The open logbook in absolute, normalized form, so it compares equal to its remembered entry
    // and that entry gets the check mark.
    const TLogbookChoice open{
        std::filesystem::absolute(FLogbook.Path()).lexically_normal().string(),
        Platform::Utf16ToUtf8(FLogKey)};
    // A "&" of a name is no mnemonic.
    const auto shown = [](const std::string& name) {
        // Qt reads a single "&" as a mnemonic marker; doubling it shows the character itself.
        return QString::fromStdString(name).replace('&', QStringLiteral("&&"));
    };
    int number = 0;
    for (const TLogbookChoice& choice : TLogbookHistory(FSettingsPath).Recent()) {
        // For example "&1 /data/log.sqlite (log Main)": the running number gives each entry its
        // accelerator key.
        QAction* action = FRecent->addAction(QStringLiteral("&%1 %2 (log %3)")
                                                 .arg(++number)
                                                 .arg(shown(choice.Path), shown(choice.LogKey)));
        action->setCheckable(true);
        action->setChecked(choice == open);
        // The choice is copied into the slot, so the slot does not depend on the temporary list
        // returned by Recent().
        connect(action, &QAction::triggered, this, [this, choice] { Open(choice); });
    }
    if (number == 0)
        FRecent->addAction(QStringLiteral("(none yet)"))->setEnabled(false);
}

void THostWindow::Open(const TLogbookChoice& choice) {
    // Picking the logbook and log already open does nothing. The path is compared in the same
    // normalized form FillRecentMenu uses.
    if (choice.Path == std::filesystem::absolute(FLogbook.Path()).lexically_normal().string() &&
        choice.LogKey == Platform::Utf16ToUtf8(FLogKey))
        return;
    FNextLogbook = choice;
    // The window only closes; opening FNextLogbook is left to whoever reads NextLogbook()
    // afterwards.
    close();
}

void THostWindow::RememberLogbook() const {
    // A nonzero result is an error code, which is printed rather than shown in a box.
    if (const int error = TLogbookHistory(FSettingsPath)
                              .Remember({FLogbook.Path(), Platform::Utf16ToUtf8(FLogKey)}))
        std::cerr << "refhost: cannot keep the logbook opened in " << FSettingsPath << ": "
                  << Platform::Utf16ToUtf8(Platform::FileErrorText(error)) << std::endl;
}

void THostWindow::RestoreLayout() {
    Platform::TIniFile settings(Platform::Utf8ToUtf16(FSettingsPath));
    // A missing or non-numeric value reads as 0 through toInt, so the stored size is applied only
    // when both values are positive.
    const int width =
        QString::fromStdU16String(settings.ReadString(LayoutSection, u"Width", u"")).toInt();
    const int height =
        QString::fromStdU16String(settings.ReadString(LayoutSection, u"Height", u"")).toInt();
    if (width > 0 && height > 0)
        resize(width, height);
    FView->RestoreLayout(settings);
}

void THostWindow::SaveLayout() {
    Platform::TIniFile settings(Platform::Utf8ToUtf16(FSettingsPath));
    int error = 0;
    // Writing stops at the first error, and the view's columns are saved only if both sizes were
    // written.
    for (const auto& [key, value] : {std::pair{u"Width", width()}, std::pair{u"Height", height()}})
        if (!error)
            error =
                settings.WriteString(LayoutSection, key, QString::number(value).toStdU16String());
    if (!error)
        error = FView->SaveLayout(settings);
    if (error)
        std::cerr << "refhost: cannot keep the window's layout in " << FSettingsPath << ": "
                  << Platform::Utf16ToUtf8(Platform::FileErrorText(error)) << std::endl;
}

void THostWindow::closeEvent(QCloseEvent* event) {
    // Only a listed window saves, so a headless run leaves the stored layout as it was.
    if (FListing == TLogListing::Listed)
        SaveLayout();
    QMainWindow::closeEvent(event);
}

void THostWindow::RebuildMenu() {
    // The old actions belong to the menu, so clearing deletes them along with their connections
    // before the new items are added.
    FPlugins->clear();
    // Without a source the menu is left empty, and its enabled state stays as it was.
    if (FMenuSource == nullptr)
        return;
    for (auto* item : FMenuSource->Items()) {
        QAction* action = FPlugins->addAction(QString::fromStdU16String(item->Caption()));
        action->setToolTip(QString::fromStdU16String(item->Hint()));
        action->setStatusTip(QString::fromStdU16String(item->Hint()));
        // The enabled state is copied when the menu is built, so a change to it shows only after
        // the next RebuildMenu.
        action->setEnabled(item->Enabled());
        // Deferred: the plug-in may change the menu while its listener runs.
        connect(action, &QAction::triggered, this,
                [this, item] { QTimer::singleShot(0, this, [this, item] { Choose(item); }); });
    }
    FPlugins->setEnabled(!FMenuSource->Items().empty());
}

void THostWindow::Choose(THostMenuItem* item) {
    const auto& items = FMenuSource->Items();
    // The click was queued, so the menu may have been rebuilt since; a stale pointer is caught by
    // searching the current items.
    if (std::find(items.begin(), items.end(), item) == items.end())
        return; // removed meanwhile
    // The reading that a verification's changes are found against.
    Reload();
    // The run's start is taken on the file-time clock, so it can be compared with the times of the
    // files the run leaves.
    const auto began = std::filesystem::file_time_type::clock::now();
    FCommandRunning = true;
    // Cleared, so that only a Reload during this click counts.
    FVerified = false;
    const HRESULT status = item->Click();
    FCommandRunning = false;
    if (FVerified)
        NoteVerification({began, std::filesystem::file_time_type::clock::now()});
    // A negative HRESULT is a failure; its description is both printed and shown.
    if (status < 0) {
        const std::string failure = DescribeFailure(status);
        std::cerr << "refhost: the plug-in command failed: " << failure << std::endl;
        QMessageBox::warning(this, QStringLiteral("Plug-in error"),
                             QString::fromStdString("The command failed: " + failure));
    }
}

void THostWindow::NoteVerification(const TRunSpan& run) {
    // Replaces the previous verification's missing records with those found for this run's span
    // and log.
    FMissing = ReadMissingRecords(FDownloadFolder, FErrorLogName, run, FLogKey);
    FVerifiedAt = QDateTime::currentDateTime();
    FView->ChangedOnly().setEnabled(true);
    FMissingAction->setEnabled(true);
    ShowCounts();
    // An open list is refreshed in place; a hidden one gets the new records the next time it is
    // shown.
    if (FMissingWindow != nullptr && FMissingWindow->isVisible())
        FMissingWindow->Show(*FMissing, FVerifiedAt);
}

void THostWindow::ShowMissingRecords() {
    if (!FMissing)
        return;
    // Made once, on first use, as the window's child. Its callback reloads the table.
    if (FMissingWindow == nullptr)
        FMissingWindow = new TMissingRecordsWindow(this, FLogbook, FLogKey, [this] { Reload(); });
    FMissingWindow->Show(*FMissing, FVerifiedAt);
}

} // namespace RefHost
