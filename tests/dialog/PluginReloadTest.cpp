// A host that unloads the plug-in and loads it again: the dialog opens the second time as it
// did the first, whatever the first left behind in the toolkit's process-wide caches (fonts,
// for one), which outlive the plug-in's module.
#include "PluginAPI/PluginInterfaces.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>

namespace {

// Picks the plug-in's command and closes its dialog once shown; whether it was shown.
bool PickAndClose(TFakeHost& host) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QCoreApplication::processEvents(); // the activation is queued by the display
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "frmCorvane" && widget->isVisible()) {
                shown = true;
                widget->close();
            }
    });
    EXPECT_EQ(host.FMenuItem.Click(), S_OK);
    return shown;
}

TEST(PluginReload, TheDialogOpensAgainAfterTheLibraryWasUnloaded) {
    static int argc = 1;
    static char name[] = "host";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    TTempDir dir;
    std::ofstream(dir.File("host.ini")) << "[LotW Inbox]\r\nLogin=w1aw\r\n";
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        void* library = dlopen(CORVANE_EXT_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto entry =
            reinterpret_cast<TPluginEntryFunction>(dlsym(library, PLUGIN_ENTRY_NAME));
        const auto done = reinterpret_cast<TPluginDoneFunction>(dlsym(library, PLUGIN_DONE_NAME));
        ASSERT_TRUE(entry != nullptr && done != nullptr);
        {
            TFakeHost host;
            host.FKernel.FValues = {{u"APPINI", dir.Path().u16string() + u"/host.ini"},
                                    {u"LOG.OPERATOR", u"DL1ABC"}};
            IPlugin* plugin = nullptr;
            ASSERT_EQ(entry(&host.FCore, &plugin), S_OK);
            EXPECT_TRUE(PickAndClose(host));
            IDestroyNotify* notify = nullptr;
            ASSERT_EQ(plugin->QueryInterface(IID_IDestroyNotify, reinterpret_cast<void**>(&notify)),
                      S_OK);
            EXPECT_EQ(notify->Shutdown(), S_OK);
            notify->Release();
            EXPECT_EQ(plugin->Release(), 0);
        }
        EXPECT_EQ(done(), S_OK);
        EXPECT_EQ(dlclose(library), 0);
    }
}

} // namespace
