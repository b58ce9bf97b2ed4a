// IHostServer as a plug-in calls it: query handles, field reads, failures with error information.
#include "Host/Services/HostServer.h"

#include "Platform/ErrorInfo.h"
#include "Platform/Locale.h"
#include "Platform/SysString.h"
#include "PluginAPI/StatusCodes.h"

#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

namespace RefHost {
namespace {

// The thread's error description, taken away as a plug-in would.
std::string TakeErrorDescription() {
    IErrorInfo* info = nullptr;
    // A failing call or no error info gives an empty string, so the find checks that use the
    // result then fail.
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return {};
    TSysString description;
    info->GetDescription(description.Out());
    // The reference handed out by GetErrorInfo is released once its description has been read.
    info->Release();
    return Platform::Utf16ToUtf8(description.Text());
}

struct TRefusals : THostEvents {
    void StatementRefused(const std::u16string& statement, const std::string& reason) override {
        // Each refusal is kept as "statement / reason", so tests can search for the reason text.
        Refused.push_back(Platform::Utf16ToUtf8(statement) + " / " + reason);
    }
    std::vector<std::string> Refused;
};

class HostServerTest : public testing::Test {
protected:
    void SetUp() override {
        // The single QSO the tests query: N0CALL on 20M SSB in log Main at 2018-06-30 12:34:56,
        // marked LoTW-sent.
        TQsoRecord qso;
        qso.LogName = u"Main";
        qso.Call = u"N0CALL";
        qso.Band = u"20M";
        qso.Mode = u"SSB";
        qso.QsoDate = {2018, 6, 30, 12, 34, 56};
        qso.LotwSent = true;
        Log.AddQsos({qso});
    }

    LONG NewQuery() {
        LONG handle = 0;
        // EXPECT rather than ASSERT, because a helper returning a value cannot use ASSERT. On
        // failure the handle stays 0.
        EXPECT_EQ(Server.CreateQuery(&handle), S_OK);
        return handle;
    }
    HRESULT Open(LONG handle, std::u16string_view sql) {
        return Server.OpenQuery(handle, TSysString(sql).Get());
    }
    HRESULT Execute(std::u16string_view sql, LONG& executed) {
        return Server.ExecuteSQL(TSysString(sql).Get(), &executed);
    }

    // Members are built in declaration order: Dir before Log opens a file inside it, Faults and
    // Events before Calls, and Log and Calls before the Server that takes both.
    TTempDir Dir;
    TLogbook Log{Dir.File("log.sqlite")};
    TFaultPlan Faults;
    TRefusals Events;
    THostCalls Calls{Faults, Events};
    THostServer Server{Log, Calls};
    // Every database failure below must return this one code; only the description tells the
    // failures apart.
    const HRESULT DatabaseError = ClassErrorCode("EDatabaseError");
};

TEST_F(HostServerTest, OneHandleServesSeveralCyclesAndUpdatesWhileOpen) {
    const LONG handle = NewQuery();
    LONG value = 0, present = 0, executed = 0;
    ASSERT_EQ(Open(handle, u"SELECT COUNT(*) AS CNT FROM LOGS WHERE LOGNAME='Main'"), S_OK);
    // The alias CNT is found when asked for as "cnt", so field lookup ignores case.
    ASSERT_EQ(Server.GetIntegerField(handle, TSysString(u"cnt").Get(), &value, &present), S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_NE(present, 0);
    // An update runs without error while the query on the same handle is still open.
    ASSERT_EQ(Execute(u"UPDATE LOGS SET LOTWSENT=FALSE WHERE LOGNAME='Main'", executed), S_OK);
    EXPECT_NE(executed, 0);
    ASSERT_EQ(Server.CloseQuery(handle), S_OK);

    // The same handle is reopened after CloseQuery. LOTWSENT now reads 0 because of the update
    // above.
    ASSERT_EQ(Open(handle, u"SELECT LOTWSENT, LOTWRCVDDATE FROM LOGS WHERE OMCALL='N0CALL'"), S_OK);
    ASSERT_EQ(Server.GetBooleanField(handle, TSysString(u"LOTWSENT").Get(), &value, &present),
              S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_NE(present, 0);
    std::uint16_t y, mo, d, h, mi, s;
    ASSERT_EQ(Server.GetDateTimeField(handle, TSysString(u"LOTWRCVDDATE").Get(), &y, &mo, &d, &h,
                                      &mi, &s, &present),
              S_OK);
    // LOTWRCVDDATE was never set in SetUp.
    EXPECT_EQ(present, 0) << "NULL is reported as absent";
    ASSERT_EQ(Server.CloseQuery(handle), S_OK);

    ASSERT_EQ(Open(handle, u"SELECT MAX(QSODATE) AS MAXDATE FROM LOGS WHERE LOGNAME='Main'"), S_OK);
    ASSERT_EQ(Server.GetDateTimeField(handle, TSysString(u"MAXDATE").Get(), &y, &mo, &d, &h, &mi,
                                      &s, &present),
              S_OK);
    EXPECT_NE(present, 0);
    // The date parts read back exactly as SetUp stored them.
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{2018, 6, 30, 12, 34, 56}));
    // FreeQuery ends the query that is still open.
    ASSERT_EQ(Server.FreeQuery(handle), S_OK);
    EXPECT_EQ(Server.OpenHandles(), 0u);
}

TEST_F(HostServerTest, EmptyResultsAndMissingLogsReportNoValue) {
    const LONG handle = NewQuery();
    // Starting at 7 proves that present is actually written as 0.
    LONG value = 7, present = 7;
    ASSERT_EQ(Open(handle, u"SELECT LOTWSENT FROM LOGS WHERE LOGNAME='Other'"), S_OK);
    ASSERT_EQ(Server.GetBooleanField(handle, TSysString(u"LOTWSENT").Get(), &value, &present),
              S_OK);
    EXPECT_EQ(present, 0);
    // The handle is reopened without a CloseQuery in between, and this is accepted.
    ASSERT_EQ(Open(handle, u"SELECT MIN(QSODATE) AS MINDATE FROM LOGS WHERE LOGNAME='Other'"),
              S_OK);
    std::uint16_t parts[6];
    ASSERT_EQ(Server.GetDateTimeField(handle, TSysString(u"MINDATE").Get(), &parts[0], &parts[1],
                                      &parts[2], &parts[3], &parts[4], &parts[5], &present),
              S_OK);
    // MIN over no rows gives NULL, which is reported as absent.
    EXPECT_EQ(present, 0);
    Server.FreeQuery(handle);
}

TEST_F(HostServerTest, RecordExistsFollowsTheCondition) {
    LONG exists = 0;
    const auto match = u"OMCALL='N0CALL' AND QSOBAND='20M' AND QSOMODE='SSB' AND "
                       u"#2018-06-30 12:33#<=QSODATE AND QSODATE<=#2018-06-30 12:35# AND "
                       u"LOGNAME='Main'";
    // The stored time 12:34:56 lies between 12:33 and 12:35, so the QSO matches.
    ASSERT_EQ(Server.RecordExists(TSysString(u"LOGS").Get(), TSysString(match).Get(), &exists),
              S_OK);
    EXPECT_NE(exists, 0);
    // 12:34:56 is later than 12:34, so no record matches.
    ASSERT_EQ(Server.RecordExists(
                  TSysString(u"LOGS").Get(),
                  TSysString(u"OMCALL='N0CALL' AND QSODATE<=#2018-06-30 12:34#").Get(), &exists),
              S_OK);
    EXPECT_EQ(exists, 0);
}

TEST_F(HostServerTest, FailuresCarryTheDatabaseErrorCodeAndADescription) {
    const LONG handle = NewQuery();
    LONG value = 0, present = 0, executed = 0;
    ASSERT_EQ(Open(handle, u"SELECT OMCALL, QSODATE FROM LOGS"), S_OK);
    std::uint16_t p[6];
    // The order matters. The first failure makes the handle's unit refuse later updates. The field
    // reads rely on the query opened above still being open. Only after the two failed Open calls
    // on the handle does "is not open" apply.
    const std::pair<std::function<HRESULT()>, std::string> failures[] = {
        // First: after a failure the handle's unit takes no further update.
        {[&] { return Execute(u"UPDATE NOSUCH SET A=1", executed); }, "no such table"},
        {[&] { return Open(99, u"SELECT * FROM LOGS"); }, "Unknown query handle 99"},
        {[&] {
             return Server.GetIntegerField(handle, TSysString(u"NOPE").Get(), &value, &present);
         },
         "Unknown field NOPE"},
        {[&] {
             return Server.GetIntegerField(handle, TSysString(u"OMCALL").Get(), &value, &present);
         },
         "holds no integer"},
        {[&] {
             return Server.GetDateTimeField(handle, TSysString(u"OMCALL").Get(), &p[0], &p[1],
                                            &p[2], &p[3], &p[4], &p[5], &present);
         },
         "holds no date"},
        {[&] { return Open(handle, u"DELETE FROM LOGS"); }, "dialect"},
        {[&] { return Open(handle, u"UPDATE LOGS SET IOTA=''"); }, "SELECT"},
        {[&] { return Execute(u"SELECT * FROM LOGS", executed); }, "UPDATE"},
        {[&] {
             return Server.GetBooleanField(handle, TSysString(u"OMCALL").Get(), &value, &present);
         },
         "is not open"},
        {[&] { return Server.FreeQuery(handle + 1); }, "Unknown query handle"},
    };
    for (const auto& [call, expected] : failures) {
        EXPECT_EQ(call(), DatabaseError) << expected;
        EXPECT_NE(TakeErrorDescription().find(expected), std::string::npos) << expected;
    }
    // A null out-pointer gives E_POINTER, not the database code.
    EXPECT_EQ(Server.CreateQuery(nullptr), E_POINTER);
}

// A handle's updates reach the file together when it is freed, or not at all once any
// operation failed; a failed unit does not hold up the next one.
TEST_F(HostServerTest, AQueryHandleIsOneUnitOfWork) {
    const auto update = u"UPDATE LOGS SET IOTA='EU-005' WHERE LOGNAME='Main'";
    // A second connection on the same file sees only what has reached the file. It counts the rows
    // whose IOTA is not empty.
    auto othersSee = [this] {
        TLogbook other(Log.Path());
        auto rows = other.Query(TranslateStatement(u"SELECT COUNT(*) FROM LOGS WHERE IOTA<>''"));
        return std::get<std::int64_t>(rows.Rows.at(0).at(0));
    };
    struct TCase {
        const char* Name;
        std::function<HRESULT(LONG handle)> Failing; // null: nothing fails
        bool LeftAlive = false;                      // the handle is never freed
    };
    LONG value = 0, present = 0, executed = 0;
    const TCase cases[] = {
        {"every operation succeeds", nullptr},
        {"a field read fails",
         [&](LONG handle) {
             return Server.GetBooleanField(handle, TSysString(u"NOPE").Get(), &value, &present);
         }},
        {"a statement outside the dialect fails",
         [&](LONG) {
             return Execute(u"UPDATE LOGS SET NOSUCH=1", executed);
         }},
        {"the fault plan fails the free",
         [&](LONG handle) {
             // The fault is set for the next FreeQuery call number, so it fires on exactly the
             // free in this case.
             Faults.Add(TFault{"IHostServer.FreeQuery",
                               Calls.Counts().Calls("IHostServer.FreeQuery") + 1, E_FAIL,
                               "freeing failed"});
             return Server.FreeQuery(handle);
         },
         true},
        {"every operation succeeds after a handle was left alive", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const LONG handle = NewQuery();
        // ExecuteSQL takes no handle. In this test each update joins the unit of the handle
        // created just before it.
        ASSERT_EQ(Execute(update, executed), S_OK);
        EXPECT_EQ(othersSee(), 0) << "nothing is visible before the unit ends";
        if (c.Failing) {
            // Any negative status counts as the failure.
            EXPECT_LT(c.Failing(handle), 0);
            EXPECT_EQ(Execute(update, executed), DatabaseError) << "a failed unit takes no update";
            EXPECT_NE(TakeErrorDescription().find("undone"), std::string::npos);
        }
        if (!c.LeftAlive) {
            EXPECT_EQ(Server.FreeQuery(handle), S_OK);
        }
        // The single row becomes visible only when nothing in the unit failed.
        EXPECT_EQ(othersSee(), c.Failing ? 0 : 1);
        // A separate unit clears IOTA and frees it, so every case starts from a count of 0.
        const LONG reset = NewQuery();
        ASSERT_EQ(Execute(u"UPDATE LOGS SET IOTA=''", executed), S_OK);
        ASSERT_EQ(Server.FreeQuery(reset), S_OK);
    }
}

TEST_F(HostServerTest, ALogbookThatCannotBeWrittenFailsTheStatement) {
    // A read-only connection to the same file, so any write fails inside the database.
    TLogbook readOnly("file:" + Log.Path() + "?mode=ro");
    THostServer server(readOnly, Calls);
    // executed starts at 1 to show that the failure resets it to 0.
    LONG handle = 0, executed = 1;
    ASSERT_EQ(server.CreateQuery(&handle), S_OK);
    EXPECT_EQ(server.ExecuteSQL(TSysString(u"UPDATE LOGS SET IOTA='EU-005'").Get(), &executed),
              DatabaseError);
    EXPECT_EQ(executed, 0);
    EXPECT_NE(TakeErrorDescription().find("readonly database"), std::string::npos);
    EXPECT_TRUE(Events.Refused.empty()) << "a failure, not a refusal";
    EXPECT_EQ(server.FreeQuery(handle), S_OK);
}

TEST_F(HostServerTest, RefusedUpdateIsNotExecutedAndReported) {
    LONG executed = 1;
    // A statement refused for NOT NULL returns S_OK and executes nothing. The refusal goes to
    // StatementRefused instead of an error result.
    ASSERT_EQ(Execute(u"UPDATE LOGS SET OMCALL=NULL WHERE LOGNAME='Main'", executed), S_OK);
    EXPECT_EQ(executed, 0);
    ASSERT_EQ(Events.Refused.size(), 1u);
    EXPECT_NE(Events.Refused[0].find("NOT NULL"), std::string::npos);
}

TEST_F(HostServerTest, ScheduledFaultFailsTheNthCallOnce) {
    // The fault is written as operation:call:status:description. Here the second ExecuteSQL fails
    // with the code of the named class and this description.
    Faults.Add(ParseFault("IHostServer.ExecuteSQL:2:EConvertError:disk on fire"));
    LONG executed = 0;
    const auto update = u"UPDATE LOGS SET IOTA='EU-005'";
    EXPECT_EQ(Execute(update, executed), S_OK);
    EXPECT_EQ(Execute(update, executed), static_cast<HRESULT>(0x800428DF));
    EXPECT_EQ(TakeErrorDescription(), "disk on fire");
    // The fault fires once; the third call runs normally.
    EXPECT_EQ(Execute(update, executed), S_OK);
    // The failed call is counted as well.
    EXPECT_EQ(Calls.Counts().Calls("IHostServer.ExecuteSQL"), 3);
    // A fault whose call has not come, or whose operation is misspelt, is still unfired.
    Faults.Add(ParseFault("IHostServer.ExecuteSQL:4:E_FAIL"));
    // Only three calls have run, so call 4 has not come. Operation names must match exactly, so
    // "ExecuteSql" never fires.
    Faults.Add(ParseFault("IHostServer.ExecuteSql:1:E_FAIL"));
    std::vector<std::string> unfired;
    for (const TFault& fault : Faults.Unfired(Calls.Counts()))
        unfired.push_back(fault.Operation + ":" + std::to_string(fault.Call));
    EXPECT_THAT(unfired,
                testing::ElementsAre("IHostServer.ExecuteSQL:4", "IHostServer.ExecuteSql:1"));

    // A status written in hex parses to the same code as its name.
    EXPECT_EQ(ParseFault("ICore.GetVersion:1:0x80004005").Status, E_FAIL);
    using TParse = TFault (*)(const std::string&);
    // Rejected: a fault with no call number, call 0, a status with trailing text, and a call
    // number that is not a number. A kill takes operation:call only, so a status is rejected, and
    // so is call 0.
    const std::pair<TParse, const char*> invalid[] = {{ParseFault, "IHostServer.OpenQuery"},
                                                      {ParseFault, "X:0:E_FAIL"},
                                                      {ParseFault, "X:1:12abc"},
                                                      {ParseFault, "X:one:0x1"},
                                                      {ParseKill, "X:1:E_FAIL"},
                                                      {ParseKill, "X:0"}};
    for (const auto& [parse, text] : invalid)
        EXPECT_THROW(parse(text), std::invalid_argument) << text;
}

// The process dies as the Nth call begins: the calls before it run, its own body does not.
TEST(HostCallsDeathTest, ScheduledKillEndsTheProcessAsTheNthCallBegins) {
    TFaultPlan faults;
    faults.Add(ParseKill("IHostServer.ExecuteSQL:2"));
    THostEvents events;
    THostCalls calls{faults, events};
    auto execute = [&](const char* body) {
        // The kill fires as the second call begins, so its body never writes. stderr must hold
        // only the first body.
        calls.Run("IHostServer.ExecuteSQL", [body] { std::fputs(body, stderr); });
    };
    // EXPECT_EXIT runs the block in a child process and checks that SIGKILL ended it.
    EXPECT_EXIT(
        {
            execute("body 1\n");
            execute("body 2\n");
        },
        testing::KilledBySignal(SIGKILL), "^body 1\n$");
}

// Counters are found by the name's address; the same name at another address, and a copy
// of the counter, still count the one operation.
TEST(CallCounterTest, CountsAnOperationByItsNameWhereverTheNameStands) {
    const char name[] = "IHostServer.OpenQuery";
    // The same text held at a different address.
    const std::string sameText = name;
    TCallCounter counter;
    // Count returns the total for the name including this call.
    EXPECT_EQ(counter.Count(name), 1);
    EXPECT_EQ(counter.Count(sameText.c_str()), 2);
    EXPECT_EQ(counter.Count("IHostServer.CloseQuery"), 1);

    TCallCounter copy = counter;
    // The copy and the original count on separately from here: each reaches 3 for itself.
    EXPECT_EQ(copy.Count(name), 3);
    EXPECT_EQ(counter.Count(name), 3);
    copy = counter;
    // After assignment the copy starts from the original's 3, and its count reaches 4 while the
    // original stays at 3.
    EXPECT_EQ(copy.Count(sameText.c_str()), 4);
    // Calls reads a count without adding to it.
    EXPECT_EQ(copy.Calls("IHostServer.OpenQuery"), 4);
    EXPECT_EQ(counter.Calls("IHostServer.OpenQuery"), 3);
    EXPECT_EQ(counter.Calls("IHostServer.FreeQuery"), 0);
    // The two addresses of OpenQuery fold into one name, so there are two entries: OpenQuery and
    // CloseQuery.
    EXPECT_EQ(copy.ByName().size(), 2u);
}

} // namespace
} // namespace RefHost
