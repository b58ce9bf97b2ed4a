// Commands: the verbs of the refhost program. Each takes its command line, already checked
// against the options it accepts (CommandLine.h), prints its results on standard output and
// its problems on standard error, and returns the exit status. A usage error (a required option
// or argument missing, a value that does not read, a logbook or log that is not there) is
// thrown as std::invalid_argument, ECommandLineError where the command line's form is wrong,
// before anything is made, opened or sent. The commands that load the plug-in start the
// toolkit once their command line and files are checked.
#pragma once

#include "Host/App/Options.h"

#include <string>

namespace RefHost {

// The program as the commands see it.
struct TProgram {
    std::string Dir; // the folder of the refhost program
    // The command line, for the toolkit (Toolkit.h).
    int& Argc;
    char** Argv;
};

// Exit statuses.
inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed = 1; // the command or the verification failed
inline constexpr int ExitUsage = 2;

// import --db FILE --log KEY ADIF...
int RunImport(const TOptions& options);
// export --db FILE --log KEY OUT.adi
int RunExport(const TOptions& options);
// query --db FILE "SELECT ..."
int RunQuery(const TOptions& options);
// verify --db FILE --log KEY --operator CALL --login L [...]
int RunVerify(const TOptions& options, const TProgram& program);
// gui [--db FILE] [--log KEY] [...]
int RunGui(const TOptions& options, const TProgram& program);

} // namespace RefHost
