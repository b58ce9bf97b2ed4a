// The toolkit over Qt, driven through its widgets: modal display and its endings, the keys a form
// answers, deferred close, errors in handlers, the busy pointer, the owner window, icon handles
// and the vector registers that message handling leaves behind. The cases that need no backend's
// own means are in PortableToolkitTest.cpp.
#include "tests/support/DialogTestSupport.h"
#include "tests/support/TestForm.h"

#include "Base/Exceptions.h"
#include "Platform/Icons.h"
#include "Platform/qt/ImageIcon.h"
#include "Toolkit/Application.h"
#include "Toolkit/Form.h"
#include "Toolkit/qt/QtWidgets.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

using namespace Toolkit;
using namespace ToolkitTesting;
using testing::ElementsAre;

namespace {

// Each case runs a fresh form through ShowModalWhile, which shows it modally, runs the lambda
// while it is up and returns the modal result. Whichever way the display ends, the form must be
// hidden afterwards, and its event log must hold exactly one close, after show and activate.
TEST(ToolkitForm, EveryWayOfClosingEndsTheDisplayWithItsResult) {
    struct TCase {
        const char* Way;
        std::function<void(TTestForm&)> Close;
        TModalResult Expected;
    };
    // The button case expects mrOk; Esc, the close box and Close() all expect mrCancel.
    const TCase cases[] = {
        {"button with a result", [](TTestForm& f) { f.Control<TButton>(u"btnOk").Click(); }, mrOk},
        {"Esc presses the cancel button",
         [](TTestForm& f) { QTest::keyClick(FindWidget<QLineEdit>(f, "edText"), Qt::Key_Escape); },
         mrCancel},
        {"title bar close box", [](TTestForm& f) { FormWidget(f)->close(); }, mrCancel},
        {"Close()", [](TTestForm& f) { f.Close(); }, mrCancel},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Way);
        TTestForm form;
        EXPECT_EQ(ShowModalWhile(form, [&] { c.Close(form); }), c.Expected);
        EXPECT_FALSE(form.Visible());
        EXPECT_THAT(form.FEvents, ElementsAre("show", "activate", "close"));
    }
}

TEST(ToolkitForm, EnterPressesNoButtonWithoutADefaultButton) {
    TTestForm form;
    int clicks = 0;
    // Clicks on all three buttons are counted, so a Return that reached any of them would make
    // clicks nonzero.
    for (const char16_t* name : {u"btnRun", u"btnOk", u"btnCancel"})
        form.Control<TButton>(name).SetOnClick([&] { ++clicks; });
    // Return goes to the edit box, and the modal result is then set by code, so the display ends
    // without any button.
    const TModalResult result = ShowModalWhile(form, [&] {
        QTest::keyClick(FindWidget<QLineEdit>(form, "edText"), Qt::Key_Return);
        form.SetModalResult(mrOk);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(clicks, 0);
}

TEST(ToolkitForm, CloseRequestedInsideAHandlerWaitsUntilItReturns) {
    TTestForm form;
    bool visibleAtHandlerEnd = false;
    form.Control<TButton>(u"btnRun").SetOnClick([&] {
        form.FEvents.push_back("run begins");
        // Both a close by code and the close box, handled while the handler lets messages run.
        form.Close();
        // The close box is imitated by posting a QCloseEvent to the form's widget; ProcessMessages
        // delivers it while the handler is still running.
        QCoreApplication::postEvent(FormWidget(form), new QCloseEvent);
        Application().ProcessMessages();
        // Visibility is read after both close requests have been processed, so true here shows
        // that neither took effect inside the handler.
        visibleAtHandlerEnd = form.Visible();
        form.FEvents.push_back("run ends");
    });
    const TModalResult result =
        ShowModalWhile(form, [&] { form.Control<TButton>(u"btnRun").Click(); });
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(visibleAtHandlerEnd);
    // "close" comes after "run ends", so the deferred close runs only once the click handler has
    // returned, and it runs only once.
    EXPECT_THAT(form.FEvents, ElementsAre("show", "activate", "run begins", "run ends", "close"));
}

TEST(ToolkitForm, AnErrorEscapingAHandlerIsShownAndTheFormStaysOpen) {
    // TRecordedErrors is made before the form, so it is in place for the whole display and gathers
    // the messages of errors that escape handlers.
    TRecordedErrors errors;
    TTestForm form;
    form.Control<TButton>(u"btnRun").SetOnClick([] { throw EConvertError(u"not a number"); });
    // One handler throws the toolkit's EConvertError and the other a plain std::runtime_error, so
    // both kinds must be caught and shown.
    form.Control<TEdit>(u"edText").SetOnChange([] { throw std::runtime_error("bad text"); });
    bool visibleAfterErrors = false;
    ShowModalWhile(form, [&] {
        form.Control<TButton>(u"btnRun").Click();
        // SetText fires the edit's OnChange handler, which throws.
        form.Control<TEdit>(u"edText").SetText(u"x");
        visibleAfterErrors = form.Visible();
        // Neither error closed the form, so Close() ends the display.
        form.Close();
    });
    EXPECT_TRUE(visibleAfterErrors);
    // The messages come in the order the handlers threw, each the exception's own text.
    EXPECT_THAT(errors.Messages(), ElementsAre(u"not a number", u"bad text"));
}

TEST(ToolkitApplication, BusyPointerCoversEveryWidgetAndRestoresTheirOwn) {
    TTestForm form;
    QWidget* edit = FindWidget<QWidget>(form, "edText");
    const Qt::CursorShape editOwn = edit->cursor().shape();
    // The edit's own I-beam shape is confirmed first, so the restore check at the end has a real
    // shape to compare with.
    ASSERT_EQ(editOwn, Qt::IBeamCursor);

    Application().SetCursor(TCursor::HourGlass);
    // A form made while the busy pointer is set must get it as well, so this one is built after
    // SetCursor.
    TTestForm later;
    for (TTestForm* f : {&form, &later}) {
        EXPECT_EQ(FormWidget(*f)->cursor().shape(), Qt::WaitCursor);
        // Only direct children are walked here; the edit is also checked by name, which finds it
        // wherever it sits in the widget tree.
        for (QWidget* child : FormWidget(*f)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_EQ(child->cursor().shape(), Qt::WaitCursor);
        EXPECT_EQ(FindWidget<QWidget>(*f, "edText")->cursor().shape(), Qt::WaitCursor);
    }
    // Going back to Default must return each widget's own shape, not one shared shape: the edit
    // regains its I-beam and the form widget the arrow.
    Application().SetCursor(TCursor::Default);
    EXPECT_EQ(edit->cursor().shape(), editOwn);
    EXPECT_EQ(FormWidget(form)->cursor().shape(), Qt::ArrowCursor);
}

TEST(ToolkitApplication, TheApplicationWindowOwnsFormsWhileItLives) {
    Application();
    auto host = std::make_unique<QWidget>();
    // winId() makes Qt create the native window, so windowHandle() has a QWindow for
    // HandleOfWindow to turn into a handle.
    host->winId();
    const HWND handle = Platform::HandleOfWindow(host->windowHandle());
    Application().SetApplicationWindow(handle);
    EXPECT_EQ(Application().ApplicationWindow(), handle);
    {
        TTestForm form;
        form.Show();
        // The owner relation shows in Qt as the form's window being transient for the host's
        // window.
        EXPECT_EQ(FormWidget(form)->windowHandle()->transientParent(), host->windowHandle());
    }
    // Destroying the host must by itself make ApplicationWindow() report null, with no further
    // SetApplicationWindow call.
    host.reset();
    EXPECT_EQ(Application().ApplicationWindow(), nullptr);

    // The address of errno is no window handle; setting it must leave ApplicationWindow() null,
    // and a form shown afterwards has no owner.
    Application().SetApplicationWindow(reinterpret_cast<HWND>(&errno));
    EXPECT_EQ(Application().ApplicationWindow(), nullptr);
    TTestForm ownerless;
    ownerless.Show();
    EXPECT_EQ(FormWidget(ownerless)->windowHandle()->transientParent(), nullptr);
    // The setting is put back to null so that later tests in the process start without an owner
    // window.
    Application().SetApplicationWindow(nullptr);
}

#if defined(__i386__) || defined(__x86_64__)

// Whether the processor reports which register states are in use (XGETBV with ECX 1) and has
// AVX, whose upper halves are what the test looks at.
bool ReportsVectorStateInUse() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // CPUID leaf 1 reports AVX and OSXSAVE in ECX, and without OSXSAVE XGETBV cannot be executed
    // at all.
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_AVX) == 0 || (c & bit_OSXSAVE) == 0)
        return false;
    // Leaf 0xD, subleaf 1, reports in bit 2 of EAX whether XGETBV accepts ECX 1.
    return __get_cpuid_count(0xD, 1, &a, &b, &c, &d) && (a & (1U << 2)) != 0;
}

// Whether the upper halves of the 256-bit registers are marked in use.
bool UpperVectorHalvesInUse() {
    unsigned low = 0, high = 0;
    // XGETBV with ECX 1 returns in EDX:EAX the state components that are not in their initial
    // state; only the low word is read.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    // Bit 2 is the AVX state, which stays marked while the upper halves of the 256-bit registers
    // hold data.
    return (low & (1U << 2)) != 0;
}

TEST(ToolkitApplication, HandlingMessagesLeavesTheWideVectorRegistersUnused) {
    // Where XGETBV with ECX 1 cannot be used, the case is skipped rather than failed.
    if (!ReportsVectorStateInUse())
        GTEST_SKIP() << "the processor does not report its vector register state";
    TTestForm form;
    form.Show();
    // Qt fills solid areas with 256-bit vector code where the processor has it.
    auto* bar = new QtBackend::TSegmentBar(FormWidget(form), 20, Qt::darkBlue);
    bar->setGeometry(0, 0, 200, 20);
    bar->show();
    int leftInUse = 0;
    // There are 101 steps from 0 to 100 percent, each repainting the bar. After each
    // ProcessMessages the check counts whether the upper halves were left in use, and any count
    // above zero fails.
    for (int percent = 0; percent <= 100; ++percent) {
        bar->SetPercent(percent);
        Application().ProcessMessages();
        leftInUse += UpperVectorHalvesInUse() ? 1 : 0;
    }
    EXPECT_EQ(leftInUse, 0);
}

#endif

TEST(PlatformIcons, SettingAnIconReturnsTheOneTheWindowHeld) {
    // The live count is read first and compared afterwards, so icons left by other tests do not
    // affect it.
    const std::size_t before = Platform::LiveIconCount();
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const HICON first = Platform::CreateIconFromImage(image);
    const HICON second = Platform::CreateIconFromImage(image);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Platform::LiveIconCount(), before + 2);
    const std::uint8_t junk[] = {1, 2, 3};
    // Three bytes that are not an image give a null handle; the final count check shows that they
    // left no icon counted.
    EXPECT_EQ(Platform::CreateIconFromImageData(junk, sizeof junk), nullptr);

    TTestForm form;
    const HWND window = form.Handle();
    using Platform::TIconKind;
    EXPECT_EQ(Platform::SendSetIconMessage(window, TIconKind::Small, first), nullptr);
    // The first set on the window returns null, and the second returns the icon that the first one
    // set.
    EXPECT_EQ(Platform::SendSetIconMessage(window, TIconKind::Small, second), first);
    EXPECT_EQ(Platform::WindowIcon(window, TIconKind::Small), second);
    // Only the small slot was set, so the big one stays null.
    EXPECT_EQ(Platform::WindowIcon(window, TIconKind::Big), nullptr);
    EXPECT_FALSE(FormWidget(form)->windowHandle()->icon().isNull());
    // A handle that is no window gives null.
    EXPECT_EQ(Platform::SendSetIconMessage(reinterpret_cast<HWND>(&errno), TIconKind::Big, first),
              nullptr);

    EXPECT_TRUE(Platform::DestroyIcon(first));
    // A second destroy of the same handle reports false, and so does a destroy of null.
    EXPECT_FALSE(Platform::DestroyIcon(first));
    EXPECT_FALSE(Platform::DestroyIcon(nullptr));
    EXPECT_TRUE(Platform::DestroyIcon(second));
    // With both icons destroyed, the count is back where it started.
    EXPECT_EQ(Platform::LiveIconCount(), before);
}

} // namespace
