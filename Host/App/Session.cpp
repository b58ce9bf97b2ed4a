#include "Host/App/Session.h"

#include "Host/App/Folders.h"
#include "Host/App/LogbookHistory.h"
#include "Host/TestBench/NumberText.h"
#include "Platform/Locale.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace RefHost {

namespace {

std::u16string Text(const std::string& utf8) {
    return Platform::Utf8ToUtf16(utf8);
}

// The smallest logbook page cache the test bench takes: 16 pages of 4 KiB, clear of the 10
// pages SQLite keeps whatever is asked for.
constexpr int SmallestPageCacheKiB = 64;

// A folder as the host reports it: absolute, without a trailing separator.
std::string Folder(const std::string& path) {
    std::string folder = std::filesystem::absolute(path).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

std::set<std::string> TSession::ValuedOptions() {
    return {"db",           "log",      "log-name", "operator",     "app-dir",
            "download-dir", "settings", "journal",  "plugin",       "core-version",
            "omit",         "fail",     "kill",     "page-cache-kb"};
}

TSession::TSession(const TOptions& options, const std::string& programDir, TSessionEvents& events,
                   TLogListing listing)
    : FEvents(events) {
    const TFolders defaults = DefaultFolders(programDir, options.ValueOr("app-dir", ""));
    const std::string appDir = Folder(defaults.AppDir);
    const std::string downloadDir = Folder(options.ValueOr("download-dir", defaults.DownloadDir));
    FSettingsPath = std::filesystem::absolute(options.ValueOr("settings", defaults.SettingsPath));
    FPluginPath = std::filesystem::absolute(options.ValueOr("plugin", defaults.PluginPath));
    const auto [logbookPath, logKey] =
        SessionLogbook(options.Value("db"), options.Value("log"), TLogbookHistory(FSettingsPath),
                       defaults.LogbookPath);

    TRefHostSetup setup;
    setup.Values = {
        {u"APPPATH", Text(appDir)},
        {u"APPNAME", u"refhost"},
        {u"APPINI", Text(FSettingsPath)},
        {u"DOWNLOAD", Text(downloadDir)},
        {u"PLUGIN.NAME", Text(std::filesystem::path(FPluginPath).filename().string())},
        {u"LOG.NAME", Text(options.ValueOr("log-name", logKey))},
        {u"LOG.TABLE", Text(logKey)},
        {u"LOG.OPERATOR", Text(options.ValueOr("operator", ""))},
    };
    setup.JournalPath = options.ValueOr("journal", downloadDir + "/refhost.log");
    if (auto version = options.Value("core-version")) {
        const std::optional<std::int32_t> value = ParseBits32(*version);
        if (!value)
            throw std::invalid_argument("--core-version takes a 32-bit number, not \"" + *version +
                                        "\"");
        setup.CoreVersion = *value;
    }
    for (const auto& name : options.Values("omit")) {
        CheckInterfaceName(name);
        setup.Omitted.insert(name);
    }
    for (const auto& fault : options.Values("fail"))
        setup.Faults.Add(ParseFault(fault));
    for (const auto& kill : options.Values("kill"))
        setup.Faults.Add(ParseKill(kill));

    const int pageCacheKiB =
        options.Number("page-cache-kb", DefaultPageCacheKiB, SmallestPageCacheKiB);
    // The folders an installed refhost keeps in the user's home are made on first use.
    if (!options.Value("download-dir"))
        std::filesystem::create_directories(downloadDir);
    if (!options.Value("settings"))
        std::filesystem::create_directories(std::filesystem::path(FSettingsPath).parent_path());
    if (!options.Value("db"))
        std::filesystem::create_directories(std::filesystem::path(logbookPath).parent_path());
    FLogbook = std::make_unique<TLogbook>(logbookPath, pageCacheKiB);
    FWindow = std::make_unique<THostWindow>(
        *FLogbook, Text(logKey), QString::fromStdString(options.ValueOr("log-name", logKey)),
        listing, FSettingsPath);
    FWindow->SetRunFiles(downloadDir, std::filesystem::path(FPluginPath).filename().string());
    setup.ApplicationHandle = [window = FWindow.get()] {
        return window->Handle();
    };
    setup.SmallIcon = FWindow->SmallIcon();
    setup.LargeIcon = FWindow->LargeIcon();
    FHost = std::make_unique<TRefHost>(std::move(setup), *FLogbook, FEvents);
    FWindow->SetMenuSource(&FHost->Menu());
    FEvents.OnRefresh = [window = FWindow.get()] {
        window->Reload();
    };
    FEvents.OnMenuChanged = [window = FWindow.get()] {
        window->RebuildMenu();
    };
}

TSession::~TSession() {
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
    FPlugin.reset();
    bool clean = true;
    if (status < 0) {
        std::cerr << "refhost: the plug-in's shutdown failed: " << DescribeFailure(status)
                  << std::endl;
        clean = false;
    }
    if (const LONG held = FHost->OutstandingReferences(); held != 0) {
        std::cerr << "refhost: the plug-in still holds " << held
                  << " references to the host after its shutdown" << std::endl;
        clean = false;
    }
    if (!FHost->Menu().Items().empty()) {
        std::cerr << "refhost: the plug-in left " << FHost->Menu().Items().size()
                  << " items in the menu" << std::endl;
        FHost->Menu().AbandonListeners();
        clean = false;
    }
    // A fault that never fired leaves the bench's case untested: say so, without failing.
    const TCallCounter& calls = FHost->CallCounts();
    for (const TFault& fault : FHost->Faults().Unfired(calls)) {
        std::cerr << "refhost: warning: the fault at call " << fault.Call << " of "
                  << fault.Operation << " never fired; it was called "
                  << calls.Calls(fault.Operation) << " times" << std::endl;
    }
    return clean;
}

} // namespace RefHost
