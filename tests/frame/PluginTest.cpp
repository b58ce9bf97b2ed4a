// The plug-in as a host meets it: the library is loaded by file name and its two exports are
// found by name, then the plug-in object is driven through its interfaces with a fake host.
#include "Platform/SysString.h"
#include "Platform/Version.h"
#include "PluginAPI/PluginInterfaces.h"
#include "tests/frame/LoadedPlugin.h"
#include "tests/support/FakeHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using testing::_;
using testing::DoAll;
using testing::IsEmpty;
using testing::Return;
using testing::SetArgPointee;

namespace {

// The result the fake host is made to return whenever a test breaks one of its calls;
// RefusedMenuRemovalStopsShutdownAfterTheMenuItem expects Shutdown to pass this exact value back.
constexpr HRESULT kHostFailure = E_FAIL;
// The plug-in's name, used twice: as the second caption set on the menu item during start-up and
// as the text GetName returns.
constexpr std::u16string_view kName = u"Verify logbook with LotW user inbox";

// The loaded library is shared by all tests through TLoadedPlugin::Get(), while each test gets its
// own fresh FHost, so host-side counts start at zero in every test.
class PluginTest : public testing::Test {
protected:
    void SetUp() override {
        const TLoadedPlugin& loaded = TLoadedPlugin::Get();
        ASSERT_NE(loaded.FLibrary, nullptr) << loaded.FError;
        ASSERT_NE(loaded.FEntry, nullptr);
        ASSERT_NE(loaded.FDone, nullptr);
        FEntry = loaded.FEntry;
        TakeHostErrorInfo();
    }

    // Calls the entry function with the fake host's core; the plug-in's IPlugin or null.
    IPlugin* Start(TFakeHost& host) {
        // Starts null so a plug-in that writes nothing counts as a failed start. The check below
        // ties status to result: S_OK exactly when an object came back, E_UNEXPECTED when none
        // did.
        IPlugin* plugin = nullptr;
        const HRESULT status = FEntry(&host.FCore, &plugin);
        EXPECT_EQ(status, plugin != nullptr ? S_OK : E_UNEXPECTED);
        return plugin;
    }

    // Each successful query hands out a new reference that the caller must release;
    // FacesOfThePluginObject counts these one by one.
    template <class I> static I* Query(IInterface* object, const IID& iid) {
        void* face = nullptr;
        EXPECT_EQ(object->QueryInterface(iid, &face), S_OK);
        return static_cast<I*>(face);
    }

    TPluginEntryFunction FEntry = nullptr;
    TFakeHost FHost;
};

// FDone answers S_OK both before any start and while a plug-in is alive. A started plug-in holds
// the core once and has added exactly one menu item, and both are given back by its last Release.
TEST_F(PluginTest, HostLoadsTheLibraryAndStartsAndEndsAPlugin) {
    EXPECT_EQ(TLoadedPlugin::Get().FDone(), S_OK);
    IPlugin* plugin = Start(FHost);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(FHost.FMenuManager.ItemsInMenu(), 1);
    EXPECT_EQ(FHost.FCore.RefCount(), 1);
    EXPECT_EQ(TLoadedPlugin::Get().FDone(), S_OK);
    // The entry's reference is the object's only one.
    EXPECT_EQ(plugin->Release(), 0);
    EXPECT_EQ(FHost.FMenuManager.ItemsInMenu(), 0);
    EXPECT_THAT(FHost.UnbalancedReferences(), IsEmpty());
}

// The sequence fixes the start-up order: version check, application handle, menu item creation,
// then the item's settings. Caption and hint are each set twice, first to placeholder values and
// then to the plug-in's own texts.
TEST_F(PluginTest, StartUpCallsTheHostInOrder) {
    {
        // Only the expectations made inside this block are ordered; they stay active after the
        // block ends.
        testing::InSequence order;
        EXPECT_CALL(FHost.FCore, GetVersion(_));
        EXPECT_CALL(FHost.FWindows, GetApplicationHandle(_));
        EXPECT_CALL(FHost.FMenuManager, CreateMenuItem(_));
        EXPECT_CALL(FHost.FMenuItem, SetCaption(SysText(u"PluginMenuItem")));
        EXPECT_CALL(FHost.FMenuItem, SetHint(SysText(u"")));
        EXPECT_CALL(FHost.FMenuItem, SetCategory(1));
        EXPECT_CALL(FHost.FMenuItem, SetImageIndex(-1));
        EXPECT_CALL(FHost.FMenuItem, SetShortCut(0));
        EXPECT_CALL(FHost.FMenuItem, SetOnClick(testing::NotNull()));
        EXPECT_CALL(FHost.FMenuItem, SetCaption(SysText(kName.data())));
        EXPECT_CALL(FHost.FMenuItem,
                    SetHint(SysText(u"Verify your current logbook with ARRL LotW inbox data "
                                    u"(uploaded QSO)")));
    }
    IPlugin* plugin = Start(FHost);
    ASSERT_NE(plugin, nullptr);
    // The core's queries come in this order, and IHostKernel is asked for first even though the
    // next test shows the plug-in can start without it.
    EXPECT_THAT(FHost.FCore.Queries(),
                testing::ElementsAre(IID_IHostKernel, IID_IHostServer, IID_IApplicationWindows,
                                     IID_IMenuManager));
    plugin->Release();
    EXPECT_THAT(FHost.UnbalancedReferences(), IsEmpty());
}

// Unlike the interfaces withheld in FailedStartUpLeavesNothingBehind, a missing IHostKernel does
// not stop start-up.
TEST_F(PluginTest, HostWithoutKernelStillGetsAPlugin) {
    FHost.FCore.Withhold(IID_IHostKernel);
    IPlugin* plugin = Start(FHost);
    ASSERT_NE(plugin, nullptr);
    plugin->Release();
    EXPECT_THAT(FHost.UnbalancedReferences(), IsEmpty());
}

// Every failed start-up gives E_UNEXPECTED and a null result, sets no error information and
// leaves the host as it was: no reference held and no menu item left in its menu.
TEST_F(PluginTest, FailedStartUpLeavesNothingBehind) {
    // FCause names the case in SCOPED_TRACE output; FArrange breaks exactly one step on a fresh
    // host.
    struct TCase {
        const char* FCause;
        std::function<void(TFakeHost&)> FArrange;
    };
    const std::vector<TCase> cases = {
        {"core version 104018",
         [](TFakeHost& h) {
             // GetVersion succeeds but reports a version the plug-in refuses.
             ON_CALL(h.FCore, GetVersion)
                 .WillByDefault(DoAll(SetArgPointee<0>(104018), Return(S_OK)));
         }},
        {"negative core version",
         [](TFakeHost& h) {
             ON_CALL(h.FCore, GetVersion).WillByDefault(DoAll(SetArgPointee<0>(-1), Return(S_OK)));
         }},
        {"GetVersion fails",
         [](TFakeHost& h) {
             ON_CALL(h.FCore, GetVersion).WillByDefault(Return(kHostFailure));
         }},
        {"no IHostServer",
         [](TFakeHost& h) {
             h.FCore.Withhold(IID_IHostServer);
         }},
        {"no IApplicationWindows",
         [](TFakeHost& h) {
             h.FCore.Withhold(IID_IApplicationWindows);
         }},
        {"no IMenuManager",
         [](TFakeHost& h) {
             h.FCore.Withhold(IID_IMenuManager);
         }},
        {"GetApplicationHandle fails",
         [](TFakeHost& h) {
             ON_CALL(h.FWindows, GetApplicationHandle).WillByDefault(Return(kHostFailure));
         }},
        {"CreateMenuItem fails",
         [](TFakeHost& h) {
             ON_CALL(h.FMenuManager, CreateMenuItem).WillByDefault(Return(kHostFailure));
         }},
        {"the command's caption is refused",
         [](TFakeHost& h) {
             // Only the caption carrying the plug-in's name is refused. The earlier placeholder
             // caption still succeeds, so this failure comes after the item is created and its
             // click listener set, and the checks below show both are undone.
             ON_CALL(h.FMenuItem, SetCaption(SysText(kName.data())))
                 .WillByDefault(Return(kHostFailure));
         }},
        {"the command's hint is refused",
         [](TFakeHost& h) {
             // Matches only a non-empty hint, so the first SetHint with u"" succeeds and the
             // second, real hint is the one refused.
             ON_CALL(h.FMenuItem, SetHint(testing::Not(SysText(u""))))
                 .WillByDefault(Return(kHostFailure));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FCause);
        // A host per case keeps one case's failure from leaving references or menu items behind
        // for the next.
        TFakeHost host;
        c.FArrange(host);
        // Preset to non-null so that the check below proves the entry writes null on failure
        // rather than leaving the variable untouched.
        IPlugin* plugin = reinterpret_cast<IPlugin*>(&host); // any non-null value
        EXPECT_EQ(FEntry(&host.FCore, &plugin), E_UNEXPECTED);
        EXPECT_EQ(plugin, nullptr);
        EXPECT_THAT(host.UnbalancedReferences(), IsEmpty());
        EXPECT_EQ(host.FMenuManager.ItemsInMenu(), 0);
        EXPECT_EQ(host.FMenuItem.Listener(), nullptr);
        EXPECT_FALSE(TakeHostErrorInfo().FPresent);
    }
}

// With a null core the result variable is still set to null. With a null result variable the entry
// returns before querying the core or creating a menu item.
TEST_F(PluginTest, EntryRefusesNullCoreAndNullResultVariable) {
    IPlugin* plugin = nullptr;
    EXPECT_EQ(FEntry(nullptr, &plugin), E_UNEXPECTED);
    EXPECT_EQ(plugin, nullptr);
    EXPECT_EQ(FEntry(&FHost.FCore, nullptr), E_UNEXPECTED);
    EXPECT_THAT(FHost.FCore.Queries(), IsEmpty());
    EXPECT_EQ(FHost.FMenuManager.ItemsInMenu(), 0);
}

TEST_F(PluginTest, FacesOfThePluginObject) {
    IPlugin* plugin = Start(FHost);
    ASSERT_NE(plugin, nullptr);
    // Counting references: Start gives 1, and each of the four queries below adds 1, making 5.
    auto* unknown = Query<IInterface>(plugin, IID_IInterface);
    auto* destroyNotify = Query<IDestroyNotify>(plugin, IID_IDestroyNotify);
    // IInterface and IDestroyNotify share one pointer that differs from the IPlugin pointer, yet
    // querying IPlugin from either face returns the same IPlugin pointer.
    EXPECT_EQ(static_cast<void*>(unknown), static_cast<void*>(destroyNotify));
    EXPECT_NE(static_cast<void*>(unknown), static_cast<void*>(plugin));
    EXPECT_EQ(Query<IPlugin>(unknown, IID_IPlugin), plugin);
    EXPECT_EQ(Query<IPlugin>(destroyNotify, IID_IPlugin), plugin);
    void* other = &FHost;
    // The out value is preset to a non-null pointer to show that an unsupported interface both
    // gives E_NOINTERFACE and nulls the out value.
    EXPECT_EQ(plugin->QueryInterface(IID_INotifyEvent, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);

    // All faces share one count: the five references fall 4, 3, 2, 1, 0, whichever face releases
    // them.
    EXPECT_EQ(plugin->Release(), 4);
    EXPECT_EQ(plugin->Release(), 3);
    EXPECT_EQ(unknown->Release(), 2);
    EXPECT_EQ(destroyNotify->Release(), 1);
    EXPECT_EQ(plugin->Release(), 0);
    EXPECT_THAT(FHost.UnbalancedReferences(), IsEmpty());
}

// The identity is constant and needs no host: it is read before and after Shutdown, and every
// text comes as a new string.
TEST_F(PluginTest, IdentityIsAnsweredBeforeAndAfterShutdown) {
    using TTextOperation = HRESULT (PLUGIN_STDCALL IPlugin::*)(BSTR*);
    struct TCase {
        const char* FOperation;
        TTextOperation FCall;
        std::u16string_view FText;
    };
    // The u"" prefix joins each macro's narrow literal into a char16_t literal, so the texts
    // compare with TSysString::Text().
    const TCase cases[] = {
        {"GetName", &IPlugin::GetName, kName},
        {"GetVersion", &IPlugin::GetVersion, u"" CORVANE_IDENTITY_VERSION_TEXT},
        {"GetCopyright", &IPlugin::GetCopyright, u"" CORVANE_COPYRIGHT_TEXT},
        {"GetHomePage", &IPlugin::GetHomePage, u"" CORVANE_HOMEPAGE_TEXT},
        {"GetEmail", &IPlugin::GetEmail, u"" CORVANE_EMAIL_TEXT},
    };
    IPlugin* plugin = Start(FHost);
    ASSERT_NE(plugin, nullptr);
    auto* destroyNotify = Query<IDestroyNotify>(plugin, IID_IDestroyNotify);
    // The same checks run once before Shutdown and once after it, so the identity does not depend
    // on the host interfaces Shutdown gives back.
    for (bool shutDown : {false, true}) {
        if (shutDown) {
            EXPECT_EQ(destroyNotify->Shutdown(), S_OK);
        }
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.FOperation << (shutDown ? " after Shutdown" : ""));
            TSysString first;
            TSysString second;
            EXPECT_EQ((plugin->*c.FCall)(first.Out()), S_OK);
            EXPECT_EQ((plugin->*c.FCall)(second.Out()), S_OK);
            EXPECT_EQ(first.Text(), c.FText);
            EXPECT_EQ(second.Text(), c.FText);
            // Two calls give two distinct string pointers: each call allocates a new string, which
            // its TSysString owns.
            EXPECT_NE(first.Get(), second.Get());
        }
        GUID id{};
        EXPECT_EQ(plugin->GetID(&id), S_OK);
        EXPECT_EQ(
            id,
            (GUID{0x4D2CDD32, 0x0CF0, 0x4680, {0xA2, 0x32, 0xB5, 0x58, 0x6B, 0x51, 0xCC, 0xB2}}));
        LONG category = 0;
        EXPECT_EQ(plugin->GetCategory(&category), S_OK);
        EXPECT_EQ(category, 1);
    }
    // Gives back the references from Query and Start.
    destroyNotify->Release();
    plugin->Release();
}

// RemoveMenuItem must run exactly once across two Shutdowns and the final Release. The first
// Shutdown already gives back every host reference and clears the item's listener.
TEST_F(PluginTest, RepeatedShutdownAndFinalReleaseGiveEverythingBackOnce) {
    EXPECT_CALL(FHost.FMenuManager, RemoveMenuItem(_)).Times(1);
    IPlugin* plugin = Start(FHost);
    ASSERT_NE(plugin, nullptr);
    auto* destroyNotify = Query<IDestroyNotify>(plugin, IID_IDestroyNotify);
    EXPECT_EQ(destroyNotify->Shutdown(), S_OK);
    EXPECT_THAT(FHost.UnbalancedReferences(), IsEmpty());
    EXPECT_EQ(FHost.FMenuItem.Listener(), nullptr);
    EXPECT_EQ(destroyNotify->Shutdown(), S_OK);
    destroyNotify->Release();
    EXPECT_EQ(plugin->Release(), 0);
    EXPECT_THAT(FHost.UnbalancedReferences(), IsEmpty());
}

// A host that refuses to remove the menu item stops Shutdown after that step; the failure is
// reported, the host interfaces stay held, and the next Shutdown releases them.
TEST_F(PluginTest, RefusedMenuRemovalStopsShutdownAfterTheMenuItem) {
    // With only WillOnce the call is expected exactly once, so the second Shutdown below must
    // release the host interfaces without asking again to remove the item.
    EXPECT_CALL(FHost.FMenuManager, RemoveMenuItem(_)).WillOnce(Return(kHostFailure));
    IPlugin* plugin = Start(FHost);
    ASSERT_NE(plugin, nullptr);
    auto* destroyNotify = Query<IDestroyNotify>(plugin, IID_IDestroyNotify);

    // The host's failure code comes back unchanged, and error information naming the plug-in class
    // is left for the host.
    EXPECT_EQ(destroyNotify->Shutdown(), kHostFailure);
    EXPECT_EQ(TakeHostErrorInfo().FSource, u"pluginsystem.TPlugin");
    // Core and server are each still held once, because Shutdown stopped right after the failed
    // removal.
    EXPECT_EQ(FHost.FCore.RefCount(), 1);
    EXPECT_EQ(FHost.FServer.RefCount(), 1);
    // The host keeps its item and its listener, which stays callable.
    INotifyEvent* keptListener = FHost.FMenuItem.Listener();
    ASSERT_NE(keptListener, nullptr);
    EXPECT_EQ(FHost.FMenuItem.Click(), S_OK);
#if defined(__SANITIZE_ADDRESS__)
    // The fake host's item still holds the listener when the test ends, so the leak checker would
    // otherwise report it.
    __lsan_ignore_object(keptListener); // alive on purpose: the host still holds it
#endif

    // This second Shutdown finishes the steps the first one skipped and now succeeds.
    EXPECT_EQ(destroyNotify->Shutdown(), S_OK);
    destroyNotify->Release();
    EXPECT_EQ(plugin->Release(), 0);
    // The kept item no longer reaches the plug-in object, which is gone.
    EXPECT_EQ(FHost.FMenuItem.Click(), S_OK);
    // Only what the kept item holds is left: its menu manager and its host item.
    EXPECT_THAT(
        FHost.UnbalancedReferences(),
        testing::ElementsAre(testing::Pair("IMenuItem", 1), testing::Pair("IMenuManager", 1)));
}

} // namespace
