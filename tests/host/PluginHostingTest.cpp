// The real plug-in loaded into the reference host: start-up, the menu command, shutdown, and
// the test bench's omissions and faults reaching the plug-in.
#include "Host/Services/LoadedPlugin.h"
#include "Host/Services/RefHost.h"

#include "Platform/ErrorInfo.h"
#include "PluginAPI/StatusCodes.h"

#include "tests/support/TempDir.h"

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace RefHost {
namespace {

// The same caption serves as the plug-in's reported name and as the key for finding its menu item
// in the host's menu.
constexpr char16_t VerifyCaption[] = u"Verify logbook with LotW user inbox";

class PluginHostingTest : public testing::Test {
protected:
    // Creates one QApplication for the whole suite, and only if none exists yet. argc and argv are
    // static because QApplication keeps referring to them for as long as it lives. The static
    // application lives until the program exits.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "PluginHostingTest";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr)
            static QApplication application(argc, argv);
    }

    // MakeHost always replaces setup.Values, so callers can set only the other parts of the setup,
    // such as omissions, faults or the core version. APPINI points into the temporary folder, so
    // each test gets its own settings file.
    std::unique_ptr<TRefHost> MakeHost(TRefHostSetup setup = {}) {
        setup.Values = {{u"APPINI", Utf8(Dir.File("refhost.ini"))},
                        {u"LOG.TABLE", u"Main"},
                        {u"LOG.NAME", u"Main"},
                        {u"LOG.OPERATOR", u"N0CALL"}};
        // winId() makes Qt create the native window, so windowHandle() gives a window for the
        // host's application handle instead of null.
        setup.ApplicationHandle = [this] {
            Window.winId();
            return reinterpret_cast<HWND>(Window.windowHandle());
        };
        return std::make_unique<TRefHost>(std::move(setup), Log, Events);
    }

    // Each byte becomes one char16_t unit, so an ASCII path comes through unchanged.
    static std::u16string Utf8(const std::string& text) { return {text.begin(), text.end()}; }

    // Members are built in declaration order, so the temporary folder exists before the logbook
    // file inside it is created; they are destroyed in reverse order.
    TTempDir Dir;
    TLogbook Log{Dir.File("log.sqlite")};
    THostEvents Events;
    QMainWindow Window;
};

TEST_F(PluginHostingTest, StartsOffersItsCommandAndLetsEverythingGo) {
    auto host = MakeHost();
    {
        // The inner block ends the plug-in's lifetime, so the checks after it see the host as it
        // is once the plug-in is gone.
        TLoadedPlugin plugin(CORVANE_PLUGIN_PATH, host.get());
        EXPECT_EQ(plugin.Name(), VerifyCaption);
        THostMenuItem* item = host->Menu().Find(VerifyCaption);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Hint(),
                  u"Verify your current logbook with ARRL LotW inbox data (uploaded QSO)");
        EXPECT_TRUE(item->HasListener());
        EXPECT_EQ(plugin.Unload(), S_OK);
    }
    // After unloading and destruction, the plug-in's menu item must be gone and every reference it
    // took must be released.
    EXPECT_TRUE(host->Menu().Items().empty());
    EXPECT_EQ(host->OutstandingReferences(), 0);
}

// A fresh host is made for each omitted service. A refused start must throw EPluginRefused and
// leave no references and no menu item behind. A core version one below the default is refused the
// same way.
TEST_F(PluginHostingTest, IsRefusedByAHostWithoutItsRequiredServices) {
    for (const char* omitted : {"IHostServer", "IApplicationWindows"}) {
        TRefHostSetup setup;
        setup.Omitted = {omitted};
        auto host = MakeHost(std::move(setup));
        EXPECT_THROW(TLoadedPlugin(CORVANE_PLUGIN_PATH, host.get()), EPluginRefused) << omitted;
        EXPECT_EQ(host->OutstandingReferences(), 0) << omitted;
        EXPECT_TRUE(host->Menu().Items().empty()) << omitted;
    }
    TRefHostSetup old;
    old.CoreVersion = DefaultCoreVersion - 1;
    auto host = MakeHost(std::move(old));
    EXPECT_THROW(TLoadedPlugin(CORVANE_PLUGIN_PATH, host.get()), EPluginRefused);
}

TEST_F(PluginHostingTest, AFailingHostCallReachesThePlugin) {
    // The menu item asks the host whether it is enabled; that call fails, and the plug-in
    // answers the click with the same status and its own error information.
    TRefHostSetup setup;
    // The fault spec reads as operation, call number, error class and message: the first
    // GetEnabled call fails with EDatabaseError and the given text.
    setup.Faults.Add(ParseFault("IMenuItem.GetEnabled:1:EDatabaseError:the menu is gone"));
    auto host = MakeHost(std::move(setup));
    TLoadedPlugin plugin(CORVANE_PLUGIN_PATH, host.get());
    THostMenuItem* item = host->Menu().Find(VerifyCaption);
    ASSERT_NE(item, nullptr);
    const HRESULT status = item->Click();
    EXPECT_EQ(status, ClassErrorCode("EDatabaseError"));
    // The failure text must carry both the plug-in's class name and the fault's message, which
    // shows the plug-in added its own error information to the host's.
    const std::string failure = DescribeFailure(status);
    EXPECT_NE(failure.find("pluginsystem.TPluginMenuItem"), std::string::npos) << failure;
    EXPECT_NE(failure.find("the menu is gone"), std::string::npos) << failure;
    // Exactly one GetEnabled call shows that the click went through the faulted call and was not
    // retried.
    EXPECT_EQ(host->CallCounts().Calls("IMenuItem.GetEnabled"), 1);
}

} // namespace
} // namespace RefHost
