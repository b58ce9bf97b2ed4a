/*
 * Reads the counters from the final summary line of a verification's progress log and turns them
 * into sentences for the user. ReadRunCounters finds the last "* Done. " summary, trims it down to
 * its comma-separated fields, and reads All, Upd, Ign and Err through Counter. ExplainRun builds
 * one sentence from the non-zero counters and adds lines naming the error log and the kept report
 * when they apply.
 */
#include "Host/App/RunOutcome.h"

#include "Host/App/Wording.h"

#include <charconv>

namespace RefHost {

namespace {

constexpr std::string_view SummaryStart = "* Done. ";

// The number of the field "NAME:N" of `summary`: 0 when it has no such field, nothing when N is
// no number.
std::optional<long> Counter(std::string_view summary, std::string_view name) {
    // Wrapping the summary in ", " and "," lets the first and last fields be found by the same ",
    // NAME:" search, and ends every value at a comma. Example: "All:12, Upd:10, Err:2" gives Upd
    // 10 and Ign 0.
    const std::string fields = ", " + std::string(summary) + ",";
    const std::string tag = ", " + std::string(name) + ":";
    const auto at = fields.find(tag);
    if (at == std::string::npos)
        return 0;
    const char* begin = fields.data() + at + tag.size();
    // This find always succeeds, because a comma was appended to the end.
    const char* end = fields.data() + fields.find(',', at + tag.size());
    long value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // An empty value or trailing characters, as in "Upd:10x", make the whole summary unreadable.
    if (begin == end || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// One counter's clause: "Upd: 437 records updated their QSO in the log".
std::string Clause(std::string_view name, long count, std::string_view one, std::string_view many) {
    return std::string(name) + ": " + Counted(count, "record") + " " +
           std::string(count == 1 ? one : many);
}

} // namespace

std::optional<TRunCounters> ReadRunCounters(std::string_view progressLog) {
    // rfind picks the last summary in the log, so any earlier summaries are ignored.
    const auto start = progressLog.rfind(SummaryStart);
    if (start == std::string_view::npos)
        return std::nullopt;
    // The summary's fields are joined by ", " and end before " (hh:mm:ss)".
    std::string_view summary = progressLog.substr(start + SummaryStart.size());
    summary = summary.substr(0, summary.find_first_of("\r\n"));
    // Cutting at " (" drops the elapsed time that follows the fields.
    summary = summary.substr(0, summary.find(" ("));
    // A summary must begin with its All field, which also ensures that All is read from this line.
    if (!summary.starts_with("All:"))
        return std::nullopt;
    const auto records = Counter(summary, "All");
    const auto updated = Counter(summary, "Upd");
    const auto ignored = Counter(summary, "Ign");
    const auto errors = Counter(summary, "Err");
    if (!records || !updated || !ignored || !errors)
        return std::nullopt;
    return TRunCounters{*records, *updated, *ignored, *errors};
}

std::vector<std::string> ExplainRun(const TRunCounters& counters, const std::string& errorLog,
                                    const std::string& keptReport) {
    // Example: Records 12, Updated 10, Errors 2 gives the sentence "All: the report's 12 records;
    // Upd: 10 records updated their QSOs in the log; Err: 2 records found no QSO or could not be
    // written."
    std::string meaning = "All: the report's " + Counted(counters.Records, "record");
    if (counters.Updated > 0)
        meaning += "; " + Clause("Upd", counters.Updated, "updated its QSO in the log",
                                 "updated their QSOs in the log");
    if (counters.Ignored > 0)
        meaning += "; " + Clause("Ign", counters.Ignored, "found its QSO marked uploaded already",
                                 "found their QSOs marked uploaded already");
    if (counters.Errors > 0)
        meaning += "; " + Clause("Err", counters.Errors, "found no QSO or could not be written",
                                 "found no QSO or could not be written");
    std::vector<std::string> lines = {meaning + "."};
    // The error log is named only when there are errors to find in it.
    if (counters.Errors > 0)
        lines.push_back("The " + Noun(counters.Errors, "record") + " with errors " +
                        (counters.Errors == 1 ? "is" : "are") + " listed in " + errorLog +
                        "; the next verification replaces that file.");
    // An empty keptReport means no report was kept, so no line is added.
    if (!keptReport.empty())
        lines.push_back("The report LoTW sent is kept in " + keptReport +
                        " until the next "
                        "verification.");
    return lines;
}

} // namespace RefHost
