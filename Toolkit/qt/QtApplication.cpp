// The application object over Qt: the Qt application is the host's when it has one, else one
// made here.
#include "Toolkit/Application.h"

#include "Base/VectorRegisters.h"
#include "Platform/qt/WindowHandle.h"
#include "Toolkit/qt/QtControls.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMessageBox>

namespace Toolkit {

namespace {

// Makes the Qt application when the process has none. It stays until the process ends: Qt's
// own global state goes at exit in an order that a later destruction could not follow.
void EnsureQtApplication() {
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "Corvane";
    static char* argv[] = {name, nullptr};
    static QApplication* const application = new QApplication(argc, argv);
    (void)application;
}

} // namespace

TApplication& Application() {
    static TApplication application;
    return application;
}

TApplication::TApplication() {
    EnsureQtApplication();
}

TApplication::~TApplication() = default;

void TApplication::SetApplicationWindow(HWND window) {
    FApplicationWindow = window;
}

HWND TApplication::ApplicationWindow() const {
    return Platform::WindowOfHandle(FApplicationWindow) != nullptr ? FApplicationWindow : nullptr;
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Qt's raster painting can return with the wide vector registers in use, which would slow
    // down everything the caller does next.
    ClearUpperVectorHalves();
    FMessagesProcessed = TClock::now();
}

void TApplication::HandleMessage() {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TApplication::WakeUp() {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

void TApplication::ShowErrorMessage(const std::u16string& message) {
    QMessageBox::critical(QApplication::activeWindow(), QGuiApplication::applicationDisplayName(),
                          QtBackend::ToQString(message));
}

} // namespace Toolkit
