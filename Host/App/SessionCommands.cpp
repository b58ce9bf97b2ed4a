// The verbs that load the plug-in: verify (acting as the user) and gui (the window).
#include "Host/App/Commands.h"
#include "Host/App/DialogDriver.h"
#include "Host/App/LogbookCheck.h"
#include "Host/App/Password.h"
#include "Host/App/RunOutcome.h"
#include "Host/App/Session.h"
#include "Host/App/TerminalProgress.h"
#include "Host/App/Toolkit.h"

#include "Host/Errors/HostError.h"

#include "Platform/Files.h"
#include "Platform/IniFile.h"
#include "Platform/Locale.h"

#include <QApplication>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <unistd.h>

namespace RefHost {

namespace {

constexpr char16_t VerifyCommand[] = u"Verify logbook with LotW user inbox";

std::optional<QDate> DateOption(const TOptions& options, const std::string& name) {
    auto text = options.Value(name);
    if (!text)
        return std::nullopt;
    const QDate date = QDate::fromString(QString::fromStdString(*text), Qt::ISODate);
    if (!date.isValid())
        throw std::invalid_argument("--" + name + " takes a date YYYY-MM-DD, not " + *text);
    return date;
}

void WriteResource(const std::string& settingsPath, const std::string& resource) {
    Platform::TIniFile settings(Platform::Utf8ToUtf16(settingsPath));
    if (int error =
            settings.WriteString(u"LotW Inbox", u"Resource", Platform::Utf8ToUtf16(resource)))
        throw EHostError(HostErrorClass, "Cannot write the settings file " + settingsPath + ": " +
                                             Platform::Utf16ToUtf8(Platform::FileErrorText(error)));
}

// A fingerprint of every row of LOGS as another program sees the file (FNV-1a over the
// values), and the row count.
std::string LogbookDigest(const std::string& path) {
    TLogbook reader(path);
    const TResultSet rows =
        reader.Query({TSqlStatementKind::Select, u"SELECT * FROM LOGS ORDER BY ID", {}});
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](const std::string& text) {
        for (const char c : text + '\x1f') {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    };
    for (const auto& row : rows.Rows)
        for (const TSqlValue& value : row) {
            if (auto* text = std::get_if<std::u16string>(&value))
                add("t" + Platform::Utf16ToUtf8(*text));
            else if (auto* integer = std::get_if<std::int64_t>(&value))
                add("i" + std::to_string(*integer));
            else if (auto* real = std::get_if<double>(&value))
                add("r" + std::to_string(*real));
            else
                add("n");
        }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(hex) + " " + std::to_string(rows.Rows.size()) + " rows";
}

// Prints "calls: OPERATION FIRST LAST" for every host operation called since `before`: the
// numbers of its first and last call in that span, counted over the host's life.
void PrintCalls(const TCallCounts& before, const TCallCounts& now) {
    for (const auto& [operation, count] : now) {
        const auto earlier = before.find(operation);
        const int first = (earlier == before.end() ? 0 : earlier->second) + 1;
        if (count >= first)
            std::cout << "calls: " << operation << " " << first << " " << count << "\n";
    }
}

bool Succeeded(const TSessionEvents& events, const QString& progressLog) {
    bool journalSuccess = false;
    for (const auto& line : events.JournalLines())
        if (line.starts_with("Exec: "))
            journalSuccess = !line.ends_with(" failed.");
    return journalSuccess && progressLog.contains(QStringLiteral("* Done."));
}

// The LoTW password: from --password-file, from --password (which other users can see), or
// asked for on the terminal.
std::string Password(const TOptions& options, const std::string& login) {
    const auto file = options.Value("password-file");
    const auto given = options.Value("password");
    if (file && given)
        throw std::invalid_argument("give --password or --password-file, not both");
    if (file)
        return ReadPasswordFile(*file);
    if (given) {
        std::cerr << "refhost verify: warning: a password given with --password is visible to "
                     "other users in the process list and stays in the shell's history; use "
                     "--password-file FILE, or leave both out to be asked for it"
                  << std::endl;
        return *given;
    }
    if (auto typed = PromptForPassword("LoTW password for " + login + ": "))
        return *typed;
    throw std::invalid_argument("give the password with --password-file FILE, or run on a "
                                "terminal to be asked for it");
}

// What the end of a successful run means, after the plug-in's summary line.
void ExplainOutcome(const QString& progressLog, const TSession& session) {
    const std::string& report = session.KeptReportPath();
    if (const auto counters = ReadRunCounters(progressLog.toStdString()))
        for (const std::string& line :
             ExplainRun(*counters, session.ErrorLogPath(),
                        std::filesystem::exists(report) ? report : std::string()))
            std::cout << line << "\n";
    std::cout << std::flush;
}

// Runs refhost gui on the logbook `next` in place of this process, with this program's command
// line otherwise: a fresh process, since a plug-in once unloaded can leave its module's memory
// in the toolkit's process-wide caches. Returns only when that fails.
int RunGuiAgain(const TProgram& program, const TLogbookChoice& next) {
    std::vector<std::string> arguments(program.Argv, program.Argv + program.Argc);
    // The options given last win.
    arguments.insert(arguments.end(),
                     {"--db", next.Path, "--log", next.LogKey, "--log-name", next.LogKey});
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::cout.flush();
    execv("/proc/self/exe", argv.data());
    std::cerr << "refhost gui: cannot start again on " << next.Path << ": " << std::strerror(errno)
              << std::endl;
    return ExitFailed;
}

} // namespace

int RunVerify(const TOptions& options, const TProgram& program) {
    // The whole command line is read first, then the logbook and the log are checked, and only
    // then is the password asked for: a mistake fails before anything is asked or sent.
    options.Required("db");
    options.Required("log");
    options.Required("operator");
    TDialogScript script;
    script.Login = QString::fromStdString(options.Required("login"));
    script.From = DateOption(options, "from");
    script.Until = DateOption(options, "until");
    script.EmptyFrom = options.Flag("no-from");
    script.EmptyUntil = options.Flag("no-until");
    script.ScreenshotPath = QString::fromStdString(options.ValueOr("screenshot", ""));
    script.Runs = options.Number("runs", 1, 1);
    TSessionPlan plan = TSession::Plan(options, program.Dir);
    RequireLog(plan.LogbookPath, plan.LogKey);
    script.Password = QString::fromStdString(Password(options, options.Required("login")));
    // The dialog is driven unseen unless --show asks to see it.
    const auto toolkit = StartToolkit(program, options.Flag("show"), options.Flag("verbose"));

    TSessionEvents events;
    events.TimeHostCalls = options.Flag("timing");
    events.Verbose = options.Flag("verbose");
    try {
        // On a terminal the run shows as it goes; piped output gets the progress log at the end.
        // The live line outlives the session, whose end may still print.
        std::optional<TTerminalProgress> live;
        if (isatty(STDOUT_FILENO) != 0) {
            live.emplace(std::cout);
            events.PrintLine = [&live](const std::string& line) {
                live->Print(line);
            };
        }
        // Only a window on the screen has a reader for its list of the log.
        const TLogListing listing =
            options.Flag("show") ? TLogListing::Listed : TLogListing::Unlisted;
        TSession session(std::move(plan), events, listing);
        if (auto resource = options.Value("resource"))
            WriteResource(session.SettingsPath(), *resource);
        session.Window().show();
        session.Start();
        THostMenuItem* item = session.Host().Menu().Find(VerifyCommand);
        if (item == nullptr) {
            std::cerr << "refhost verify: the plug-in offers no \""
                      << Platform::Utf16ToUtf8(VerifyCommand) << "\" command" << std::endl;
            return ExitFailed;
        }
        TDialogHooks hooks;
        const TCallCounter& calls = session.Host().CallCounts();
        hooks.Progress = [&calls] {
            return calls.Calls("IHostServer.RecordExists");
        };
        hooks.Live = live ? &*live : nullptr;
        TCallCounts callsBefore;
        hooks.BeforeRun = [&](int run) {
            if (run > 1)
                return;
            callsBefore = calls.ByName();
            if (options.Flag("digest"))
                std::cout << "logbook: " << LogbookDigest(session.Logbook().Path()) << std::endl;
        };
        hooks.AfterRun = [&](int run) {
            if (options.Flag("digest"))
                std::cout << "logbook: " << LogbookDigest(session.Logbook().Path()) << std::endl;
            if (run == 1 && options.Flag("calls"))
                PrintCalls(callsBefore, calls.ByName());
        };
        TDialogDriver driver(script, std::move(hooks));
        driver.Arm();
        const HRESULT status = item->Click();
        driver.Disarm();
        events.PrintLine = nullptr;
        if (!driver.ProgressLogShown())
            std::cout << driver.ProgressLog().toStdString() << std::flush;
        bool ok = Succeeded(events, driver.ProgressLog());
        if (status < 0) {
            std::cerr << "refhost verify: the command failed: " << DescribeFailure(status)
                      << std::endl;
            ok = false;
        }
        if (!driver.DialogSeen()) {
            std::cerr << "refhost verify: the dialog did not open" << std::endl;
            ok = false;
        } else if (!driver.Problem().isEmpty()) {
            std::cerr << "refhost verify: " << driver.Problem().toStdString() << std::endl;
            ok = false;
        }
        if (ok)
            ExplainOutcome(driver.ProgressLog(), session);
        if (events.TimeHostCalls)
            std::cout << "timing: run " << driver.RunTime().count() << " s, inside host calls "
                      << events.HostCallTime().count() << " s (" << events.HostCallCount()
                      << " calls)" << std::endl;
        ok = session.Stop() && ok;
        return ok ? ExitDone : ExitFailed;
    } catch (const std::exception& e) {
        std::cerr << "refhost verify: " << e.what() << std::endl;
        return ExitFailed;
    }
}

int RunGui(const TOptions& options, const TProgram& program) {
    TSessionPlan plan = TSession::Plan(options, program.Dir);
    if (!plan.DefaultLogbook)
        RequireLogbook(plan.LogbookPath);
    const auto toolkit = StartToolkit(program, true, options.Flag("verbose"));
    TSessionEvents events;
    events.ShowMessageBoxes = true;
    events.Verbose = options.Flag("verbose");
    std::optional<TLogbookChoice> next;
    try {
        TSession session(std::move(plan), events, TLogListing::Listed);
        THostWindow& window = session.Window();
        window.RememberLogbook();
        window.show();
        session.Start();
        // --screenshot: the window's picture once it has been drawn, then the program ends.
        if (auto path = options.Value("screenshot")) {
            QTimer::singleShot(1000, &window, [&window, path = QString::fromStdString(*path)] {
                std::cout << "status: " << window.CountsText().toStdString() << std::endl;
                if (!window.grab().save(path))
                    std::cerr << "refhost gui: cannot write the screenshot " << path.toStdString()
                              << std::endl;
                window.close();
            });
        }
        const int status = QApplication::exec();
        next = window.NextLogbook();
        const bool clean = session.Stop();
        if (!clean || status != 0)
            return clean ? status : ExitFailed;
    } catch (const std::exception& e) {
        std::cerr << "refhost gui: " << e.what() << std::endl;
        return ExitFailed;
    }
    return next ? RunGuiAgain(program, *next) : ExitDone;
}

} // namespace RefHost
