#include "Plugins/Corvane/ReportReader.h"

#include <algorithm>
#include <limits>
#include <thread>
#include <utility>

namespace {

constexpr std::size_t MaxReadingStretches = 4;

std::u16string JoinLines(const TStringList& lines) {
    std::u16string text;
    for (const std::u16string& line : lines)
        text += line + u"\r\n";
    return text;
}

// The call sign of a record string; empty when its fields cannot be read.
std::u16string CallOf(std::u16string_view record) {
    try {
        return GetAdifField(u"CALL", 15, record);
    } catch (...) {
        return {};
    }
}

// Where the line after the first line of `text` from `from` (a line start) on that `holds`
// begins; nullopt when no such line begins before `limit`.
std::optional<std::size_t> EndOfFirstLineHolding(TByteText text, std::size_t from,
                                                 std::size_t limit,
                                                 bool (*holds)(std::u16string_view)) {
    TByteTextLines lines({text.Bytes.substr(from), text.Utf8});
    std::u16string line;
    while (from + lines.Position() < limit && lines.Next(line)) {
        if (holds(line))
            return from + lines.Position();
    }
    return std::nullopt;
}

} // namespace

std::u16string RecordPlace(std::u16string_view field, std::size_t number,
                           std::u16string_view call) {
    std::u16string place = field.empty() ? u"" : u"field " + std::u16string(field) + u" of ";
    place += u"record " + IntToStr(static_cast<std::int64_t>(number));
    if (!IsBlank(call))
        place += u" (" + Trim(call) + u")";
    return place;
}

std::size_t ReadingStretches(std::size_t bodySize) {
    if (bodySize < MinDividedBodySize)
        return 1;
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, MaxReadingStretches);
}

std::vector<std::string_view> DivideAtRecordEnds(TByteText text, std::size_t count) {
    const std::string_view bytes = text.Bytes;
    const std::size_t share = bytes.size() / std::max<std::size_t>(count, 1);
    std::vector<std::size_t> starts{0};
    // A line that begins after the first share's end follows the line that ended the header.
    if (count > 1 && EndOfFirstLineHolding(text, 0, share, HoldsAdifHeaderEnd)) {
        for (std::size_t k = 1; k < count; ++k) {
            const std::size_t limit = k + 1 < count ? share * (k + 1) : bytes.size();
            const std::optional<std::size_t> recordEnd = EndOfFirstLineHolding(
                text, NextLineStart(bytes, share * k), limit, HoldsAdifRecordEnd);
            if (recordEnd && *recordEnd < bytes.size())
                starts.push_back(*recordEnd);
        }
    }
    std::vector<std::string_view> stretches;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        stretches.push_back(bytes.substr(starts[i], end - starts[i]));
    }
    return stretches;
}

TReportReader::TReportReader() : TReportReader(TAdifStart::Header) {}

TReportReader::TReportReader(TAdifStart start)
    : FSplitter(start), FHeaderRead(start == TAdifStart::Record),
      FAnnouncedRecords(std::numeric_limits<std::size_t>::max()) {}

void TReportReader::AddLine(std::u16string_view line) {
    ++FLineCount;
    if (FSplitter.Add(line))
        TakeRecord(FSplitter.Record());
}

void TReportReader::ReadBody(std::string_view body, std::size_t stretches) {
    const std::optional<TByteText> text = ByteText(body);
    if (!text) {
        ForEachBodyLine(body, [this](std::u16string_view line) { AddLine(line); });
        return;
    }
    const std::vector<std::string_view> parts = DivideAtRecordEnds(*text, stretches);
    if (parts.size() == 1) {
        ReadLines(*text);
        return;
    }
    // Each stretch is read on a thread of its own, the first into this reader, and the calling
    // thread waits: it may carry processor state that slows vector code down, such as the wide
    // vector registers that the download's cryptography leaves in use, where a new thread starts
    // afresh. Each thread starts the next before it reads, so that no two threads start at the
    // same moment: the Win32 build's tests run under Wine on an emulator, which fails when they
    // do.
    std::vector<TReportReader> followers(parts.size() - 1, TReportReader(TAdifStart::Record));
    std::vector<TStretch> work;
    for (std::size_t i = 0; i < parts.size(); ++i)
        work.push_back({{parts[i], text->Utf8}, i == 0 ? this : &followers[i - 1], nullptr});
    std::jthread first;
    try {
        first = std::jthread(ReadStretchesFrom, std::span(work), std::size_t{0});
    } catch (...) {
        // No thread to spare: the stretches are read on this one.
    }
    if (first.joinable())
        first.join();
    else
        ReadStretchesFrom(work, 0);
    for (const TStretch& stretch : work) {
        if (stretch.Escaped)
            std::rethrow_exception(stretch.Escaped);
    }
    for (TReportReader& follower : followers)
        Append(std::move(follower));
}

void TReportReader::ReadStretchesFrom(std::span<TStretch> stretches, std::size_t index) noexcept {
    const bool later = index + 1 < stretches.size();
    std::jthread next; // joined when it goes
    if (later) {
        try {
            next = std::jthread(ReadStretchesFrom, stretches, index + 1);
        } catch (...) {
            // Read after this stretch, below.
        }
    }
    TStretch& stretch = stretches[index];
    try {
        stretch.Reader->ReadLines(stretch.Text);
        if (index > 0)
            stretch.Reader->EndLines();
    } catch (...) {
        stretch.Escaped = std::current_exception();
    }
    if (later && !next.joinable())
        ReadStretchesFrom(stretches, index + 1);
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
    FTakingRemainder = true;
    if (FSplitter.Finish())
        TakeRecord(FSplitter.Record());
}

void TReportReader::Append(TReportReader&& next) {
    FLineCount += next.FLineCount;
    // Each record leaves the follower as it joins, so that the stretch's records are never
    // held twice.
    std::deque<TReportRecord>& records = next.FCheck.Records;
    for (std::size_t i = 0; !records.empty() && Converts(FRecordsHeld + i); ++i) {
        FCheck.Records.push_back(std::move(records.front()));
        records.pop_front();
    }
    TRecordFailure& failure = next.FRecordFailure;
    if (failure.Error && Converts(FRecordsHeld + failure.Index)) {
        FRecordFailure = std::move(failure);
        FRecordFailure.Index += FRecordsHeld;
    }
    FRecordsHeld += next.FRecordsHeld;
}

void TReportReader::ReadHeader() {
    FHeaderRead = true;
    std::u16string_view field = u"APP_LoTW_LASTQSORX";
    try {
        const std::u16string header = JoinLines(FSplitter.HeaderLines());
        const std::u16string lastUpload = GetAdifField(field, 20, header);
        if (!IsBlank(lastUpload))
            FCheck.LastUpload = ParseReportDateTime(lastUpload);
        field = u"APP_LoTW_NUMREC";
        FCheck.RecordCount = StrToInt(GetAdifField(field, 7, header));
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
    if (!FHeaderRead)
        ReadHeader();
    if (FTakingRemainder && !HoldsAdifField(record))
        return;
    const std::size_t index = FRecordsHeld++;
    if (!Converts(index))
        return;
    std::u16string field;
    try {
        FCheck.Records.push_back(ReadReportRecord(record, &field));
    } catch (...) {
        FRecordFailure = {std::current_exception(), index, std::move(field), CallOf(record)};
    }
}

TReportCheck TReportReader::Finish() {
    EndLines();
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
