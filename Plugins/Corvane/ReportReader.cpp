/*
 * Feeds report lines, one at a time or from a whole body, into an ADIF splitter and converts each
 * record as soon as the splitter completes it. The header values are read when the first record
 * arrives, or by Finish if none does. A header or record error is stored as an exception_ptr
 * instead of being raised, and once one is stored, later records are only counted. Finish takes
 * the splitter's remainder, then raises or reports in order: header, record count, first bad
 * record.
 */
#include "Plugins/Corvane/ReportReader.h"

#include "Base/VectorRegisters.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Every line, the last included, ends with CRLF, so the header can be searched as one string.
std::u16string JoinLines(const TStringList& lines) {
    std::u16string text;
    for (const std::u16string& line : lines)
        text += line + u"\r\n";
    return text;
}

// The call sign of a record string; empty when its fields cannot be read.
std::u16string CallOf(std::u16string_view record) {
    try {
        // A record that already failed must not raise a second error just to name its call sign.
        return GetAdifField(u"CALL", 15, record);
    } catch (...) {
        return {};
    }
}

} // namespace

std::u16string RecordPlace(std::u16string_view field, std::size_t number,
                           std::u16string_view call) {
    // For example, an empty field, number 3 and a blank call give just "record 3"; a call sign is
    // trimmed before it goes in the parentheses.
    std::u16string place = field.empty() ? u"" : u"field " + std::u16string(field) + u" of ";
    place += u"record " + IntToStr(static_cast<std::int64_t>(number));
    if (!IsBlank(call))
        place += u" (" + Trim(call) + u")";
    return place;
}

// The count stays at the maximum when the header fails before APP_LoTW_NUMREC is read;
// FHeaderError then stops conversion on its own.
TReportReader::TReportReader() : FAnnouncedRecords(std::numeric_limits<std::size_t>::max()) {}

void TReportReader::AddLine(std::u16string_view line) {
    // Header lines and blank lines are counted too, before the splitter sees them.
    ++FLineCount;
    if (FSplitter.Add(line))
        TakeRecord(FSplitter.Record());
}

void TReportReader::ReadBody(std::string_view body) {
    // The download's cryptography can leave the wide vector registers in use, which would slow
    // the reader's vector code down.
    ClearUpperVectorHalves();
    // With a ByteText, lines are written straight into the splitter. Otherwise each decoded line
    // goes through AddLine. Both paths count lines and take records alike.
    if (const std::optional<TByteText> text = ByteText(body))
        ReadLines(*text);
    else
        ForEachBodyLine(body, [this](std::u16string_view line) { AddLine(line); });
}

void TReportReader::ReadLines(TByteText text) {
    TByteTextLines lines(text);
    while (!lines.AtEnd()) {
        ++FLineCount;
        if (FSplitter.AddWritten([&lines](std::u16string& line) { lines.AppendNext(line); }))
            TakeRecord(FSplitter.Record());
    }
}

void TReportReader::EndLines() {
    // The flag must be set before the splitter hands over its remainder, so that TakeRecord can
    // drop a remainder with no field.
    FTakingRemainder = true;
    if (FSplitter.Finish())
        TakeRecord(FSplitter.Record());
}

void TReportReader::ReadHeader() {
    FHeaderRead = true;
    // Holds the field being read, so the catch can name it; it is moved on before the second read.
    std::u16string_view field = u"APP_LoTW_LASTQSORX";
    try {
        const std::u16string header = JoinLines(FSplitter.HeaderLines());
        const std::u16string lastUpload = GetAdifField(field, 20, header);
        if (!IsBlank(lastUpload))
            FCheck.LastUpload = ParseReportDateTime(lastUpload);
        field = u"APP_LoTW_NUMREC";
        FCheck.RecordCount = StrToInt(GetAdifField(field, 7, header));
        // A negative announced count becomes 0, so the cast cannot wrap. No record is then
        // converted, and Finish reports a count below 1.
        FAnnouncedRecords = static_cast<std::size_t>(std::max(FCheck.RecordCount, 0));
    } catch (...) {
        FHeaderError = std::current_exception();
        FFailurePlace = u"field " + std::u16string(field) + u" of the header";
    }
}

bool TReportReader::Converts(std::size_t index) const {
    return !FHeaderError && !FRecordFailure.Error && index < FAnnouncedRecords;
}

void TReportReader::TakeRecord(std::u16string_view record) {
    // The header lines are complete by the time the first record is handed over.
    if (!FHeaderRead)
        ReadHeader();
    if (FTakingRemainder && !HoldsAdifField(record))
        return;
    // Records are counted even when not converted, so Finish compares the announced number with
    // every record held.
    const std::size_t index = FRecordsHeld++;
    if (!Converts(index))
        return;
    std::u16string field;
    try {
        FCheck.Records.push_back(ReadReportRecord(record, &field));
    } catch (...) {
        // Keeps only the first failure, since Converts is false for every record after it.
        FRecordFailure = {std::current_exception(), index, std::move(field), CallOf(record)};
    }
}

TReportCheck TReportReader::Finish() {
    EndLines();
    // Covers a report with no record at all, whose header would otherwise never be read.
    if (!FHeaderRead)
        ReadHeader();
    if (FHeaderError)
        std::rethrow_exception(FHeaderError);
    if (FCheck.RecordCount < 1) {
        FCheck.Failure = u"* Error: No ADIF records received";
    } else if (static_cast<std::size_t>(FCheck.RecordCount) != FRecordsHeld) {
        FCheck.Failure = u"* Error: Report announces " + IntToStr(FCheck.RecordCount) +
                         u" records but holds " + IntToStr(static_cast<std::int64_t>(FRecordsHeld));
    } else if (FRecordFailure.Error) {
        FFailurePlace =
            RecordPlace(FRecordFailure.Field, FRecordFailure.Index + 1, FRecordFailure.Call);
        std::rethrow_exception(FRecordFailure.Error);
    }
    if (!FCheck.Failure.empty())
        FCheck.Records.clear();
    return std::move(FCheck);
}
