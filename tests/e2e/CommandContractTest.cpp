// refhost's command line as an operator meets it, end to end: a logbook or log that is not
// there, an unknown command or option, a missing option or argument, help and the exit
// statuses. Every usage error ends with status 2 before anything is made or sent: afterwards
// there is no new file and the report service on 127.0.0.1 has seen no request.
#include "tests/e2e/EndToEnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

using namespace EndToEnd;

struct TContractCase {
    const char* Name;
    // refhost's arguments as shell words, with {NAME} for the places the test names.
    const char* Arguments;
    int ExitCode;
    const char* Shown; // part of what refhost prints, with places as in Arguments
};

// `text` with every {NAME} replaced by its place.
std::string Placed(std::string text, const std::map<std::string, std::string>& places) {
    for (const auto& [name, place] : places)
        for (std::size_t at; (at = text.find("{" + name + "}")) != std::string::npos;)
            text.replace(at, name.size() + 2, place);
    return text;
}

// clang-format off
const TContractCase Cases[] = {
    // A logbook that is not there, for each command that needs one.
    {"VerifyMissingLogbook", "verify --db {missing} --log Main {account}", 2,
        "refhost verify: no logbook at {missing} (no such file); make one with "
        "'refhost import --db {missing} --log Main FILE.adi'\n"},
    {"ExportMissingLogbook", "export --db {missing} --log Main {out}", 2,
        "refhost export: no logbook at {missing} (no such file); make one with 'refhost import"},
    {"QueryMissingLogbook", "query --db {missing} 'SELECT COUNT(*) FROM LOGS'", 2,
        "refhost query: no logbook at {missing} (no such file)"},
    {"GuiMissingLogbook", "gui --db {missing}", 2,
        "refhost gui: no logbook at {missing} (no such file)"},
    {"NoLogbookInTheFile", "query --db {adi} 'SELECT COUNT(*) FROM LOGS'", 2,
        "refhost query: {adi} is no refhost logbook"},
    // A log the logbook does not hold.
    {"VerifyUnknownLog", "verify --db {db} --log Mian {account}", 2,
        "refhost verify: the logbook {db} holds no QSO in the log Mian; its log is Main\n"},
    {"ExportUnknownLog", "export --db {db} --log Mian {out}", 2,
        "refhost export: the logbook {db} holds no QSO in the log Mian; its log is Main\n"},
    // The command line's form.
    {"UnknownCommand", "frobnicate --db {db}", 2,
        "refhost: 'frobnicate' is not a refhost command; see 'refhost --help'\n"},
    {"UnknownOption", "verify --db {db} --log Main --frob {account}", 2,
        "refhost verify: unknown option --frob; see 'refhost --help'\n"},
    {"UnknownOptionAlone", "--frob", 2,
        "refhost: unknown option --frob; see 'refhost --help'\n"},
    {"OptionOfAnotherCommand", "import --db {db} --log Main --operator X {adi}", 2,
        "refhost import: unknown option --operator; see 'refhost --help'\n"},
    {"MissingOperator", "verify --db {db} --log Main --login me", 2,
        "refhost verify: the option --operator is required; see 'refhost --help'\n"},
    {"MissingValue", "export --db {db} --log", 2,
        "refhost export: the option --log needs a value; see 'refhost --help'\n"},
    {"MissingArgument", "export --db {db} --log Main", 2,
        "refhost export: name the one ADIF file to write; see 'refhost --help'\n"},
    {"BadValue", "verify --db {db} --log Main {account} --from 2024-13-01", 2,
        "refhost verify: --from takes a date YYYY-MM-DD, not 2024-13-01\n"},
    {"UnknownHelpTopic", "help frobnicate", 2,
        "refhost help: no help on 'frobnicate'"},
    // Help and version.
    {"Help", "help", 0, "usage: refhost COMMAND [OPTION...] [ARGUMENT...]\n"},
    {"ShortHelp", "-h", 0, "usage: refhost COMMAND [OPTION...] [ARGUMENT...]\n"},
    {"CommandHelp", "verify --db {missing} --help", 0,
        "usage: refhost verify --db FILE --log KEY --operator CALL --login LOGIN [OPTION...]\n"},
    {"HelpOnACommand", "help export", 0,
        "usage: refhost export --db FILE --log KEY OUT.adi\n"},
    {"TestBenchHelp", "help testbench", 0, "  --fail OP:N:STATUS[:DESCRIPTION]\n"},
    {"Version", "-V", 0, "refhost "},
    // The command ran (0) or failed (1).
    {"Query", "query --db {db} 'SELECT COUNT(*) AS N FROM LOGS'", 0, "N\n1\n"},
    {"Export", "export --db {db} --log Main {out}", 0,
        "exported 1 QSO of log Main to {out}\n"},
    {"QueryOutsideTheDialect", "query --db {db} 'DELETE FROM LOGS'", 1,
        "refhost query: "},
    {"ImportOfAFileThatIsNotThere", "import --db {missing} --log Main {out}", 1,
        "refhost import: {out}: cannot be read; nothing was added\n"},
};
// clang-format on

// One bench for every case: a logbook with the log Main, a report service that must see no
// request, and the paths of a logbook and an ADIF file that must not come to be.
TEST(CommandContract, RunsOrRefusesBeforeAnythingIsMadeOrSent) {
    TBench::MakeCertificates();
    {
        TBench bench;
        bench.Import("<CALL:5>K1ABC<BAND:3>20M<MODE:3>SSB<QSO_DATE:8>20240110<TIME_ON:4>1200<EOR>");
        const std::map<std::string, std::string> places = {
            {"db", bench.LogbookPath()},
            {"missing", bench.File("missing.sqlite")},
            {"out", bench.File("out.adi")},
            {"adi", bench.File("log.adi")},
            // A verification's other options, all of them right.
            {"account",
             "--operator DL1ABC --login me --password-file " + Quoted(bench.File("password")) +
                 " --app-dir " + Quoted(bench.File("app")) + " --download-dir " +
                 Quoted(bench.File("download")) + " --resource " + Quoted(bench.Serve("<EOH>\n"))},
        };
        for (const TContractCase& test : Cases) {
            SCOPED_TRACE(test.Name);
            const TRun run = RunCommand("timeout 120 " + Quoted(REFHOST_PATH) + " " +
                                        Placed(test.Arguments, places));

            EXPECT_EQ(run.ExitCode, test.ExitCode) << run.Output;
            EXPECT_TRUE(Contains(run.Output, Placed(test.Shown, places))) << run.Output;
            EXPECT_FALSE(std::filesystem::exists(bench.File("missing.sqlite")));
            const bool written = test.ExitCode == 0 && Contains(test.Arguments, "{out}");
            EXPECT_EQ(std::filesystem::remove(bench.File("out.adi")), written);
            EXPECT_EQ(bench.ReceivedQueries(), "");
        }
    }
    TBench::RemoveCertificates();
}

} // namespace
