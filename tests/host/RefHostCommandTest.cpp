// The refhost program end to end: import and query on a fresh logbook, and verify loading the
// real Corvane.ext beside it, finding its menu command and unloading it cleanly.
#include "tests/support/TempDir.h"
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace {

struct TRun {
    int ExitCode;
    std::string Output; // standard output and error
};

TRun RunRefHost(const std::string& arguments) {
    const std::string command = "\"" REFHOST_PATH "\" " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    for (std::size_t n; pipe && (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), n);
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class RefHostCommandTest : public testing::Test {
protected:
    void SetUp() override {
        std::ofstream(Dir.File("log.adi"))
            << "refhost test log <EOH>\n"
               "<CALL:6>N0CALL<BAND:3>20M<MODE:3>SSB<QSO_DATE:8>20180630<TIME_ON:6>123456"
               "<LOTW_QSL_SENT:1>Y<EOR>\n"
               "<CALL:6>O'HARE<BAND:3>40m<MODE:2>cw<QSO_DATE:8>20180101<TIME_ON:4>0930<EOR>\n";
        Db = "--db \"" + Dir.File("log.sqlite") + "\"";
    }

    // "refhost import" of log.adi into the log Main.
    TRun Import() {
        return RunRefHost("import " + Db + " --log Main \"" + Dir.File("log.adi") + "\"");
    }
    // "refhost verify" on the log Main with an operator, a login and password, the folders in
    // Dir, and `options`.
    TRun Verify(const std::string& options) {
        return RunRefHost("verify " + Db +
                          " --log Main --operator N0CALL --login me --password pw --app-dir \"" +
                          Dir.Path().string() + "\" " + options);
    }

    TTempDir Dir;
    std::string Db;
};

// -V and --version print the project's version, --help the usage, and both succeed; without a
// command the usage is a usage error.
TEST_F(RefHostCommandTest, TellsItsVersionAndUsage) {
    for (const char* option : {"--version", "-V"}) {
        auto version = RunRefHost(option);
        EXPECT_EQ(version.ExitCode, 0);
        EXPECT_EQ(version.Output, "refhost " PROJECT_VERSION "\n");
    }
    auto help = RunRefHost("--help");
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Output.starts_with("usage: refhost COMMAND [OPTION...] [ARGUMENT...]\n"))
        << help.Output;
    auto none = RunRefHost("");
    EXPECT_EQ(none.ExitCode, 2);
    EXPECT_EQ(none.Output, help.Output);
}

TEST_F(RefHostCommandTest, ImportsAndQueriesTheLogbook) {
    auto imported = Import();
    EXPECT_EQ(imported.ExitCode, 0) << imported.Output;
    EXPECT_EQ(imported.Output,
              "created the logbook " + Dir.File("log.sqlite") + "\nadded 2 QSOs to log Main\n");

    auto rows = RunRefHost("query " + Db +
                           " \"SELECT OMCALL, QSOBAND, QSOMODE, QSODATE, LOTWSENT FROM LOGS WHERE "
                           "LOGNAME='Main' AND QSODATE<#2018-06-30 12:35# ORDER BY QSODATE\"");
    EXPECT_EQ(rows.ExitCode, 0) << rows.Output;
    EXPECT_EQ(rows.Output, "OMCALL\tQSOBAND\tQSOMODE\tQSODATE\tLOTWSENT\n"
                           "O'HARE\t40M\tCW\t2018-01-01 09:30:00\t0\n"
                           "N0CALL\t20M\tSSB\t2018-06-30 12:34:56\t1\n");

    // A record that is no QSO is skipped with its reason; a file that cannot be read adds nothing.
    std::ofstream(Dir.File("bad.adi")) << "<CALL:6>N0CALL<BAND:3>20M<EOR>";
    auto skipped = RunRefHost("import " + Db + " --log Main \"" + Dir.File("bad.adi") + "\"");
    EXPECT_EQ(skipped.ExitCode, 0);
    EXPECT_NE(skipped.Output.find("bad.adi: record 1 (N0CALL) skipped: it has no QSO_DATE\n"),
              std::string::npos)
        << skipped.Output;
    EXPECT_NE(skipped.Output.find("added 0 QSOs to log Main; skipped 1 record\n"),
              std::string::npos)
        << skipped.Output;
    std::ofstream(Dir.File("headless.adi")) << "a header without its end <CALL:1>X<EOR>";
    auto rejected = RunRefHost("import " + Db + " --log Main \"" + Dir.File("headless.adi") + "\"");
    EXPECT_EQ(rejected.ExitCode, 1);
    EXPECT_NE(rejected.Output.find("no <EOH>; nothing was added"), std::string::npos)
        << rejected.Output;

    auto outside = RunRefHost("query " + Db + " \"DELETE FROM LOGS\"");
    EXPECT_EQ(outside.ExitCode, 1);
    EXPECT_NE(outside.Output.find("dialect"), std::string::npos) << outside.Output;
    EXPECT_EQ(RunRefHost("query").ExitCode, 2);
}

TEST_F(RefHostCommandTest, VerifyLoadsThePluginAndFindsItsCommand) {
    ASSERT_EQ(Import().ExitCode, 0);
    auto verify = Verify("--resource http://127.0.0.1:9/x");
    EXPECT_EQ(verify.Output.find("offers no"), std::string::npos) << verify.Output;
    EXPECT_EQ(verify.Output.find("refused to start"), std::string::npos) << verify.Output;
    EXPECT_EQ(verify.Output.find("references"), std::string::npos) << verify.Output;
    std::ifstream settings(Dir.File("refhost.ini"));
    std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[LotW Inbox]"), std::string::npos) << text;
    EXPECT_NE(text.find("Resource=http://127.0.0.1:9/x"), std::string::npos) << text;

    auto refused = Verify("--omit IHostServer");
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Output.find("refused to start"), std::string::npos) << refused.Output;
}

// The logbook's page cache of the test bench: a size below its least, or no number, is refused
// as a usage error by both verbs that take it, before the logbook is opened; so is a core version
// that is no 32-bit number.
TEST_F(RefHostCommandTest, RefusesBenchNumbersItCannotTake) {
    auto small = Verify("--page-cache-kb 63");
    EXPECT_EQ(small.ExitCode, 2);
    EXPECT_NE(small.Output.find("refhost verify: --page-cache-kb takes a number from 64, not 63\n"),
              std::string::npos)
        << small.Output;
    auto word = RunRefHost("gui " + Db + " --log Main --app-dir \"" + Dir.Path().string() +
                           "\" --page-cache-kb 16M");
    EXPECT_EQ(word.ExitCode, 2);
    EXPECT_NE(word.Output.find("refhost gui: --page-cache-kb takes a number from 64, not 16M\n"),
              std::string::npos)
        << word.Output;
    EXPECT_FALSE(std::filesystem::exists(Dir.File("log.sqlite")));

    auto version = Verify("--core-version 7x");
    EXPECT_EQ(version.ExitCode, 2);
    EXPECT_NE(
        version.Output.find("refhost verify: --core-version takes a 32-bit number, not \"7x\""),
        std::string::npos)
        << version.Output;
}

// A scheduled fault that never fires, a misspelt operation above all, is named at the end.
TEST_F(RefHostCommandTest, NamesAFaultThatNeverFired) {
    ASSERT_EQ(Import().ExitCode, 0);
    auto verify = Verify("--resource http://127.0.0.1:9/x --fail IHostKernel.GetValue:1:E_FAIL "
                         "--fail IHostServer.ExecuteSql:1:E_FAIL");
    EXPECT_NE(verify.Output.find("refhost: warning: the fault at call 1 of IHostServer.ExecuteSql "
                                 "never fired; it was called 0 times"),
              std::string::npos)
        << verify.Output;
    EXPECT_EQ(verify.Output.find("of IHostKernel.GetValue never fired"), std::string::npos)
        << verify.Output;
}

} // namespace
