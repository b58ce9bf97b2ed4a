/*
 * Holds refhost's help texts as raw string literals with static storage, so every view handed out
 * stays valid for the program's life. OverviewHelp returns the summary of all commands. TopicHelp
 * looks a topic word up in a fixed table of six names and returns that topic's text, or nothing
 * when no name matches. Each text begins directly at "usage" and ends in a newline, because every
 * literal closes on the line after its last line of text.
 */
#include "Host/App/HelpText.h"

#include <utility>

namespace RefHost {

namespace {

// The text OverviewHelp returns. It is the only text here that states the exit statuses, and it
// points to the per-command topics reached through TopicHelp.
constexpr std::string_view Overview = R"(usage: refhost COMMAND [OPTION...] [ARGUMENT...]

Keeps an amateur-radio logbook in an SQLite file and verifies it against the operator's
LoTW report with the Corvane plug-in.

commands:
  import --db FILE --log KEY ADIF...   add the QSOs of ADIF files to a log (makes FILE)
  export --db FILE --log KEY OUT.adi   write a log as an ADIF file
  query --db FILE "SELECT ..."         read the logbook in the host's SQL dialect
  verify --db FILE --log KEY --operator CALL --login LOGIN [--password-file FILE]
                                       verify a log against the LoTW report
  gui [--db FILE] [--log KEY]          open the window
  help [COMMAND | testbench]           the options of a command, or of the test bench

  -h, --help      this help (after a command: the command's options)
  -V, --version   the version

'refhost help COMMAND' lists a command's options; 'man refhost' tells the whole story.
Exit status: 0 done, 1 the command or the verification failed, 2 a usage error.
)";

// Reached through the topic word "import" in TopicHelp's table.
constexpr std::string_view Import = R"(usage: refhost import --db FILE --log KEY ADIF...

Adds the QSOs of the ADIF files to the log KEY of the logbook FILE, which is made when it does
not exist. QSOs the log holds already are not added again. A record that is no QSO is skipped
and named with its reason; a band or mode that ADIF does not know is imported with a warning.

  --db FILE    the logbook
  --log KEY    the log to add to, for example Main
)";

// Reached through the topic word "export".
constexpr std::string_view Export = R"(usage: refhost export --db FILE --log KEY OUT.adi

Writes the log KEY of the logbook FILE to the ADIF file OUT.adi (UTF-8), which another
logging program can import.

  --db FILE    the logbook; it must exist
  --log KEY    the log to write; it must hold QSOs
)";

// Reached through the topic word "query"; it names only --db because the statement is the
// command's sole argument.
constexpr std::string_view Query = R"(usage: refhost query --db FILE "SELECT ..."

Runs one SELECT statement of the host's SQL dialect on the logbook FILE and prints a header
line and the rows, their values separated by tabs.

  --db FILE    the logbook; it must exist
)";

// The literal starts on its own line only for width, and the text itself is unchanged. It refers
// to the "testbench" topic rather than repeating those options.
constexpr std::string_view Verify =
    R"(usage: refhost verify --db FILE --log KEY --operator CALL --login LOGIN [OPTION...]

Downloads the LoTW report of the account LOGIN for the call sign CALL and reconciles the log
KEY with it, as the plug-in's dialog does when Verify is pressed. The password is the first
line of --password-file FILE or, without that option, asked for on the terminal.

  --db FILE              the logbook; it must exist
  --log KEY              the log to verify; it must hold QSOs
  --operator CALL        the own call sign the report is asked for
  --login LOGIN          the LoTW account's login
  --password-file FILE   read the password from FILE, which only its owner may read
  --password PASSWORD    the password itself; every local user can see it (for scripts)
  --from YYYY-MM-DD      the first day of the QSOs to verify (default: the log's first QSO)
  --until YYYY-MM-DD     the last day (default: the log's last QSO)
  --no-from, --no-until  verify without a first, or a last, day
  --resource URL         the report service's address, kept in the settings file
  --log-name NAME        the log's name as the dialog shows it (default: KEY)
  --show                 show the dialog on the screen while it runs
  --screenshot PNG       save a picture of the dialog after the run
  --verbose              print the host's traces too: journal lines and host commands
  --app-dir DIR          the application folder (the TLS library files, curl-ca-bundle.crt)
  --download-dir DIR     the download folder (the error log, the kept report, the journal)
  --settings FILE        the settings file
  --journal FILE         the journal (default: refhost.log in the download folder)

The test bench's options are listed by 'refhost help testbench'.
)";

// It lists the folder and file options on one line and refers to verify for their meaning, so they
// are described in one place only.
constexpr std::string_view Gui = R"(usage: refhost gui [--db FILE] [--log KEY] [OPTION...]

Opens the window on the log KEY of the logbook FILE; the plug-in's command is in its Plugins
menu. Without --db the window opens logbook.sqlite in the download folder, made when missing.

  --db FILE              the logbook; it must exist
  --log KEY              the log to show (default: Main)
  --operator CALL        the own call sign the plug-in is given
  --log-name NAME        the log's name as the window shows it (default: KEY)
  --screenshot PNG       save a picture of the window once it is drawn, then end
  --verbose              print the host's traces too: journal lines and host commands
  --app-dir DIR, --download-dir DIR, --settings FILE, --journal FILE
                         the folders and files, as for verify

The test bench's options are listed by 'refhost help testbench'.
)";

// Reached only through the word "testbench", which is no command name. The overview mentions it
// under help, and both verify and gui point here.
constexpr std::string_view TestBench =
    R"(usage: refhost verify|gui [OPTION...] [TEST BENCH OPTION...]

The test bench: options of verify and gui for testing the plug-in against the host. None is
needed to keep or verify a log.

  --plugin PATH           load the plug-in from PATH instead of Corvane.ext
  --core-version N        report N (32 bits, decimal or 0x hexadecimal) as the host's core
                          version
  --omit INTERFACE        leave out a host interface (IHostServer, IHostKernel,
                          IApplicationWindows, IApplicationIcons, IMenuManager); repeatable
  --fail OP:N:STATUS[:DESCRIPTION]
                          make the Nth call of host operation OP (e.g. IHostServer.ExecuteSQL)
                          fail with STATUS (a number or an exception class name); repeatable.
                          A fault whose call never comes is named on standard error at the end
  --kill OP:N             end the process with SIGKILL as the Nth call of host operation OP
                          begins, with no cleanup, as if killed from outside; repeatable
  --page-cache-kb N       give the logbook's connection N KiB of page cache (from 64; default
                          16384); a run's changes that outgrow it go to the write-ahead log
                          uncommitted
verify only:
  --runs N                press Verify up to N times while it is enabled
  --timing                print the run's time and the time spent in host calls
  --calls                 print "calls: OP FIRST LAST" for each host operation of the first
                          run: the numbers of its first and last call there
  --digest                print "logbook: DIGEST N rows" of the LOGS table as other programs
                          see it, before the first run and after each run
)";

} // namespace

// A view of a static literal, so callers may keep it as long as they like.
std::string_view OverviewHelp() {
    return Overview;
}

std::optional<std::string_view> TopicHelp(std::string_view topic) {
    // Built on each call from six pairs. A linear search is enough for so few entries, and since
    // the names are distinct the first match is the only one.
    const std::pair<std::string_view, std::string_view> topics[] = {
        {"import", Import}, {"export", Export}, {"query", Query},
        {"verify", Verify}, {"gui", Gui},       {"testbench", TestBench}};
    // The comparison is exact and case-sensitive: "Import" or " import" find nothing.
    for (const auto& [name, text] : topics)
        if (name == topic)
            return text;
    // Any other word, the empty one included, gets no text, and what to print then is left to the
    // caller.
    return std::nullopt;
}

} // namespace RefHost
