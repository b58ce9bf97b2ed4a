/*
 * Builds a sample logbook and the LoTW report that matches it from seeded options, and writes the
 * logbook as ADIF. GenerateSampleLog checks the options. TSampleWriter then cuts the date range
 * into equal slices and draws one QSO in each. For every listed QSO it adds a report record 0 to 5
 * seconds later, then adds extra records whose calls the log lacks. All records are stable-sorted
 * by time, and the header's times come from the last one. AdifDate and AdifTime give the date and
 * time text that log, report and header share.
 */
#include "Tools/SampleData/SampleLog.h"
#include "Tools/SampleData/SampleRandom.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace SampleData {

namespace {

using namespace std::chrono;

// The smallest slice GenerateSampleLog accepts for each QSO; it keeps every slice longer than
// Separation, which the offset draw in Generate needs.
constexpr seconds MinimumSlice{240};
// A QSO sits in the first part of its slice, so that two QSOs are at least this far apart.
constexpr seconds Separation{120};
// Generate draws Pick(LatestListingDelay + 1), so the delay is 0 to 5 seconds.
constexpr unsigned LatestListingDelay = 5; // seconds the report's time may lie after the log's

// Puts dashes into the ADIF date, e.g. "20240131" becomes "2024-01-31"; the slicing assumes a
// four-digit year.
std::string IsoDate(sys_days day) {
    const std::string adif = AdifDate(sys_seconds(day));
    return adif.substr(0, 4) + "-" + adif.substr(4, 2) + "-" + adif.substr(6, 2);
}

// Joins the day's ISO date and AdifTime's "HHMMSS" into "YYYY-MM-DD HH:MM:SS".
std::string IsoDateTime(sys_seconds time) {
    const std::string clock = AdifTime(time);
    return IsoDate(floor<days>(time)) + " " + clock.substr(0, 2) + ":" + clock.substr(2, 2) + ":" +
           clock.substr(4, 2);
}

// Date and time come from listedTime, not qso.Time, so a record may differ from its QSO by the
// listing delay; modes are written as logged only in the uniform mix.
TReportRecord RecordOf(const TSampleQso& qso, sys_seconds listedTime, TModeMix modes) {
    TReportRecord record;
    record.Call = qso.Call;
    record.Band = qso.Band;
    SetReportedMode(record, qso.Mode, qso.Submode, modes == TModeMix::Uniform);
    record.QsoDate = AdifDate(listedTime);
    record.TimeOn = AdifTime(listedTime);
    record.Confirmed = qso.Confirmed;
    record.QslRDate = qso.QslRDate;
    record.GridSquare = qso.GridSquare;
    record.State = qso.State;
    record.Iota = qso.Iota;
    return record;
}

// Keeps a reference to the options, so it must not outlive them. One generator serves every draw,
// so the same seed gives the same sample only while the order of draws stays the same.
class TSampleWriter {
public:
    explicit TSampleWriter(const TSampleOptions& options)
        : FOptions(options), FRandom(options.Seed) {}

    TSampleLog Generate() {
        TSampleLog sample;
        // Runs from From to the end of Until's day: From = Until gives 86400 seconds, and the
        // defaults give 182 days.
        const seconds span = FOptions.Until + days{1} - FOptions.From;
        // With the defaults, 15724800 s / 300 = 52416 s a slice. With no QSOs the loop below does
        // not run, and the whole span stands as one slice.
        const seconds slice = FOptions.Qsos == 0 ? span : span / static_cast<long>(FOptions.Qsos);
        std::vector<std::pair<sys_seconds, TReportRecord>> listed;
        std::unordered_set<std::string> calls;
        for (std::size_t i = 0; i < FOptions.Qsos; ++i) {
            const sys_seconds sliceStart = FOptions.From + static_cast<long>(i) * slice;
            // The offset is 0 to slice - Separation - 1 seconds, so the next slice's QSO is at
            // least Separation later.
            TSampleQso qso =
                Qso(sliceStart +
                    seconds{FRandom.Pick(static_cast<std::size_t>((slice - Separation).count()))});
            // Keeps every logged call so that the unmatched records below avoid them.
            calls.insert(qso.Call);
            if (qso.Listed) {
                const sys_seconds listedTime =
                    qso.Time + seconds{FRandom.Pick(LatestListingDelay + 1)};
                listed.emplace_back(listedTime, RecordOf(qso, listedTime, FOptions.Modes));
                ++sample.Listed;
            }
            sample.Qsos.push_back(std::move(qso));
        }
        // By default Qsos / 50 records, but at least 3: 300 QSOs give 6, and 100 give max(3, 2) =
        // 3.
        const std::size_t unmatched =
            FOptions.Unmatched.value_or(std::max<std::size_t>(3, FOptions.Qsos / 50));
        for (std::size_t i = 0; i < unmatched; ++i) {
            // Unmatched times fall anywhere in the span, apart from the slices, and carry no
            // listing delay.
            const sys_seconds time =
                FOptions.From + seconds{FRandom.Pick(static_cast<std::size_t>(span.count()))};
            TSampleQso stranger = Qso(time);
            // Draws again until the call is one the log lacks.
            while (calls.contains(stranger.Call))
                stranger.Call = FRandom.CallSign();
            listed.emplace_back(time, RecordOf(stranger, time, FOptions.Modes));
        }
        sample.Unmatched = unmatched;
        // Ties keep their insertion order, so a listed record comes before an unmatched one with
        // the same time.
        std::stable_sort(listed.begin(), listed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [time, record] : listed)
            sample.Records.push_back(std::move(record));

        sample.Header.OwnCall = FOptions.OwnCall;
        sample.Header.StartDate = IsoDate(FOptions.From);
        sample.Header.EndDate = IsoDate(FOptions.Until);
        // One hour after the last record. With no records it is midnight starting Until, and
        // GeneratedAt is two hours after it.
        const sys_seconds lastUpload =
            listed.empty() ? sys_seconds(FOptions.Until) : listed.back().first + hours{1};
        sample.Header.LastQsoRx = IsoDateTime(lastUpload);
        sample.Header.GeneratedAt = IsoDateTime(lastUpload + hours{2});
        return sample;
    }

private:
    // Draws in a fixed order (call, band, mode, marked, listed, then confirmation data), and later
    // draws depend on it.
    TSampleQso Qso(sys_seconds time) {
        TSampleQso qso;
        qso.Time = time;
        qso.Call = FRandom.CallSign();
        qso.Band = FRandom.Band().Name;
        const TLogMode& mode = FRandom.Mode(FOptions.Modes);
        qso.Mode = mode.Mode;
        qso.Submode = mode.Submode;
        qso.MarkedBefore = FRandom.Chance(FOptions.MarkedPercent);
        qso.Listed = FRandom.Chance(FOptions.ListedPercent);
        if (qso.Listed && FRandom.Chance(FOptions.ConfirmedPercent)) {
            qso.Confirmed = true;
            // Pick(60) is 0 to 59, so QSLRDATE lies 1 to 60 days after the QSO.
            qso.QslRDate = AdifDate(time + days{1 + FRandom.Pick(60)});
            qso.GridSquare = FRandom.Locator();
            qso.State = FRandom.State(qso.Call);
            if (FRandom.Chance(25))
                qso.Iota = FRandom.Iota();
        }
        return qso;
    }

    const TSampleOptions& FOptions;
    TSampleRandom FRandom;
};

// Writes "<NAME:length>value" with the value's length in bytes and no separator, e.g. CALL "W1AW"
// gives "<CALL:4>W1AW".
void AppendField(std::string& adif, std::string_view name, std::string_view value) {
    adif += '<';
    adif += name;
    adif += ':';
    adif += std::to_string(value.size());
    adif += '>';
    adif += value;
}

} // namespace

// Takes the UTC day of the moment; the year is not zero-padded.
std::string AdifDate(sys_seconds time) {
    const year_month_day date{floor<days>(time)};
    return std::to_string(static_cast<int>(date.year())) +
           TwoDigits(static_cast<unsigned>(date.month())) +
           TwoDigits(static_cast<unsigned>(date.day()));
}

// Takes the time since that day's midnight.
std::string AdifTime(sys_seconds time) {
    const hh_mm_ss clock{time - floor<days>(time)};
    return TwoDigits(static_cast<unsigned>(clock.hours().count())) +
           TwoDigits(static_cast<unsigned>(clock.minutes().count())) +
           TwoDigits(static_cast<unsigned>(clock.seconds().count()));
}

// Divides the span in seconds by the QSO count: 300 QSOs need 300 × 240 = 72000 seconds, so a
// single day is enough.
TSampleLog GenerateSampleLog(const TSampleOptions& options) {
    if (options.ListedPercent > 100 || options.ConfirmedPercent > 100 ||
        options.MarkedPercent > 100)
        throw std::invalid_argument("a percentage is above 100");
    if (options.Until < options.From ||
        (options.Qsos > 0 &&
         seconds{options.Until + days{1} - options.From} / static_cast<long>(options.Qsos) <
             MinimumSlice))
        throw std::invalid_argument("the date range is too short for " +
                                    std::to_string(options.Qsos) +
                                    " QSOs (at least four minutes a QSO)");
    return TSampleWriter(options).Generate();
}

// A free-text line comes first, then the ADIF header fields and one line for each QSO;
// LOTW_QSL_SENT is written only for QSOs marked before the run.
std::string WriteLogbookAdif(const TSampleLog& sample) {
    std::string adif = "Sample logbook of " + sample.Header.OwnCall + ", " +
                       std::to_string(sample.Qsos.size()) + " QSOs\n";
    AppendField(adif, "ADIF_VER", "3.1.4");
    AppendField(adif, "PROGRAMID", "samplegen");
    adif += "<EOH>\n";
    for (const TSampleQso& qso : sample.Qsos) {
        AppendField(adif, "CALL", qso.Call);
        AppendField(adif, "BAND", qso.Band);
        AppendField(adif, "MODE", qso.Mode);
        if (!qso.Submode.empty())
            AppendField(adif, "SUBMODE", qso.Submode);
        AppendField(adif, "QSO_DATE", AdifDate(qso.Time));
        AppendField(adif, "TIME_ON", AdifTime(qso.Time));
        if (qso.MarkedBefore)
            AppendField(adif, "LOTW_QSL_SENT", "Y");
        adif += "<EOR>\n";
    }
    return adif;
}

} // namespace SampleData
