// ReportReader: a received LoTW report read into what it announces, checked before anything is
// changed.
//
// TReportReader takes the report's lines as they are decoded: it counts them, splits header and
// records as SplitAdif does and converts each announced record as soon as it is complete, so
// that neither the lines nor the record strings are held. What goes wrong on the way is held
// back until Finish, which reports it as a reader of the whole report would: header values
// first, then the record count, then the records in order. ReadBody reads a whole response body.
// A reader is used by one thread at a time.
#pragma once

#include "Plugins/Corvane/ADIF.h"
#include "Plugins/Corvane/BodyText.h"
#include "Plugins/Corvane/ReportRecord.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a split report announces, checked before anything is changed.
struct TReportCheck {
    std::optional<TDateTime> LastUpload; // APP_LoTW_LASTQSORX, when present
    int RecordCount = 0;                 // APP_LoTW_NUMREC
    std::deque<TReportRecord> Records;   // the announced records, converted
    std::u16string Failure;              // the progress line of an orderly failure, or empty
};

// "field <name> of record <number> (<call>)"; an empty field name (the conversion did not
// give one: an unreadable field length) and an empty call sign are left out.
std::u16string RecordPlace(std::u16string_view field, std::size_t number, std::u16string_view call);

class TReportReader {
public:
    TReportReader();

    void AddLine(std::u16string_view line);
    // Reads every line of `body` as AddLine of each line that ForEachBodyLine gives would; an
    // ANSI or UTF-8 body straight from its bytes, each line written where the splitter keeps it.
    void ReadBody(std::string_view body);

    std::size_t LineCount() const { return FLineCount; }

    // The header values and the announced records. A record count below 1 or other than the
    // records held is an orderly failure; a bad value raises EConvertError. What follows the
    // last end-of-record tag is a record only when it holds a field: a report's closing
    // "<APP_LoTW_EOF>" or a blank line after the last record is none.
    TReportCheck Finish();

    // When Finish raises, where the value it raises for stands: the field and "the header", or
    // the field, the record's number (from 1) and its call sign.
    const std::u16string& FailurePlace() const { return FFailurePlace; }

private:
    // The first record that did not convert: its error, its index, the field whose conversion
    // failed (empty when none was named) and its call sign.
    struct TRecordFailure {
        std::exception_ptr Error;
        std::size_t Index = 0;
        std::u16string Field;
        std::u16string Call;
    };

    void ReadLines(TByteText text);
    // Ends the lines: the text after the last end-of-record tag is taken when it is a record.
    void EndLines();
    // Reads the header values once the header is complete.
    void ReadHeader();
    void TakeRecord(std::u16string_view record);
    // Whether the record of `index` is converted: it is announced, and neither the header nor
    // an earlier record failed.
    bool Converts(std::size_t index) const;

    TAdifSplitter FSplitter;
    std::size_t FLineCount = 0;
    // Set while the splitter hands over the text after the last end-of-record tag.
    bool FTakingRemainder = false;
    bool FHeaderRead = false;
    std::size_t FRecordsHeld = 0;
    // Records from this index on are not announced.
    std::size_t FAnnouncedRecords;
    TReportCheck FCheck;
    std::exception_ptr FHeaderError;
    TRecordFailure FRecordFailure;
    std::u16string FFailurePlace;
};
