/*
 * Finds the report records of a LoTW verification that matched no QSO, using the plug-in's error
 * log and the downloaded report written during the run. ReadMissingRecords parses each no-QSO line
 * of the error log and locates the newest LoTW report in the folder. From that report it builds a
 * map keyed by the error-log line each record would produce. Lines are then paired with records in
 * order, by popping from each key's queue. Paired records are rewritten by AsLoggedQso as QSOs
 * marked uploaded and confirmed as the report says; unpaired lines keep their text and get no QSO.
 */
#include "Host/App/MissingRecords.h"

#include "Host/AdifFiles/AdifExport.h"
#include "Host/AdifFiles/AdifImport.h"

#include "Platform/Locale.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>

namespace RefHost {

namespace fs = std::filesystem;

namespace {

// How much of a file is looked at to tell whether it holds a LoTW report.
constexpr std::size_t ReportHeadBytes = 64 * 1024;

// Only ASCII letters are changed; all other characters pass through unchanged.
std::u16string Upper(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return text;
}

// Pads to two digits: 7 gives "07", and 14 stays "14". It is used for hours and minutes.
std::u16string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return Platform::Utf8ToUtf16(text);
}

// The QSO's time as the plug-in writes it into its error log.
std::u16string ErrorLogTime(const TLogDateTime& time) {
    // Built to match the error log's text exactly: the user's short date, a space, then hour and
    // minute joined by the locale's time separator. The result therefore depends on the locale
    // that is current when this runs.
    return Platform::FormatShortDate(time.Year, static_cast<unsigned>(time.Month),
                                     static_cast<unsigned>(time.Day)) +
           u" " + TwoDigits(time.Hour) + Platform::TimeSeparator() + TwoDigits(time.Minute);
}

bool WrittenDuring(const fs::path& file, const TRunSpan& run) {
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(file, error);
    // Began is rounded down to its whole second, so the window starts at the start of that second.
    // A file whose write time cannot be read counts as not written during the run.
    return !error && written >= std::chrono::floor<std::chrono::seconds>(run.Began) &&
           written <= run.Ended;
}

std::optional<std::string> ReadBytes(const fs::path& file, std::size_t limit = std::string::npos) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char buffer[16384];
    // Reading stops once at least `limit` bytes are in, so the last chunk can overshoot the limit
    // by up to 16383 bytes. Reaching end of file sets only failbit, which ends the loop without
    // error; only badbit makes the read fail.
    while (bytes.size() < limit && in.read(buffer, sizeof buffer).gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool HoldsLotwReport(const fs::path& file) {
    const std::optional<std::string> head = ReadBytes(file, ReportHeadBytes);
    if (!head)
        return false;
    std::string upper = *head;
    // Both the text and the pattern are uppercased, so the header tag matches in any letter case.
    // Only the first ReportHeadBytes are searched.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("<PROGRAMID:4>LOTW") != std::string::npos;
}

// The newest file of `folder` written during `run` that holds a LoTW report, but `errorLog`.
std::optional<fs::path> FindReport(const fs::path& folder, const fs::path& errorLog,
                                   const TRunSpan& run) {
    std::vector<std::pair<fs::file_time_type, fs::path>> written;
    std::error_code error;
    // If the folder cannot be opened, `error` is set and the loop runs zero times, so no report is
    // found.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && entry.path() != errorLog &&
            WrittenDuring(entry.path(), run))
            written.emplace_back(entry.last_write_time(ignored), entry.path());
    }
    // Sorting the (time, path) pairs in descending order puts the newest file first. Files with
    // equal times are then ordered by descending path.
    std::sort(written.begin(), written.end(), std::greater<>());
    for (const auto& [time, file] : written)
        if (HoldsLotwReport(file))
            return file;
    return std::nullopt;
}

// One field of a record's other fields: <NAME:LENGTH[:TYPE]>VALUE, LENGTH in UTF-8 bytes.
struct TField {
    std::string Name;
    std::string Type;
    std::u16string Value;
};

std::vector<TField> SplitFields(std::u16string_view fields) {
    const std::string text = Platform::Utf16ToUtf8(fields);
    std::vector<TField> split;
    // Example: "<CALL:4>K1AB<BAND:3:S>20M" splits into {CALL, "", K1AB} and {BAND, S, 20M}. A tag
    // without a colon, such as "<EOR>", gives its whole text as the name and an empty value.
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at)) {
        const std::size_t close = text.find('>', at);
        if (close == std::string::npos)
            break;
        const std::string_view tag(text.data() + at + 1, close - at - 1);
        const std::size_t colon = tag.find(':');
        const std::size_t typeColon = tag.find(':', colon + 1);
        std::size_t bytes = 0;
        // Lengths are counted in UTF-8 bytes, which is why the fields were converted to UTF-8
        // first. A length that does not parse leaves `bytes` at 0.
        if (colon != std::string_view::npos)
            std::from_chars(tag.data() + colon + 1, tag.data() + std::min(typeColon, tag.size()),
                            bytes);
        // A length that runs past the end of the text is cut to the bytes that remain.
        bytes = std::min(bytes, text.size() - close - 1);
        split.push_back(
            {std::string(tag.substr(0, colon)),
             typeColon == std::string_view::npos ? "" : std::string(tag.substr(typeColon + 1)),
             Platform::Utf8ToUtf16(text.substr(close + 1, bytes))});
        // The next search starts after the value, so a '<' inside a value is not read as a tag.
        at = close + 1 + bytes;
    }
    return split;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// A report record, read by the ADIF import, as the log keeps a QSO that LoTW holds: uploaded,
// confirmed as the report's QSL_RCVD and QSLRDATE say, without the report's own fields.
TQsoRecord AsLoggedQso(TQsoRecord qso) {
    // Every record in a LoTW report was uploaded, so each one is marked as sent.
    qso.LotwSent = true;
    std::u16string kept;
    for (const TField& field : SplitFields(qso.OtherFields)) {
        if (SameName(field.Name, "QSL_RCVD")) {
            // A QSL_RCVD value starting with Y, in either case, counts as confirmed; any other
            // value counts as not confirmed.
            qso.LotwRcvd = Upper(field.Value).starts_with(u'Y');
        } else if (SameName(field.Name, "QSLRDATE")) {
            const std::string date = Platform::Utf16ToUtf8(field.Value);
            // The report's YYYYMMDD value is reshaped to YYYY-MM-DD for ParseLogDateTime. Text
            // shorter than 8 characters, or a date that fails to parse, leaves LotwRcvdDate
            // unchanged.
            if (date.size() >= 8)
                if (auto parsed = ParseLogDateTime(date.substr(0, 4) + "-" + date.substr(4, 2) +
                                                   "-" + date.substr(6, 2)))
                    qso.LotwRcvdDate = parsed;
        } else if (!SameName(field.Name.substr(0, 9), "APP_LOTW_")) {
            kept += AdifField(field.Name, field.Value, field.Type);
        }
    }
    // Clearing the date here ensures a QSO never carries a confirmation date without being
    // confirmed.
    if (!qso.LotwRcvd)
        qso.LotwRcvdDate.reset();
    qso.OtherFields = kept;
    return qso;
}

// A line of the error log for a record that found no QSO, split into its parts.
std::optional<TMissingRecord> NoQsoLine(const std::u16string& line) {
    // Example: "K1AB\t- <date> 14:05 20M FT8" gives call K1AB, time "<date> 14:05", band 20M and
    // mode FT8. Lines ending in " QSOs fit)" are skipped because those records are in the log.
    // Lines without the marker, or starting with it, are of another kind.
    const std::size_t tab = line.find(u"\t- ");
    if (tab == std::u16string::npos || tab == 0 || line.ends_with(u" QSOs fit)"))
        return std::nullopt;
    const std::u16string rest = line.substr(tab + 3);
    // The mode is the text after the last space and the band the text between the last two spaces.
    // Everything before the band is the time, which may itself contain spaces.
    const std::size_t modeAt = rest.rfind(u' ');
    const std::size_t bandAt =
        modeAt == std::u16string::npos || modeAt == 0 ? modeAt : rest.rfind(u' ', modeAt - 1);
    if (bandAt == std::u16string::npos)
        return std::nullopt;
    return TMissingRecord{line.substr(0, tab), rest.substr(0, bandAt),
                          rest.substr(bandAt + 1, modeAt - bandAt - 1), rest.substr(modeAt + 1),
                          std::nullopt};
}

std::vector<std::u16string> ErrorLogLines(const fs::path& errorLog, const TRunSpan& run) {
    // An error log not written during the run yields no lines, so nothing is reported missing.
    if (!WrittenDuring(errorLog, run))
        return {};
    const std::optional<std::string> bytes = ReadBytes(errorLog);
    return bytes ? Platform::SplitLines(Platform::FromAnsiCodePage(*bytes))
                 : std::vector<std::u16string>();
}

// The report's QSOs by the error log line each would give.
std::map<std::u16string, std::deque<TQsoRecord>> ReportQsosByLine(const fs::path& report,
                                                                  const std::u16string& logKey) {
    std::map<std::u16string, std::deque<TQsoRecord>> byLine;
    const std::optional<std::string> text = ReadBytes(report);
    if (!text)
        return byLine;
    try {
        for (TQsoRecord& qso : ReadAdifQsos(*text, logKey, report.string()).Qsos) {
            // The key has the same shape as an error-log line, built from the record's own time
            // and uppercased, so letter case does not affect matching.
            const std::u16string line = Upper(qso.Call + u"\t- " + ErrorLogTime(qso.QsoDate) +
                                              u" " + qso.Band + u" " + qso.Mode);
            // Each queue keeps file order, so the n-th matching line takes the n-th matching
            // record.
            byLine[line].push_back(AsLoggedQso(std::move(qso)));
        }
    } catch (const EAdifImportError&) {
        // An import error discards every pairing, and all lines are then listed unpaired.
        byLine.clear(); // no report after all
    }
    return byLine;
}

} // namespace

std::vector<TQsoRecord> TMissingRecords::Qsos() const {
    std::vector<TQsoRecord> qsos;
    for (const TMissingRecord& record : Records)
        if (record.Qso)
            qsos.push_back(*record.Qso);
    return qsos;
}

TMissingRecords ReadMissingRecords(const std::string& downloadFolder,
                                   const std::string& errorLogName, const TRunSpan& run,
                                   const std::u16string& logKey) {
    TMissingRecords missing;
    const fs::path folder(downloadFolder);
    const fs::path errorLog = folder / errorLogName;
    std::vector<TMissingRecord> lines;
    for (const std::u16string& line : ErrorLogLines(errorLog, run))
        if (auto record = NoQsoLine(line))
            lines.push_back(std::move(*record));
    // With no no-QSO lines, the report is never searched and ReportPath stays empty.
    if (lines.empty())
        return missing;
    std::map<std::u16string, std::deque<TQsoRecord>> report;
    if (const std::optional<fs::path> found = FindReport(folder, errorLog, run)) {
        missing.ReportPath = found->string();
        report = ReportQsosByLine(*found, logKey);
    }
    for (TMissingRecord& record : lines) {
        const std::u16string key =
            Upper(record.Call + u"\t- " + record.Time + u" " + record.Band + u" " + record.Mode);
        if (auto partners = report.find(key);
            partners != report.end() && !partners->second.empty()) {
            // A paired record is shown with the report's data, including its full stored time,
            // instead of the error log's text. Popping the record hands the next identical line
            // the next record; once the queue is empty, further lines stay unpaired.
            const TQsoRecord& qso = partners->second.front();
            record = {qso.Call, Platform::Utf8ToUtf16(qso.QsoDate.StoredText()), qso.Band, qso.Mode,
                      qso};
            partners->second.pop_front();
        }
        missing.Records.push_back(std::move(record));
    }
    return missing;
}

} // namespace RefHost
