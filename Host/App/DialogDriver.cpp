/*
 * Drives the verification dialog as a user would, for automated runs. Arm starts two timers. Poll,
 * every 20 ms, looks for a visible top-level window holding an edLogin field, then schedules Drive
 * on it once. Drive fills the login, password and date fields, clicks Verify up to Runs times,
 * collects the progress memo, saves a screenshot and closes the dialog. Watch, every 100 ms,
 * accepts any message box that appears, printing its title and text, and streams new progress
 * lines once Verify has been pressed. Anything the dialog lacks is recorded in FProblem rather
 * than thrown.
 */
#include "Host/App/DialogDriver.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <iostream>

namespace RefHost {

namespace {

template <class TWidget> TWidget* Child(QWidget& dialog, const char* name) {
    // findChild searches all descendants by object name and gives nullptr when none matches.
    return dialog.findChild<TWidget*>(QString::fromLatin1(name));
}

QPushButton* Button(QWidget& dialog, const QString& caption) {
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text().remove(QLatin1Char('&')) == caption)
            return button;
    return nullptr;
}

} // namespace

TDialogDriver::TDialogDriver(TDialogScript script, TDialogHooks hooks)
    : FScript(std::move(script)), FHooks(std::move(hooks)) {
    // Both intervals are in milliseconds.
    FPoll.setInterval(20);
    FWatch.setInterval(100);
    connect(&FPoll, &QTimer::timeout, this, [this] { Poll(); });
    connect(&FWatch, &QTimer::timeout, this, [this] { Watch(); });
}

void TDialogDriver::Arm() {
    FPoll.start();
    FWatch.start();
}

void TDialogDriver::Disarm() {
    FPoll.stop();
    FWatch.stop();
}

void TDialogDriver::Poll() {
    // Only the first matching dialog is driven; later ticks do nothing.
    if (FDialogSeen)
        return;
    for (auto* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->findChild<QLineEdit*>(QStringLiteral("edLogin"))) {
            FDialogSeen = true;
            FPoll.stop();
            // After the events the dialog's showing queued, as its activation: a user acts on
            // a dialog that is ready.
            QTimer::singleShot(0, window, [this, window] { Drive(*window); });
            return;
        }
    }
}

void TDialogDriver::Drive(QWidget& dialog) {
    auto* login = Child<QLineEdit>(dialog, "edLogin");
    auto* password = Child<QLineEdit>(dialog, "edPassword");
    // The login field needs no check, because Poll chose this window for having an edLogin.
    if (password == nullptr) {
        FProblem = QStringLiteral("the dialog has no edPassword");
        return;
    }
    login->setText(FScript.Login);
    password->setText(FScript.Password);
    // An empty date takes precedence over a given one. With neither, the field keeps what the
    // dialog showed. A missing field is recorded, and the rest still runs.
    auto setDate = [&](const char* name, const std::optional<QDate>& date, bool empty) {
        auto* field = Child<QDateEdit>(dialog, name);
        if (field == nullptr) {
            FProblem = QStringLiteral("the dialog has no %1").arg(QLatin1String(name));
            return;
        }
        if (empty)
            field->setDate(field->minimumDate());
        else if (date)
            field->setDate(*date);
    };
    setDate("dtLogFrom", FScript.From, FScript.EmptyFrom);
    setDate("dtLogUntil", FScript.Until, FScript.EmptyUntil);

    QPushButton* verify = Button(dialog, QStringLiteral("Verify"));
    // The problem is recorded, but Drive goes on. The run loop below then runs nothing, and the
    // dialog is still closed.
    if (verify == nullptr || !verify->isEnabled()) {
        FProblem = verify ? QStringLiteral("\"Verify\" is disabled")
                          : QStringLiteral("the dialog has no \"Verify\" button");
    }
    FMemo = Child<QPlainTextEdit>(dialog, "mProgress");
    // The loop also stops early once Verify turns disabled after a run.
    for (int run = 1; run <= FScript.Runs && verify != nullptr && verify->isEnabled(); ++run) {
        if (FHooks.BeforeRun)
            FHooks.BeforeRun(run);
        FVerifyPressed = true;
        FLinesShown = 0;
        if (FHooks.Live)
            FHooks.Live->Start();
        const auto pressed = std::chrono::steady_clock::now();
        verify->click(); // returns when the run has ended
        // Only the first run is timed.
        if (run == 1)
            FRunTime = std::chrono::steady_clock::now() - pressed;
        // After the run the memo is read once more with ended set, so its last line is printed
        // even without a line end.
        FollowRun(true);
        if (FHooks.Live)
            FHooks.Live->Stop();
        // Each run's whole memo text is appended to the log.
        if (auto* memo = Child<QPlainTextEdit>(dialog, "mProgress"))
            FProgressLog += memo->toPlainText() + QLatin1Char('\n');
        if (FHooks.AfterRun)
            FHooks.AfterRun(run);
    }
    // A screenshot that fails to save only prints a message; the dialog is closed either way.
    if (!FScript.ScreenshotPath.isEmpty() && !dialog.grab().save(FScript.ScreenshotPath))
        std::cerr << "refhost: cannot write the screenshot " << FScript.ScreenshotPath.toStdString()
                  << std::endl;
    if (QPushButton* close = Button(dialog, QStringLiteral("Close")))
        close->click();
    else
        dialog.close();
}

void TDialogDriver::Watch() {
    // Printed before accept(), since accepting closes the box.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Print("message: " + box->windowTitle().toStdString() + ": " + box->text().toStdString());
        box->accept();
    }
    if (FVerifyPressed)
        FollowRun(false);
}

void TDialogDriver::FollowRun(bool ended) {
    // Nothing is streamed without a live view or a progress memo.
    if (FHooks.Live == nullptr || FMemo == nullptr)
        return;
    if (FHooks.Progress)
        FHooks.Live->SetDone(FHooks.Progress());
    // Example: "(250 records) from inbox" captures 250, which becomes the live view's total.
    static const QRegularExpression total(QStringLiteral("\\((\\d+) records\\) from inbox"));
    const QStringList lines = FMemo->toPlainText().split(QLatin1Char('\n'));
    // The last line is complete once it has its line end, or once the run has ended.
    const qsizetype complete = ended && !lines.back().isEmpty() ? lines.size() : lines.size() - 1;
    // FLinesShown persists between calls and is reset for each run, so each line is printed once.
    for (; FLinesShown < complete; ++FLinesShown) {
        QString line = lines[FLinesShown];
        // Drops the carriage return of a CRLF line end.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (auto match = total.match(line); match.hasMatch())
            FHooks.Live->SetTotal(match.captured(1).toLong());
        FHooks.Live->Print(line.toStdString());
    }
}

// Without a live view the line goes to standard output, and endl flushes it at once.
void TDialogDriver::Print(const std::string& line) {
    if (FHooks.Live)
        FHooks.Live->Print(line);
    else
        std::cout << line << std::endl;
}

} // namespace RefHost
