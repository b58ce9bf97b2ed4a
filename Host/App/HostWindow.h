// HostWindow: the reference host's application window.
//
// The open log in the central area (LogView.h: the table, newest QSO first, the field that finds
// a call, the switch of the changed QSOs, the hint in an empty log); the status bar gives the
// counts of what is shown (QSOs, uploaded, confirmed, with grid, with IOTA) and, after a
// verification, what it did. Menus: "File" (Open logbook..., the recent logbooks
// (LogbookHistory.h), Import ADIF..., Export ADIF..., Quit), "View" (Find call, the switch,
// Records not in the log...) and "Plugins", built from the plug-ins' menu items.
//
// Choosing a plug-in's menu item reads the log, then runs the item's listener; a failing status
// is shown in a message box and printed. A "REFRESH" during that run (Reload(), which the host
// calls) is a verification: the table marks the QSOs it changed (until the next verification)
// and, once the run has ended, the records of its report that found no QSO are read from the
// download folder (MissingRecords.h) and listed in their own window. Opening another logbook
// closes the window, leaving NextLogbook() for its caller to open. The window's size and the
// table's columns are kept in the settings file's section "refhost window" (saved when the
// window closes). It owns the host's two icons (made at construction, destroyed with the
// window). A window that nobody reads (a headless verification) can leave the table empty: for
// a large log the listing is most of the host's memory and a good part of a REFRESH's time.
// Host thread only.
#pragma once

#include "Host/App/LogbookHistory.h"
#include "Host/App/MissingRecords.h"
#include "Host/Logbook/Logbook.h"
#include "Host/Services/HostMenu.h"

#include "Platform/PlatformTypes.h"

#include <QDateTime>
#include <QMainWindow>

#include <optional>

class QAction;
class QLabel;
class QMenu;

namespace RefHost {

class TLogView;
class TMissingRecordsWindow;

// Whether the window's table lists the open log's QSOs.
enum class TLogListing { Listed, Unlisted };

class THostWindow : public QMainWindow {
public:
    // `settingsPath` is the host's settings file.
    THostWindow(TLogbook& logbook, std::u16string logKey, const QString& logName,
                TLogListing listing, const std::string& settingsPath);
    ~THostWindow() override;

    // The window's native handle: the owner of the plug-ins' windows.
    HWND Handle();
    HICON SmallIcon() const { return FSmallIcon; }
    HICON LargeIcon() const { return FLargeIcon; }

    // Where a verification leaves its files: the plug-in's error log in the download folder,
    // beside which it keeps the report.
    void SetRunFiles(const std::string& errorLogPath);
    // The menu to show; rebuilt by RebuildMenu().
    void SetMenuSource(THostMenu* menu) { FMenuSource = menu; }
    void RebuildMenu();
    // Reads the log into the table; nothing for an unlisted window.
    void Reload();
    // The status bar's counts of the QSOs shown.
    QString CountsText() const;
    // What the last verification did ("verification: 214 QSOs changed, 6 records not in the
    // log"); empty before the first.
    QString VerificationText() const;
    // Lists the last verification's report records that found no QSO.
    void ShowMissingRecords();

    // Puts the open logbook and log first in the recent logbooks.
    void RememberLogbook() const;
    // The logbook the user chose to open instead, once the window has closed.
    const std::optional<TLogbookChoice>& NextLogbook() const { return FNextLogbook; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void FillRecentMenu();
    void Open(const TLogbookChoice& choice);
    void Choose(THostMenuItem* item);
    void NoteVerification(const TRunSpan& run);
    void ShowCounts();
    void ImportAdif();
    void ExportAdif();
    void RestoreLayout();
    void SaveLayout();

    TLogbook& FLogbook;
    std::u16string FLogKey;
    TLogListing FListing;
    std::string FSettingsPath;
    TLogView* FView;
    QLabel* FCounts;
    QLabel* FVerification;
    QMenu* FRecent = nullptr;
    QMenu* FPlugins = nullptr;
    QAction* FMissingAction = nullptr;
    THostMenu* FMenuSource = nullptr;
    HICON FSmallIcon = nullptr;
    HICON FLargeIcon = nullptr;

    std::string FDownloadFolder;
    std::string FErrorLogName;
    // Set while a plug-in's command runs; a refresh meanwhile makes it a verification.
    bool FCommandRunning = false;
    bool FVerified = false;
    std::optional<TMissingRecords> FMissing;
    QDateTime FVerifiedAt;
    TMissingRecordsWindow* FMissingWindow = nullptr;
    std::optional<TLogbookChoice> FNextLogbook;
};

} // namespace RefHost
