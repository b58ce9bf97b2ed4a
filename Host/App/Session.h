// Session: the reference host running with its window and one plug-in loaded.
//
// Built from the command line shared by "verify" and "gui": the logbook (--db) and the open
// log (--log KEY), else the ones the window opened last (LogbookHistory.h); --log-name,
// --operator; the host values' folders and files
// (--app-dir, --download-dir, --settings; --journal, default refhost.log in the download dir),
// the plug-in (--plugin); what is not given comes from DefaultFolders (Host/App/Folders.h),
// whose user folders are made when missing. Then the test bench (--core-version N,
// --page-cache-kb N for the logbook's page cache in KiB, and --omit INTERFACE,
// --fail OPERATION:N:STATUS[:DESCRIPTION] and --kill OPERATION:N, all three repeatable). The
// window lists the log when `listing` says so. Start() loads the plug-in; the destructor unloads
// it. Host thread only; needs a QApplication.
#pragma once

#include "Host/App/HostWindow.h"
#include "Host/App/Options.h"
#include "Host/App/SessionEvents.h"

#include "Host/Services/LoadedPlugin.h"
#include "Host/Services/RefHost.h"

#include <memory>
#include <set>
#include <string>

namespace RefHost {

class TSession {
public:
    // The option names a session understands (verbs add their own).
    static std::set<std::string> ValuedOptions();

    // Throws std::invalid_argument for bad options, EHostError when the logbook cannot open.
    TSession(const TOptions& options, const std::string& programDir, TSessionEvents& events,
             TLogListing listing);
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

private:
    TSessionEvents& FEvents;
    std::string FPluginPath;
    std::string FSettingsPath;
    std::unique_ptr<TLogbook> FLogbook;
    std::unique_ptr<THostWindow> FWindow;
    std::unique_ptr<TRefHost> FHost;
    std::unique_ptr<TLoadedPlugin> FPlugin;
};

} // namespace RefHost
