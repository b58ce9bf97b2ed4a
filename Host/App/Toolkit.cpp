/*
 * Creates the QApplication after choosing its platform and installing the message handler first,
 * so that Qt's own start-up diagnostics already pass through Filter and IsToolkitNoise.
 */
#include "Host/App/Toolkit.h"

#include "Host/App/Commands.h"

#include <QMessageLogContext>

#include <cstdio>
#include <cstdlib>

namespace RefHost {

namespace {

// What Qt says of a headless session: true, and nothing to mend.
constexpr const char* HeadlessRemarks[] = {
    "This plugin does not support propagateSizeHints()",
    "QStandardPaths: XDG_RUNTIME_DIR not set",
    "QStandardPaths: runtime directory",
    "QStandardPaths: wrong permissions on runtime directory",
    "QStandardPaths: wrong ownership on runtime directory",
};

// Every message passes (--verbose).
bool PassEverything = false;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // In verbose mode, Qt's formatted text is printed without the refhost prefix.
    if (PassEverything || !IsToolkitNoise(type, message)) {
        const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
        std::fprintf(stderr, "%s%s\n", PassEverything ? "" : "refhost: Qt: ", text.constData());
        std::fflush(stderr);
    }
    // A fatal message is never noise, so it is printed and then ends the process.
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

bool IsToolkitNoise(QtMsgType type, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg)
        return true;
    if (type != QtWarningMsg)
        return false;
    // Only warnings are matched, and by prefix, so a remark followed by a path or a name still
    // counts as noise.
    for (const char* remark : HeadlessRemarks)
        if (message.startsWith(QLatin1String(remark)))
            return true;
    return false;
}

std::unique_ptr<QApplication> StartToolkit(const TProgram& program, bool seen, bool verbose) {
    const bool headless = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    // An existing QT_QPA_PLATFORM setting wins; otherwise offscreen is chosen when there is no
    // display or when nothing is to be seen.
    if (!std::getenv("QT_QPA_PLATFORM") && (headless || !seen))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PassEverything = verbose;
    qInstallMessageHandler(Filter);
    return std::make_unique<QApplication>(program.Argc, program.Argv);
}

} // namespace RefHost
