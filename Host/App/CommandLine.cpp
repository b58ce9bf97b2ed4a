/*
 * Dispatches refhost's command line. RunCommandLine handles the words that need no command (help,
 * version, stray options) and looks the first word up in a static table of commands. RunCommand
 * parses the remaining words against that command's valued options and flags, answers --help, and
 * calls the command's Run with the program's folder and argv. Exceptions become exit statuses:
 * command-line errors and invalid arguments give 2, any other exception 1.
 */
#include "Host/App/CommandLine.h"

#include "Host/App/Commands.h"
#include "Host/App/HelpText.h"
#include "Host/App/Session.h"
#include "Platform/Version.h"

#include <filesystem>
#include <iostream>

namespace RefHost {

namespace {

// Appended to usage errors that the help can settle.
constexpr std::string_view HelpPointer = "; see 'refhost --help'";

// The options of the commands that load the plug-in: the session's, the test bench's and
// their own.
std::set<std::string> SessionOptions(std::initializer_list<std::string> own) {
    // merge moves over the test bench options that are not yet present; a name in both sets is
    // kept once.
    std::set<std::string> options = TSession::ValuedOptions();
    options.merge(TSession::TestBenchOptions());
    options.insert(own);
    return options;
}

// The commands that work on the logbook alone take no more than their options.
template <int (*Run)(const TOptions&)> int OnLogbook(const TOptions& options, const TProgram&) {
    return Run(options);
}

const std::vector<TCommand>& CommandTable() {
    // Built once, on the first call. Its order is the order Commands() gives to the help. Each
    // entry holds the name, the options that take values, the switches and the handler.
    static const std::vector<TCommand> table = {
        {"import", {"db", "log"}, {}, OnLogbook<RunImport>},
        {"export", {"db", "log"}, {}, OnLogbook<RunExport>},
        {"query", {"db"}, {}, OnLogbook<RunQuery>},
        {"verify",
         SessionOptions({"login", "password", "password-file", "from", "until", "resource",
                         "screenshot", "runs"}),
         {"no-from", "no-until", "show", "verbose", "timing", "calls", "digest"},
         RunVerify},
        {"gui", SessionOptions({"screenshot"}), {"verbose"}, RunGui},
    };
    return table;
}

const TCommand* FindCommand(std::string_view name) {
    for (const TCommand& command : CommandTable())
        if (command.Name == name)
            return &command;
    return nullptr;
}

// "refhost help [TOPIC]".
int Help(const std::vector<std::string>& topics) {
    // With no topic the overview goes to standard output and the exit is 0. This differs from a
    // bare "refhost", which prints it on standard error with status 2.
    if (topics.empty()) {
        std::cout << OverviewHelp();
        return ExitDone;
    }
    if (topics.size() > 1) {
        std::cerr << "refhost help: name one topic" << HelpPointer << "\n";
        return ExitUsage;
    }
    // An empty result means that no help exists for the word.
    const auto text = TopicHelp(topics.front());
    if (!text) {
        std::cerr << "refhost help: no help on '" << topics.front()
                  << "'; the topics are the commands and testbench" << HelpPointer << "\n";
        return ExitUsage;
    }
    std::cout << *text;
    return ExitDone;
}

int RunCommand(const TCommand& command, const std::vector<std::string>& words, int& argc,
               char** argv) {
    try {
        // --help is looked at only after the words parse, so a bad option still gives a usage
        // error.
        const TOptions options = TOptions::Parse(words, command.Valued, command.Flags);
        if (options.Flag("help"))
            return Help({std::string(command.Name)});
        // /proc/self/exe resolves to the running executable. A failure to resolve it throws
        // std::filesystem_error, which the last handler turns into exit status 1.
        const TProgram program{std::filesystem::canonical("/proc/self/exe").parent_path().string(),
                               argc, argv};
        return command.Run(options, program);
    } catch (const ECommandLineError& e) {
        std::cerr << "refhost " << command.Name << ": " << e.what() << HelpPointer << "\n";
    } catch (const std::invalid_argument& e) {
        std::cerr << "refhost " << command.Name << ": " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "refhost " << command.Name << ": " << e.what() << "\n";
        return ExitFailed;
    }
    // Both usage handlers fall through to here.
    return ExitUsage;
}

} // namespace

std::span<const TCommand> Commands() {
    return CommandTable();
}

int RunCommandLine(int& argc, char** argv) {
    // Without a command word, the overview goes to standard error with the usage status.
    if (argc < 2) {
        std::cerr << OverviewHelp();
        return ExitUsage;
    }
    const std::string first = argv[1];
    // The program name and the command word are dropped; after "help" the rest are topics.
    const std::vector<std::string> rest(argv + 2, argv + argc);
    if (first == "help" || first == "-h" || first == "--help")
        return Help(rest);
    if (first == "-V" || first == "--version") {
        std::cout << "refhost " CORVANE_VERSION_TEXT "\n";
        return ExitDone;
    }
    // Any other leading dash word comes before any command, so it is an unknown option.
    if (first.starts_with("-")) {
        std::cerr << "refhost: unknown option " << first << HelpPointer << "\n";
        return ExitUsage;
    }
    const TCommand* command = FindCommand(first);
    if (command == nullptr) {
        std::cerr << "refhost: '" << first << "' is not a refhost command" << HelpPointer << "\n";
        return ExitUsage;
    }
    return RunCommand(*command, rest, argc, argv);
}

} // namespace RefHost
