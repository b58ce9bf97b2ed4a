/*
 * Turns the command line into a TSessionPlan, then builds a session from it: the default user
 * folders, the logbook, the window and the host, in that order because the window takes the
 * logbook and the host takes the window's handle and icons. The members are declared in the same
 * order, so they are destroyed in reverse and the host goes before the window whose pointer its
 * callbacks hold. The host's refresh and menu events reach the window through callbacks set on the
 * shared TSessionEvents, which the destructor clears. Start loads the plug-in and Stop unloads it
 * and reports what it left behind.
 */
#include "Host/App/Session.h"

#include "Host/App/Folders.h"
#include "Host/App/LogbookHistory.h"
#include "Host/App/Wording.h"
#include "Host/TestBench/NumberText.h"
#include "Platform/Locale.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace RefHost {

namespace {

// A file the plug-in writes into the download folder: its own file name with `extension`.
std::string DownloadFile(const std::string& downloadDir, const std::string& pluginPath,
                         const char* extension) {
    // stem() drops the plug-in's own extension: download folder "/d", plug-in "/p/lotw.so" and
    // ".err" give "/d/lotw.err".
    return downloadDir + "/" + std::filesystem::path(pluginPath).stem().string() + extension;
}

std::u16string Text(const std::string& utf8) {
    return Platform::Utf8ToUtf16(utf8);
}

// The smallest logbook page cache the test bench takes: 16 pages of 4 KiB, clear of the 10
// pages SQLite keeps whatever is asked for.
constexpr int SmallestPageCacheKiB = 64;

// A folder as the host reports it: absolute, without a trailing separator.
std::string Folder(const std::string& path) {
    // lexically_normal can leave a trailing separator (for example "/a/b/." becomes "/a/b/"); the
    // loop strips it but keeps a lone "/" for the root.
    std::string folder = std::filesystem::absolute(path).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

std::set<std::string> TSession::ValuedOptions() {
    return {"db", "log", "log-name", "operator", "app-dir", "download-dir", "settings", "journal"};
}

std::set<std::string> TSession::TestBenchOptions() {
    return {"plugin", "core-version", "omit", "fail", "kill", "page-cache-kb"};
}

TSessionPlan TSession::Plan(const TOptions& options, const std::string& programDir) {
    // An empty app-dir leaves DefaultFolders to choose the application folder.
    const TFolders defaults = DefaultFolders(programDir, options.ValueOr("app-dir", ""));
    TSessionPlan plan;
    const std::string appDir = Folder(defaults.AppDir);
    plan.DownloadDir = Folder(options.ValueOr("download-dir", defaults.DownloadDir));
    plan.SettingsPath =
        std::filesystem::absolute(options.ValueOr("settings", defaults.SettingsPath));
    plan.PluginPath = std::filesystem::absolute(options.ValueOr("plugin", defaults.PluginPath));
    // Only a missing --db makes the logbook the default one, which later adds its folder to those
    // made on first use.
    plan.DefaultLogbook = !options.Value("db");
    const TLogbookChoice logbook =
        SessionLogbook(options.Value("db"), options.Value("log"),
                       TLogbookHistory(plan.SettingsPath), defaults.LogbookPath);
    plan.LogbookPath = logbook.Path;
    plan.LogKey = logbook.LogKey;
    // Without --log-name the log's display name is its key.
    plan.LogName = options.ValueOr("log-name", plan.LogKey);

    TRefHostSetup& setup = plan.Host;
    setup.Values = {
        {u"APPPATH", Text(appDir)},
        {u"APPNAME", u"refhost"},
        {u"APPINI", Text(plan.SettingsPath)},
        {u"DOWNLOAD", Text(plan.DownloadDir)},
        {u"PLUGIN.NAME", Text(std::filesystem::path(plan.PluginPath).filename().string())},
        {u"LOG.NAME", Text(plan.LogName)},
        {u"LOG.TABLE", Text(plan.LogKey)},
        {u"LOG.OPERATOR", Text(options.ValueOr("operator", ""))},
    };
    // The default journal follows the download folder, so --download-dir moves it too.
    setup.JournalPath = options.ValueOr("journal", plan.DownloadDir + "/refhost.log");
    if (auto version = options.Value("core-version")) {
        // A value that does not read as 32 bits is refused here, before anything is opened.
        const std::optional<std::int32_t> value = ParseBits32(*version);
        if (!value)
            throw std::invalid_argument("--core-version takes a 32-bit number, not \"" + *version +
                                        "\"");
        setup.CoreVersion = *value;
    }
    for (const auto& name : options.Values("omit")) {
        // Each name is checked before it joins the omitted interfaces.
        CheckInterfaceName(name);
        setup.Omitted.insert(name);
    }
    for (const auto& fault : options.Values("fail"))
        setup.Faults.Add(ParseFault(fault));
    for (const auto& kill : options.Values("kill"))
        setup.Faults.Add(ParseKill(kill));
    // The page cache is read with DefaultPageCacheKiB when absent and bounded below by
    // SmallestPageCacheKiB.
    plan.PageCacheKiB = options.Number("page-cache-kb", DefaultPageCacheKiB, SmallestPageCacheKiB);

    // The folders an installed refhost keeps in the user's home are made on first use.
    if (!options.Value("download-dir"))
        plan.DefaultFolders.push_back(plan.DownloadDir);
    if (!options.Value("settings"))
        plan.DefaultFolders.push_back(std::filesystem::path(plan.SettingsPath).parent_path());
    // A logbook given with --db never has its folder made.
    if (plan.DefaultLogbook)
        plan.DefaultFolders.push_back(std::filesystem::path(plan.LogbookPath).parent_path());
    return plan;
}

TSession::TSession(TSessionPlan plan, TSessionEvents& events, TLogListing listing)
    : FEvents(events), FPluginPath(std::move(plan.PluginPath)),
      FSettingsPath(std::move(plan.SettingsPath)),
      FErrorLogPath(DownloadFile(plan.DownloadDir, FPluginPath, ".err")),
      FKeptReportPath(DownloadFile(plan.DownloadDir, FPluginPath, ".adi")) {
    // The folders are made before the logbook opens, so a default logbook can be created inside a
    // folder that did not exist yet.
    for (const std::string& folder : plan.DefaultFolders)
        std::filesystem::create_directories(folder);
    FLogbook = std::make_unique<TLogbook>(plan.LogbookPath, plan.PageCacheKiB);
    FWindow = std::make_unique<THostWindow>(
        *FLogbook, Text(plan.LogKey), QString::fromStdString(plan.LogName), listing, FSettingsPath);
    FWindow->SetRunFiles(FErrorLogPath);
    TRefHostSetup& setup = plan.Host;
    // The raw window pointer stays valid for the host's whole life, since FHost is destroyed
    // before FWindow.
    setup.ApplicationHandle = [window = FWindow.get()] {
        return window->Handle();
    };
    setup.SmallIcon = FWindow->SmallIcon();
    setup.LargeIcon = FWindow->LargeIcon();
    FHost = std::make_unique<TRefHost>(std::move(setup), *FLogbook, FEvents);
    FWindow->SetMenuSource(&FHost->Menu());
    // These callbacks hold the window pointer while FEvents belongs to the caller and outlives the
    // session, hence the destructor clears them.
    FEvents.OnRefresh = [window = FWindow.get()] {
        window->Reload();
    };
    FEvents.OnMenuChanged = [window = FWindow.get()] {
        window->RebuildMenu();
    };
}

TSession::~TSession() {
    // Stop needs a loaded plug-in and resets FPlugin, so it runs here only when Start was called
    // and Stop was not.
    if (FPlugin)
        Stop();
    FEvents.OnRefresh = nullptr;
    FEvents.OnMenuChanged = nullptr;
}

void TSession::Start() {
    FPlugin = std::make_unique<TLoadedPlugin>(FPluginPath, FHost.get());
}

bool TSession::Stop() {
    const HRESULT status = FPlugin->Unload();
    // The plug-in is released before the host's references are counted, so the count shows only
    // what it kept after its unload.
    FPlugin.reset();
    bool clean = true;
    // A negative HRESULT is a failure; it is reported and makes the stop unclean, but the checks
    // below still run.
    if (status < 0) {
        std::cerr << "refhost: the plug-in's shutdown failed: " << DescribeFailure(status)
                  << std::endl;
        clean = false;
    }
    if (const LONG held = FHost->OutstandingReferences(); held != 0) {
        std::cerr << "refhost: the plug-in still holds " << Counted(held, "reference")
                  << " to the host after its shutdown" << std::endl;
        clean = false;
    }
    if (!FHost->Menu().Items().empty()) {
        std::cerr << "refhost: the plug-in left "
                  << Counted(static_cast<long long>(FHost->Menu().Items().size()), "item")
                  << " in the menu" << std::endl;
        // Menu items left by the plug-in make the stop unclean as well.
        FHost->Menu().AbandonListeners();
        clean = false;
    }
    // A fault that never fired leaves the bench's case untested: say so, without failing.
    const TCallCounter& calls = FHost->CallCounts();
    // Faults that never fired only warn; they leave `clean` as it is.
    for (const TFault& fault : FHost->Faults().Unfired(calls)) {
        std::cerr << "refhost: warning: the fault at call " << fault.Call << " of "
                  << fault.Operation << " never fired; it was called "
                  << Counted(calls.Calls(fault.Operation), "time") << std::endl;
    }
    return clean;
}

} // namespace RefHost
