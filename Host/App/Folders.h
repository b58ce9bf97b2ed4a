// Folders: where refhost finds its plug-in and keeps its files when the command line does not
// say, by the way the program is laid out.
//
// Built: the plug-in (Corvane.ext) lies beside the refhost program, and that folder is the
// host's application folder, which also holds the settings file and takes the downloads and the
// logbook of "refhost gui"; an application folder given on the command line takes them instead.
//
// Installed (bin/refhost, no plug-in beside it): the plug-in, the libraries it loads and the TLS
// library files the plug-in checks for lie in lib/corvane beside bin/, which is the application
// folder. That folder is shared and read-only, so the settings file lives in the user's
// configuration folder ($XDG_CONFIG_HOME/refhost, else ~/.config/refhost) and the downloads, the
// journal and the logbook of "refhost gui" in the user's data folder ($XDG_DATA_HOME/refhost,
// else ~/.local/share/refhost), wherever the application folder is.
//
// Paths are absolute when the folders given are; nothing is created here.
#pragma once

#include <string>

namespace RefHost {

struct TFolders {
    std::string AppDir;
    std::string PluginPath;
    std::string SettingsPath;
    std::string DownloadDir;
    // The logbook "refhost gui" opens when given none.
    std::string LogbookPath;
};

// The folders of the refhost program in `programDir`, with the application folder `appDir`
// when the command line gives one (else empty); read from the file system and, when installed,
// the environment (XDG_CONFIG_HOME, XDG_DATA_HOME, HOME).
TFolders DefaultFolders(const std::string& programDir, const std::string& appDir);

} // namespace RefHost
