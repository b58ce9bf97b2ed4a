// Toolkit: Qt as the commands that load the plug-in start it, and its diagnostics.
//
// StartToolkit makes the QApplication once a command's command line and files are checked:
// drawn offscreen when there is no display, or when its windows are to stay unseen (unless
// QT_QPA_PLATFORM says otherwise), with Qt's diagnostics through a filter. Qt reports what it
// notices of its surroundings: without a display, that its offscreen platform ignores a
// window's size hints ("propagateSizeHints()") and that the runtime folder is not set or not
// private ("QStandardPaths: XDG_RUNTIME_DIR not set", "... runtime directory ..."); its debug
// and info messages are for developers. The filter drops these, prints every other warning and
// error on standard error as "refhost: Qt: TEXT", and lets a fatal message end the program.
// Verbose, it drops nothing. Host thread only.
#pragma once

#include <QApplication>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace RefHost {

struct TProgram;

// Whether a message of Qt's is one no user can act on.
bool IsToolkitNoise(QtMsgType type, const QString& message);

// The QApplication of `program`; `seen` when its windows are to show on a display.
std::unique_ptr<QApplication> StartToolkit(const TProgram& program, bool seen, bool verbose);

} // namespace RefHost
