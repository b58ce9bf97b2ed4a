// refhost's command line in pieces: the options as a command reads them, the help that lists
// every option where the operator or the test bench finds it, the end of a verification in the
// user's words, the toolkit's remarks left out, and the live line's data size.
#include "Host/App/CommandLine.h"
#include "Host/App/HelpText.h"
#include "Host/App/Options.h"
#include "Host/App/RunOutcome.h"
#include "Host/App/Session.h"
#include "Host/App/TerminalProgress.h"
#include "Host/App/Toolkit.h"

#include <gtest/gtest.h>

namespace RefHost {
namespace {

// Parse with db, log and password as valued options and show as a switch; the test below also
// shows that -h sets the help flag, although help is in neither list given here.
TOptions Parse(const std::vector<std::string>& words) {
    return TOptions::Parse(words, {"db", "log", "password"}, {"show"});
}

TEST(CommandLine, ReadsOptionsSwitchesAndArguments) {
    // Both spellings, "--log=Main" and "--log Other", add to Values("log") in order. "-secret"
    // after --password is read as its value, not as an option. A lone "-" stays a positional word.
    const TOptions options = Parse({"--db", "a.sqlite", "--log=Main", "-h", "--show", "x.adi", "-",
                                    "--password", "-secret", "--log", "Other"});
    EXPECT_EQ(options.Value("db"), "a.sqlite");
    EXPECT_EQ(options.Value("log"), "Other"); // the last one given
    EXPECT_EQ(options.Values("log"), (std::vector<std::string>{"Main", "Other"}));
    EXPECT_EQ(options.Value("password"), "-secret");
    EXPECT_TRUE(options.Flag("help"));
    EXPECT_TRUE(options.Flag("show"));
    EXPECT_EQ(options.Positional(), (std::vector<std::string>{"x.adi", "-"}));
}

// A command line of the wrong form says what is wrong; a value that does not read is another
// kind of usage error, told without the pointer to the help.
TEST(CommandLine, NamesWhatDoesNotFitTheCommand) {
    // Each wrong command line is paired with the exact text its ECommandLineError must carry. For
    // "--frob=1" only the part before "=" is named.
    const std::pair<std::vector<std::string>, const char*> wrong[] = {
        {{"--frob"}, "unknown option --frob"},
        {{"--frob=1"}, "unknown option --frob"},
        {{"-x"}, "unknown option -x"},
        {{"--db"}, "the option --db needs a value"},
        {{"--show=yes"}, "the option --show takes no value"},
    };
    // A Parse that returns without throwing reports the expected message as a failure. An
    // exception of any other type escapes the loop and fails the test.
    for (const auto& [words, message] : wrong) {
        try {
            Parse(words);
            ADD_FAILURE() << message;
        } catch (const ECommandLineError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // These words parse without error; the errors come later from the accessors that ask for more
    // than was given.
    const TOptions options = Parse({"--db", "x", "--log", "ten"});
    EXPECT_THROW(options.Required("password"), ECommandLineError);
    // No positional word is given, so asking for between one and one of them throws.
    EXPECT_THROW(options.Arguments(1, 1, "name one file"), ECommandLineError);
    // A value that is not a number must throw std::invalid_argument, not ECommandLineError. The
    // two catch clauses tell them apart, and the message names the lower bound 1 and the text
    // given.
    try {
        options.Number("log", 1, 1);
        ADD_FAILURE();
    } catch (const ECommandLineError&) {
        ADD_FAILURE() << "a value is no question of form";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "--log takes a number from 1, not ten");
    }
}

// Every option a command takes is in its help, but the test bench's, which are in their own
// topic only; the overview names every command.
TEST(CommandLine, HelpListsEveryOptionWhereItBelongs) {
    // This assumes the testbench topic exists, because the result is dereferenced before it is
    // checked.
    const std::string testBench(*TopicHelp("testbench"));
    // The bench options are the session's own set plus the four named here. The loop expects these
    // only in the testbench topic, never in a command's help.
    std::set<std::string> benchOptions = TSession::TestBenchOptions();
    benchOptions.insert({"timing", "runs", "calls", "digest"});
    for (const TCommand& command : Commands()) {
        SCOPED_TRACE(command.Name);
        // The overview must name each command followed by a space.
        EXPECT_NE(OverviewHelp().find(std::string(command.Name) + " "), std::string::npos);
        ASSERT_TRUE(TopicHelp(command.Name));
        const std::string help(*TopicHelp(command.Name));
        std::set<std::string> options = command.Valued;
        options.insert(command.Flags.begin(), command.Flags.end());
        for (const std::string& option : options) {
            // The trailing space keeps "--db" from matching inside a longer option name.
            const std::string written = "--" + option + " ";
            if (benchOptions.contains(option)) {
                EXPECT_EQ(help.find(written), std::string::npos) << option;
                EXPECT_NE(testBench.find(written), std::string::npos) << option;
            } else {
                // Outside the bench, an option also counts as listed when its name is followed by
                // a comma.
                EXPECT_TRUE(help.find(written) != std::string::npos ||
                            help.find("--" + option + ",") != std::string::npos)
                    << option;
            }
        }
    }
    // An unknown topic yields no help at all.
    EXPECT_FALSE(TopicHelp("frobnicate"));
}

TEST(CommandLine, TellsWhatAVerificationsCountersMean) {
    struct TCase {
        const char* ProgressLog;
        TRunCounters Counters;
        std::vector<std::string> Told;
    };
    // Counters run All, Upd, Ign, Err, and a counter missing from the line is zero: "All:3, Upd:1,
    // Err:2" reads as {3, 1, 0, 2}. Each sentence chooses singular or plural by its count: 1
    // record, 2 records.
    const TCase cases[] = {
        {"* Use: x\n   Received 900 lines (438 records) from inbox\n"
         "* Done. All:438, Upd:438, Ign:1 (00:00:03)\n",
         {438, 438, 1, 0},
         {"All: the report's 438 records; Upd: 438 records updated their QSOs in the log; Ign: 1 "
          "record found its QSO marked uploaded already."}},
        {"* Done. All:3, Upd:1, Err:2 (00:00:01)",
         {3, 1, 0, 2},
         {"All: the report's 3 records; Upd: 1 record updated its QSO in the log; Err: 2 records "
          "found no QSO or could not be written.",
          "The records with errors are listed in /d/Corvane.err; the next verification replaces "
          "that file."}},
        // Of two runs the last one counts; every record skipped counts nowhere.
        {"* Done. All:1, Err:1 (00:00:00)\n* Done. All:1 (00:00:00)\n",
         {1, 0, 0, 0},
         {"All: the report's 1 record."}},
        {"* Done. All:1, Err:1 (00:00:00)",
         {1, 0, 0, 1},
         {"All: the report's 1 record; Err: 1 record found no QSO or could not be written.",
          "The record with errors is listed in /d/Corvane.err; the next verification replaces "
          "that file."}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.ProgressLog);
        // Only the last "* Done." line is read. In the third case the earlier Err:1 is dropped,
        // leaving {1, 0, 0, 0}.
        const auto counters = ReadRunCounters(test.ProgressLog);
        ASSERT_TRUE(counters);
        EXPECT_EQ(*counters, test.Counters);
        std::vector<std::string> told = test.Told;
        // With an empty report path, no sentence about a kept report appears. The sentence about
        // the error file appears only when Err is nonzero.
        EXPECT_EQ(ExplainRun(*counters, "/d/Corvane.err", ""), told);
        // Given a report path, exactly one sentence naming it is appended after all the others.
        told.push_back("The report LoTW sent is kept in /d/Corvane.adi until the next "
                       "verification.");
        EXPECT_EQ(ExplainRun(*counters, "/d/Corvane.err", "/d/Corvane.adi"), told);
    }
    // A log with no Done line, or with a Done count that is not a number, yields no counters.
    for (const char* none : {"", "* Error: No ADIF records received\n", "* Done. All:x (0)"})
        EXPECT_FALSE(ReadRunCounters(none)) << none;
}

TEST(CommandLine, LeavesOutTheToolkitsRemarksNoUserCanActOn) {
    // Counted as noise: the three known warning texts, and any debug or info message whatever it
    // says.
    const std::pair<QtMsgType, const char*> noise[] = {
        {QtWarningMsg, "This plugin does not support propagateSizeHints()"},
        {QtWarningMsg, "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'"},
        {QtWarningMsg, "QStandardPaths: wrong permissions on runtime directory /run/user/0, "
                       "0755 instead of 0700"},
        {QtDebugMsg, "anything"},
        {QtInfoMsg, "anything"},
    };
    for (const auto& [type, message] : noise)
        EXPECT_TRUE(IsToolkitNoise(type, QString::fromUtf8(message))) << message;
    // The first noise text fails at critical level, so the decision depends on the message type as
    // well as the text. Other warnings and all fatal messages are kept.
    const std::pair<QtMsgType, const char*> news[] = {
        {QtWarningMsg, "QFont::setPointSize: Point size <= 0 (0), must be greater than 0"},
        {QtCriticalMsg, "This plugin does not support propagateSizeHints()"},
        {QtFatalMsg, "Could not load the Qt platform plugin \"xcb\""},
    };
    for (const auto& [type, message] : news)
        EXPECT_FALSE(IsToolkitNoise(type, QString::fromUtf8(message))) << message;
}

TEST(CommandLine, LiveLineCountsKilobytesBelowAMegabyte) {
    // Units are decimal. Below 999'500 bytes, bytes are rounded to the nearest thousand: 499 gives
    // 0 KB and 500 gives 1 KB. From 999'500, which would round to 1000 KB, megabytes are shown
    // with one decimal: 1'234'567 gives 1.2 MB.
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "0 KB"},         {499, "0 KB"},       {500, "1 KB"},         {387'000, "387 KB"},
        {999'499, "999 KB"}, {999'500, "1.0 MB"}, {1'234'567, "1.2 MB"}, {61'000'000, "61.0 MB"},
    };
    for (const auto& [bytes, shown] : sizes)
        EXPECT_EQ(DataSize(bytes), shown) << bytes;
}

} // namespace
} // namespace RefHost
