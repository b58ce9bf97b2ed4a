// CommandLine: refhost's command line as a user meets it.
//
// "refhost COMMAND [OPTION...] [ARGUMENT...]" runs one of the commands (Commands.h) with the
// options it accepts; "refhost help [TOPIC]", "refhost -h|--help [TOPIC]" and "refhost COMMAND
// -h|--help" print help (HelpText.h) and "refhost -V|--version" the version, on standard
// output. An unknown command or option, or a command line of the wrong form, gets one line on
// standard error that names what is wrong and points to 'refhost --help'; another usage error
// gets its own line. Usage errors end with exit status 2, before anything is made, opened or
// sent. Host thread only.
#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace RefHost {

class TOptions;
struct TProgram;

struct TCommand {
    std::string_view Name;
    std::set<std::string> Valued; // options that take a value
    std::set<std::string> Flags;  // switches
    int (*Run)(const TOptions& options, const TProgram& program);
};

// Every command, in the order the help lists them.
std::span<const TCommand> Commands();

// Runs the command line of `argv`; returns the exit status.
int RunCommandLine(int& argc, char** argv);

} // namespace RefHost
