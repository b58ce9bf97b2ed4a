// Where refhost looks for its plug-in and keeps its files: beside the built program, or, when
// installed, in the library folder beside bin/ and the user's XDG folders.
#include "Host/App/Folders.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

using RefHost::DefaultFolders;
using RefHost::TFolders;

// Sets an environment variable (or unsets it, for nullopt) for the scope's length.
class TScopedVariable {
public:
    TScopedVariable(const char* name, std::optional<std::string> value) : FName(name) {
        if (const char* old = std::getenv(name))
            FOld = old;
        Set(value);
    }
    ~TScopedVariable() { Set(FOld); }
    TScopedVariable(const TScopedVariable&) = delete;
    TScopedVariable& operator=(const TScopedVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value)
            setenv(FName, value->c_str(), 1);
        else
            unsetenv(FName);
    }
    const char* FName;
    std::optional<std::string> FOld;
};

void ExpectFolders(const TFolders& got, const TFolders& expected) {
    EXPECT_EQ(got.AppDir, expected.AppDir);
    EXPECT_EQ(got.PluginPath, expected.PluginPath);
    EXPECT_EQ(got.SettingsPath, expected.SettingsPath);
    EXPECT_EQ(got.DownloadDir, expected.DownloadDir);
    EXPECT_EQ(got.LogbookPath, expected.LogbookPath);
}

class FoldersTest : public testing::Test {
protected:
    TTempDir Dir;
    const std::string Root = Dir.Path().string();
    TScopedVariable Home{"HOME", "/home/op"};
};

// Built: everything in the program's folder, or in the application folder given, except the
// plug-in, which stays beside the program.
TEST_F(FoldersTest, BuiltProgramKeepsItsFilesBesideItself) {
    std::ofstream(Dir.File("Corvane.ext"));
    TScopedVariable config("XDG_CONFIG_HOME", "/xdg/config");
    ExpectFolders(DefaultFolders(Root, ""), {Root, Root + "/Corvane.ext", Root + "/refhost.ini",
                                             Root, Root + "/logbook.sqlite"});
    ExpectFolders(DefaultFolders(Root, "/app"), {"/app", Root + "/Corvane.ext", "/app/refhost.ini",
                                                 "/app", "/app/logbook.sqlite"});
}

// Installed: the library folder beside bin/ is the application folder (unless one is given);
// settings and data go to the XDG folders when they are absolute paths, else under $HOME.
TEST_F(FoldersTest, InstalledProgramUsesTheLibraryFolderAndTheUsersFolders) {
    const std::string bin = Root + "/usr/bin";
    const std::string library = Root + "/usr/lib/corvane";
    struct TCase {
        std::optional<std::string> Config, Data;
        std::string AppDir, ConfigDir, DataDir;
    };
    const TCase cases[] = {
        {std::nullopt, std::nullopt, "", "/home/op/.config/refhost",
         "/home/op/.local/share/refhost"},
        {"/xdg/config", "/xdg/data", "", "/xdg/config/refhost", "/xdg/data/refhost"},
        {"relative", "", "/app", "/home/op/.config/refhost", "/home/op/.local/share/refhost"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ConfigDir + " " + c.AppDir);
        TScopedVariable config("XDG_CONFIG_HOME", c.Config);
        TScopedVariable data("XDG_DATA_HOME", c.Data);
        ExpectFolders(DefaultFolders(bin, c.AppDir),
                      {c.AppDir.empty() ? library : c.AppDir, library + "/Corvane.ext",
                       c.ConfigDir + "/refhost.ini", c.DataDir, c.DataDir + "/logbook.sqlite"});
    }
}

} // namespace
