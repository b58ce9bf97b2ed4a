// Session: the reference host running with its window and one plug-in loaded.
//
// Planned from the command line shared by "verify" and "gui" before anything is opened or
// made: the logbook (--db) and the open log (--log KEY), else the ones the window opened last
// (LogbookHistory.h), else the window's default logbook and the log Main; --log-name,
// --operator; the host values' folders and files (--app-dir, --download-dir, --settings;
// --journal, default refhost.log in the download dir); what is not given comes from
// DefaultFolders (Host/App/Folders.h). Then the test bench: the plug-in (--plugin),
// --core-version N, --page-cache-kb N for the logbook's page cache in KiB, and --omit INTERFACE,
// --fail OPERATION:N:STATUS[:DESCRIPTION] and --kill OPERATION:N, all three repeatable. The
// session makes the user folders the plan left to their defaults when they are missing, opens
// the logbook and the window, which lists the log when `listing` says so. Start() loads the
// plug-in; the destructor unloads it. Host thread only; needs a QApplication.
#pragma once

#include "Host/App/HostWindow.h"
#include "Host/App/Options.h"
#include "Host/App/SessionEvents.h"

#include "Host/Services/LoadedPlugin.h"
#include "Host/Services/RefHost.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace RefHost {

// What a session is made of, as the command line and the defaults give it.
struct TSessionPlan {
    // Everything of the host but what the window gives it (handle and icons).
    TRefHostSetup Host;
    std::string PluginPath;
    std::string SettingsPath;
    std::string DownloadDir;
    std::string LogbookPath;
    // No --db: the logbook is the window's default one, which is made when missing.
    bool DefaultLogbook = false;
    std::string LogKey;
    std::string LogName;
    int PageCacheKiB = 0;
    // The user folders left to their defaults, made when missing.
    std::vector<std::string> DefaultFolders;
};

class TSession {
public:
    // The option names a session understands: the operator's and the test bench's (verbs add
    // their own).
    static std::set<std::string> ValuedOptions();
    static std::set<std::string> TestBenchOptions();

    // Reads the session's options; throws std::invalid_argument for a value that does not read.
    // Opens and makes nothing.
    static TSessionPlan Plan(const TOptions& options, const std::string& programDir);

    // Throws EHostError when the logbook cannot open.
    TSession(TSessionPlan plan, TSessionEvents& events, TLogListing listing);
    ~TSession();

    // Loads the plug-in; throws EHostError or EPluginRefused with a readable message.
    void Start();
    // Unloads the plug-in; false (after printing why) when its shutdown failed or it kept
    // references to the host.
    bool Stop();

    TRefHost& Host() { return *FHost; }
    TLogbook& Logbook() { return *FLogbook; }
    THostWindow& Window() { return *FWindow; }
    const std::string& SettingsPath() const { return FSettingsPath; }
    // The error log a run of the plug-in writes into the download folder: the plug-in's file
    // name with ".err" in place of its extension.
    const std::string& ErrorLogPath() const { return FErrorLogPath; }
    // Where a run of the plug-in keeps the report it received: the same with ".adi".
    const std::string& KeptReportPath() const { return FKeptReportPath; }

private:
    TSessionEvents& FEvents;
    std::string FPluginPath;
    std::string FSettingsPath;
    std::string FErrorLogPath;
    std::string FKeptReportPath;
    std::unique_ptr<TLogbook> FLogbook;
    std::unique_ptr<THostWindow> FWindow;
    std::unique_ptr<TRefHost> FHost;
    std::unique_ptr<TLoadedPlugin> FPlugin;
};

} // namespace RefHost
