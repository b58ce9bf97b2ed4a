/*
 * Routes the host's events to the console and the window, keeps the journal lines that verify
 * reads back to judge a run, and, when TimeHostCalls is set, sums the time spent inside the
 * outermost host operations.
 */
#include "Host/App/SessionEvents.h"

#include "Platform/Locale.h"

#include <QApplication>
#include <QMessageBox>

#include <iostream>

namespace RefHost {

void TSessionEvents::Called(const char*) {
    // Only the outermost call starts the clock and counts; the depth changes only while timing is
    // on, since && skips the increment otherwise.
    if (TimeHostCalls && FCallDepth++ == 0) {
        FCallEntered = TClock::now();
        ++FHostCallCount;
    }
}

void TSessionEvents::Returned(const char*) noexcept {
    // Called A, Called B, Returned B, Returned A takes the depth 1, 2, 1, 0, so the time is added
    // once; the depth > 0 check ignores a return with no recorded call.
    if (TimeHostCalls && FCallDepth > 0 && --FCallDepth == 0)
        FHostCallTime += TClock::now() - FCallEntered;
}

void TSessionEvents::Print(const std::string& line) const {
    if (PrintLine)
        PrintLine(line);
    else
        std::cout << line << std::endl;
}

void TSessionEvents::Journal(const std::u16string& line) {
    // Lines are kept whether or not Verbose is set.
    FJournal.push_back(Platform::Utf16ToUtf8(line));
    if (Verbose)
        Print("journal: " + FJournal.back());
}

void TSessionEvents::Message(const std::u16string& caption, const std::u16string& text) {
    Print("message: " + Platform::Utf16ToUtf8(caption) + ": " + Platform::Utf16ToUtf8(text));
    // The line is printed before the box opens, so the console has it even while the modal box
    // waits.
    if (ShowMessageBoxes)
        QMessageBox::information(QApplication::activeWindow(), QString::fromStdU16String(caption),
                                 QString::fromStdU16String(text));
}

void TSessionEvents::Command(const std::u16string& name, const std::u16string& parameter) {
    if (Verbose)
        Print("command: " + Platform::Utf16ToUtf8(name) + " " + Platform::Utf16ToUtf8(parameter));
    // Of all commands only REFRESH reaches the window.
    if (name == u"REFRESH" && OnRefresh)
        OnRefresh();
}

void TSessionEvents::MenuChanged() {
    if (OnMenuChanged)
        OnMenuChanged();
}

void TSessionEvents::StatementRefused(const std::u16string& statement, const std::string& reason) {
    std::cerr << "refhost: the logbook refused \"" << Platform::Utf16ToUtf8(statement)
              << "\": " << reason << std::endl;
}

} // namespace RefHost
