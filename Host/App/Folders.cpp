/*
 * Works out where refhost's plug-in, settings file, download folder and default logbook lie, from
 * whether the plug-in file sits beside the program. If it does, every path hangs off the
 * application folder. Otherwise the plug-in comes from the installed library folder, and the
 * settings and data go to per-user folders read from the environment.
 */
#include "Host/App/Folders.h"

#include <cstdlib>
#include <filesystem>

namespace RefHost {

namespace {

namespace fs = std::filesystem;

constexpr const char* PluginFile = "Corvane.ext";
// The installed program's library folder, from its own folder.
constexpr const char* InstalledLibraryDir = "../lib/corvane";

// $variable/refhost when the variable holds an absolute path (as the XDG base directories
// require), else $HOME/fallback/refhost.
fs::path UserFolder(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value && fs::path(value).is_absolute())
        return fs::path(value) / "refhost";
    const char* home = std::getenv("HOME");
    // Without HOME the fallback is taken under the root folder, for example /.config/refhost.
    return fs::path(home ? home : "/") / fallback / "refhost";
}

} // namespace

TFolders DefaultFolders(const std::string& programDir, const std::string& appDir) {
    const fs::path program(programDir);
    if (fs::exists(program / PluginFile)) {
        const fs::path app = appDir.empty() ? program : fs::path(appDir);
        return {app.string(), (program / PluginFile).string(), (app / "refhost.ini").string(),
                app.string(), (app / "logbook.sqlite").string()};
    }
    // lexically_normal folds the ".." without touching the file system: /usr/bin gives
    // /usr/lib/corvane.
    const fs::path library = (program / InstalledLibraryDir).lexically_normal();
    const fs::path data = UserFolder("XDG_DATA_HOME", ".local/share");
    return {appDir.empty() ? library.string() : appDir, (library / PluginFile).string(),
            (UserFolder("XDG_CONFIG_HOME", ".config") / "refhost.ini").string(), data.string(),
            (data / "logbook.sqlite").string()};
}

} // namespace RefHost
