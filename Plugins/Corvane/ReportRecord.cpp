/*
 * Reads a record's ten fields in one GetAdifFields pass and copies the text fields. It then
 * converts QSO_DATE and TIME_ON into the QSO time and, for a confirmed record with a call sign,
 * QSLRDATE into a date. A failure in the first two names its field through failedField and is
 * raised. A QSLRDATE error is kept in the record instead.
 */
#include "Plugins/Corvane/ReportRecord.h"

#include "Base/Exceptions.h"
#include "Plugins/Corvane/ADIF.h"

#include <algorithm>

namespace {

using namespace std::chrono;

// The date written in characters 1-4 (year), 5-6 (month) and 7-8 (day) of `text`.
year_month_day ReadCompactDate(std::u16string_view text) {
    auto part = [&](std::size_t pos, std::size_t count) {
        // The start is clamped, so a short text gives StrToInt an empty part rather than making
        // substr throw std::out_of_range.
        return StrToInt(text.substr(std::min(pos, text.size()), count));
    };
    const std::int32_t year = part(0, 4);
    const std::int32_t month = part(4, 2);
    const std::int32_t day = part(6, 2);
    return EncodeDate(year, month, day);
}

// `day` at the time of day of TIME_ON (hhmmss).
TDateTime ReadQsoTime(const year_month_day& day, std::u16string_view time) {
    auto part = [&](std::size_t pos) {
        return StrToInt(time.substr(std::min(pos, time.size()), 2));
    };
    // For example, "143005" gives hour 14, minute 30 and second 5.
    const std::int32_t hour = part(0);
    const std::int32_t minute = part(2);
    const std::int32_t second = part(4);
    return EncodeDateTime(day, hour, minute, second);
}

} // namespace

TReportRecord ReadReportRecord(std::u16string_view record, std::u16string* failedField) {
    // Runs one field's conversion; a failure names the field before it goes on.
    auto convert = [failedField](std::u16string_view field, auto&& conversion) {
        try {
            return conversion();
        } catch (...) {
            if (failedField != nullptr)
                *failedField = field;
            throw;
        }
    };
    std::u16string_view call, band, mode, submode, qsoDate, timeOn, confirmationDate, iota,
        gridSquare, confirmed;
    // Each entry gives a field name, the width it is read at and the view that receives it.
    const TAdifFieldRequest fields[] = {
        {u"CALL", 15, &call},
        {u"BAND", 10, &band},
        {u"MODE", 12, &mode},
        {u"SUBMODE", 12, &submode},
        {u"QSO_DATE", 8, &qsoDate},
        {u"TIME_ON", 6, &timeOn},
        {u"QSLRDATE", 8, &confirmationDate},
        {u"IOTA", 6, &iota},
        {u"GRIDSQUARE", 8, &gridSquare},
        {u"QSL_RCVD", 1, &confirmed},
    };
    // The views point into `record`, so they are copied into owned strings below.
    GetAdifFields(fields, record);
    TReportRecord result;
    result.Call = call;
    result.Band = band;
    result.Mode = mode;
    result.Submode = submode;
    result.Iota = iota;
    result.GridSquare = gridSquare;
    // QSL_RCVD is read at width 1, so its first character decides, in either case.
    result.Confirmed = UpperCaseAscii(confirmed) == u"Y";
    // The day is converted first because TIME_ON's conversion needs it.
    const year_month_day day = convert(u"QSO_DATE", [&] { return ReadCompactDate(qsoDate); });
    result.QsoTime = convert(u"TIME_ON", [&] { return ReadQsoTime(day, timeOn); });
    if (result.Confirmed && !result.Skipped()) {
        try {
            result.ConfirmationDate = ReadCompactDate(confirmationDate);
        } catch (const EConvertError&) {
            result.ConfirmationDateError = std::current_exception();
        }
    }
    return result;
}
