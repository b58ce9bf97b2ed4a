// Reading a received report: a body read straight from its bytes gives exactly what reading its
// decoded lines one by one gives (line count, header values, records, the first error and where
// it stands), on chosen and on random bodies.
#include "Plugins/Corvane/ReportReader.h"
#include "Base/Exceptions.h"
#include "tests/verify/VerifyFakes.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// Library exceptions are described by class name and message, and standard ones by what(), so two
// outcomes compare equal only if both the type and the text agree.
std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + " " + U8(e.Message());
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The QSO time is written as its raw tick count. A confirmation-date error is shown in place of
// the date, because the error is tested first.
std::string Describe(const TReportRecord& record) {
    std::string text = U8(record.Call) + "|" + U8(record.Band) + "|" + U8(record.Mode) + "|" +
                       U8(record.Iota) + "|" + U8(record.GridSquare) + "|" +
                       std::to_string(record.QsoTime.time_since_epoch().count());
    if (record.ConfirmationDateError)
        text += "|confirmed, " + Describe(record.ConfirmationDateError);
    else if (record.Confirmed)
        text += "|confirmed " + U8(FormatIsoDate(record.ConfirmationDate));
    return text;
}

// Everything the run learns from a reader that has taken a whole body.
std::string Outcome(TReportReader& reader) {
    // The line count is recorded first, so it is compared even when Finish raises. In that case
    // the exception and FailurePlace replace the check results.
    std::string text = "lines " + std::to_string(reader.LineCount()) + "\n";
    try {
        const TReportCheck check = reader.Finish();
        text += "count " + std::to_string(check.RecordCount) + ", failure \"" + U8(check.Failure) +
                "\", last upload " +
                (check.LastUpload ? std::to_string(check.LastUpload->time_since_epoch().count())
                                  : "none") +
                "\n";
        for (const TReportRecord& record : check.Records)
            text += Describe(record) + "\n";
    } catch (...) {
        text += "raised " + Describe(std::current_exception()) + " at " +
                U8(reader.FailurePlace()) + "\n";
    }
    return text;
}

// The body is decoded into lines first, and each line is fed to AddLine separately.
std::string ReadLineByLine(const std::string& body) {
    TReportReader reader;
    ForEachBodyLine(body, [&reader](std::u16string_view line) { reader.AddLine(line); });
    return Outcome(reader);
}

// The undecoded body is passed to ReadBody in one call, and this path is compared against
// ReadLineByLine.
std::string ReadFromBytes(const std::string& body) {
    TReportReader reader;
    reader.ReadBody(body);
    return Outcome(reader);
}

// Each search resumes after the inserted text, so text that was just inserted is never matched
// again. For example, replacing "\r\n" with "\n" in "\r\n\r\n" gives "\n\n".
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// This builds the header field that announces how many records follow.
std::string NumRec(int count) {
    return Field("APP_LoTW_NUMREC", std::to_string(count));
}

// `count` records, one field a line as the service sends them; the records numbered (from 1)
// in `bad` carry a QSO_DATE that is no date.
std::vector<std::string> Records(int count, const std::set<int>& bad = {}) {
    // Calls run "K1AB", "K2AB" and so on. A bad record gets 20180631, which is not a real date.
    std::vector<std::string> records;
    for (int number = 1; number <= count; ++number) {
        const std::string call = "K" + std::to_string(number) + "AB";
        const std::string date = bad.contains(number) ? "20180631" : "20180630";
        records.push_back(Field("CALL", call) + "\r\n" + Field("BAND", "40M") + "\r\n" +
                          Field("MODE", "CW") + "\r\n" + Field("QSO_DATE", date) + "\r\n" +
                          Field("TIME_ON", "123456") + "\r\n" + Field("QSL_RCVD", "Y") + "\r\n" +
                          Field("QSLRDATE", "20180702") + "\r\n<eor>\r\n");
    }
    return records;
}

// The tail is appended after the report, to place text after the last record.
std::string Body(std::string_view header, const std::vector<std::string>& records,
                 std::string_view tail = "") {
    return Report(header, records) + std::string(tail);
}

// Records 13, 26 and 27 carry an upper-case end tag, an end tag split by CR LF, and an end tag
// joined onto the previous field's line. Each case must give the same outcome by both reading
// paths, including bodies whose announced count disagrees with the records.
TEST(ReportReader, ReadingTheBytesGivesTheLineByLineOutcome) {
    const std::string good = Body(NumRec(40), Records(40));
    std::vector<std::string> mixedCase = Records(40);
    mixedCase[12] = ReplaceAll(mixedCase[12], "<eor>", "<EOR>");
    mixedCase[25] = ReplaceAll(mixedCase[25], "<eor>", "<Eo\r\nR>");
    mixedCase[26] = ReplaceAll(mixedCase[26], "\r\n<eor>", "<eOr>");
    std::vector<std::string> nonAscii = Records(40);
    for (std::string& record : nonAscii)
        record.insert(0, "<NAME:5>J\xC3\xB6rg\r\n");
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"CR LF", good},
        {"LF", ReplaceAll(good, "\r\n", "\n")},
        {"lone CR", ReplaceAll(good, "\r\n", "\r")},
        {"UTF-8 mark and non-ASCII lines", "\xEF\xBB\xBF" + Body(NumRec(40), nonAscii)},
        {"ANSI bytes", ReplaceAll(Body(NumRec(40), nonAscii), "\xC3\xB6", "\xF6")},
        {"end tags in any case, broken across lines", Body(NumRec(40), mixedCase)},
        {"bad records early and late", Body(NumRec(40), Records(40, {3, 30, 36}))},
        {"bad record late", Body(NumRec(40), Records(40, {33}))},
        {"more announced than held, a bad record late", Body(NumRec(41), Records(40, {38}))},
        {"bad record beyond the announced count", Body(NumRec(20), Records(40, {33}))},
        {"bad header value", Body(Field("APP_LoTW_NUMREC", "4O"), Records(40, {33}))},
        {"no records announced", Body(NumRec(0), Records(40))},
        {"closing tag after the last record", Body(NumRec(40), Records(40), "<APP_LoTW_EOF>\r\n")},
        {"field after the last end tag", Body(NumRec(40), Records(40), "<CALL:3>K2B")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadFromBytes(c.body), ReadLineByLine(c.body)) << c.name;
    }
}

// Random bodies: records of random fields, bad values, end tags in any case and broken across
// lines, blank lines, mixed line breaks, non-ASCII bytes, a closing text, counts that may not
// agree.
std::string RandomBody(std::mt19937& random) {
    // This returns true for about `percent` out of every 100 draws.
    auto chance = [&random](unsigned percent) {
        return random() % 100 < percent;
    };
    static const char* const Breaks[] = {"\r\n", "\n", "\r"};
    static const char* const EndTags[] = {"<eor>", "<EOR>", "<eOR>", "<EO\nR>", "<E\r\nor>"};
    static const char* const Values[] = {"20180630", "20180631",    "123456", "126000", "Y",
                                         "n",        "J\xC3\xB6rg", "\xF6",   "",       "2018"};
    static const char* const Names[] = {"CALL",     "BAND", "MODE",     "QSO_DATE",   "TIME_ON",
                                        "QSL_RCVD", "IOTA", "QSLRDATE", "GRIDSQUARE", "NAME"};
    // In 80% of bodies a single line break is used throughout. In the rest, each line end picks
    // its break again, so breaks are mixed.
    const std::string lineBreak = chance(80) ? Breaks[random() % 3] : "";
    auto lineEnd = [&] {
        return lineBreak.empty() ? std::string(Breaks[random() % 3]) : lineBreak;
    };

    const int recordCount = static_cast<int>(random() % 60);
    // About a fifth of the bodies start with a UTF-8 byte order mark.
    std::string body = chance(20) ? "\xEF\xBB\xBF" : "";
    body += "LoTW report" + lineEnd();
    // About one body in ten announces one record more than it holds, and one in twenty ends its
    // header with the malformed "<eo>".
    body += Field("APP_LoTW_NUMREC", std::to_string(recordCount + (chance(10) ? 1 : 0)));
    body += (chance(5) ? "<eo>" : "<eoh>") + lineEnd();
    for (int i = 0; i < recordCount; ++i) {
        // A record has between 0 and 6 fields. About 30% of the fields have no line end, so they
        // run on into the next field.
        const int fieldCount = static_cast<int>(random() % 7);
        for (int k = 0; k < fieldCount; ++k) {
            body += Field(Names[random() % std::size(Names)], Values[random() % std::size(Values)]);
            if (chance(70))
                body += lineEnd();
        }
        body += EndTags[random() % std::size(EndTags)];
        body += lineEnd();
        if (chance(15))
            body += lineEnd();
    }
    // Some bodies end with a closing tag, or with a stray field after the last end tag.
    if (chance(30))
        body += chance(50) ? "<APP_LoTW_EOF>" : Field("CALL", "K2B");
    return body;
}

TEST(ReportReader, ReadingTheBytesAgreesOnRandomBodies) {
    // The fixed seed makes the 400 bodies the same on every run, so a failure can be reproduced.
    // ASSERT stops at the first mismatch and prints that body.
    std::mt19937 random(20180705);
    for (int i = 0; i < 400; ++i) {
        const std::string body = RandomBody(random);
        ASSERT_EQ(ReadFromBytes(body), ReadLineByLine(body)) << body;
    }
}

} // namespace
