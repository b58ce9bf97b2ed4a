/*
 * Writes sample LoTW status reports as ADIF text: a plain header describing the query, header
 * fields, one block of fields per record closed by <eor>, and an end marker. WriteLotwReport lays
 * out the records it is given. GenerateLotwReport makes the requested number of records from a
 * TSampleRandom seeded with `seed`. SetReportedMode fills a record's mode fields through the
 * plug-in's mode table, either as reported there or as logged.
 */
#include "Tools/SampleData/LotwReport.h"
#include "Plugins/Corvane/LotwModes.h"
#include "Tools/SampleData/SampleRandom.h"

namespace SampleData {

namespace {

// The length counts the value's bytes only, and an optional " // " comment follows the value. For
// example, CALL with K1ABC gives "<CALL:5>K1ABC".
void AppendField(std::string& report, std::string_view name, std::string_view value,
                 std::string_view comment = {}) {
    report += '<';
    report += name;
    report += ':';
    report += std::to_string(value.size());
    report += '>';
    report += value;
    if (!comment.empty()) {
        report += " // ";
        report += comment;
    }
    report += '\n';
}

// The mode table's names are ASCII.
std::string Narrow(std::u16string_view text) {
    return {text.begin(), text.end()};
}
std::u16string Widen(std::string_view text) {
    return {text.begin(), text.end()};
}

// Returns empty for an abbreviation missing from UsStates; AppendRecord then passes that empty
// comment on, so no " // " is written.
std::string_view StateName(std::string_view state) {
    for (const TUsState& known : UsStates)
        if (known.Abbreviation == state)
            return known.Name;
    return {};
}

// An unknown band gives an empty text, and the record then gets no FREQ field.
std::string_view FrequencyOf(std::string_view band) {
    for (const TBand& known : Bands)
        if (known.Name == band)
            return known.Frequency;
    return {};
}

// Lowercases ASCII letters only.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void AppendHeader(std::string& report, const TReportHeader& header, std::size_t recordCount) {
    report += "ARRL Logbook of the World Status Report\n";
    report += "Generated at " + header.GeneratedAt + "\n";
    report += "for " + Lower(header.OwnCall) + "\n";
    report += "Query:\n";
    report += "    QSL ONLY: NO\n";
    report += "   QSO START DATE: " + header.StartDate + "\n";
    report += "     QSO END DATE: " + header.EndDate + "\n";
    report += "\n";
    AppendField(report, "PROGRAMID", "LoTW");
    if (!header.LastQsoRx.empty()) {
        report += "\n";
        AppendField(report, "APP_LoTW_LASTQSORX", header.LastQsoRx);
    }
    report += "\n";
    // The header's own RecordCount wins when it is set; otherwise the number of records actually
    // written is used.
    AppendField(report, "APP_LoTW_NUMREC",
                header.RecordCount.value_or(std::to_string(recordCount)));
    report += "\n<eoh>\n";
}

// "YYYYMMDD" and "HHMMSS" as "YYYY-MM-DD<between>HH:MM:SS"; other texts as they are.
std::string DateTime(const std::string& date, const std::string& time, std::string_view between) {
    // For example, "20230415" and "123456" with " " give "2023-04-15 12:34:56"; a 7-character date
    // passes through as date + time.
    if (date.size() != 8 || time.size() != 6)
        return date + time;
    return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2) +
           std::string(between) + time.substr(0, 2) + ":" + time.substr(2, 2) + ":" +
           time.substr(4, 2);
}

void AppendRecord(std::string& report, const std::string& ownCall, const TReportRecord& record) {
    report += "\n";
    AppendField(report, "APP_LoTW_OWNCALL", ownCall);
    AppendField(report, "STATION_CALLSIGN", ownCall);
    AppendField(report, "CALL", record.Call);
    AppendField(report, "BAND", record.Band);
    if (auto frequency = FrequencyOf(record.Band); !frequency.empty())
        AppendField(report, "FREQ", frequency);
    AppendField(report, "MODE", record.Mode);
    if (!record.Submode.empty())
        AppendField(report, "SUBMODE", record.Submode);
    if (!record.Group.empty())
        AppendField(report, "APP_LoTW_MODEGROUP", record.Group);
    AppendField(report, "QSO_DATE", record.QsoDate);
    // The sample's QSOs reached LoTW on the day of the QSO, as their timestamp writes it.
    AppendField(report, "APP_LoTW_RXQSO", DateTime(record.QsoDate, record.TimeOn, " "),
                "QSO record inserted/modified at LoTW");
    AppendField(report, "TIME_ON", record.TimeOn);
    // With "T" and the appended "Z" this reads, for example, "2023-04-15T12:34:56Z".
    AppendField(report, "APP_LoTW_QSO_TIMESTAMP",
                DateTime(record.QsoDate, record.TimeOn, "T") + "Z", "QSO Date & Time; ISO-8601");
    AppendField(report, "QSL_RCVD", record.Confirmed ? "Y" : "N");
    // Only confirmed records carry a received date.
    if (record.Confirmed)
        AppendField(report, "QSLRDATE", record.QslRDate, "QSL received date");
    if (!record.GridSquare.empty())
        AppendField(report, "GRIDSQUARE", record.GridSquare);
    if (!record.State.empty())
        AppendField(report, "STATE", record.State, StateName(record.State));
    if (!record.Iota.empty())
        AppendField(report, "IOTA", record.Iota);
    report += "<eor>\n";
}

void AppendEnd(std::string& report) {
    report += "\n<APP_LoTW_EOF>\n";
}

// Date and time are two-digit groups added in turn. The day is 1 plus Pick(28), so it stays within
// the days every month has as long as Pick(n) stays below n. Only confirmed records get a QSL
// date, grid, state and, now and then, an IOTA reference.
TReportRecord RandomRecord(TSampleRandom& random) {
    TReportRecord record;
    record.Band = random.Band().Name;
    const TLogMode& mode = random.Mode(TModeMix::AsLogged);
    // false: generated records carry the mode as the table reports it, not as logged.
    SetReportedMode(record, mode.Mode, mode.Submode, false);
    record.QsoDate = "20" + TwoDigits(10 + random.Pick(14));
    record.QsoDate += TwoDigits(1 + random.Pick(12));
    record.QsoDate += TwoDigits(1 + random.Pick(28));
    record.TimeOn = TwoDigits(random.Pick(24));
    record.TimeOn += TwoDigits(random.Pick(60));
    record.TimeOn += TwoDigits(random.Pick(60));
    record.Confirmed = random.Pick(2) == 0;
    record.Call = random.CallSign();
    if (record.Confirmed) {
        record.QslRDate = "2024" + TwoDigits(1 + random.Pick(12));
        record.QslRDate += TwoDigits(1 + random.Pick(28));
        record.GridSquare = random.Locator();
        record.State = random.State(record.Call);
        if (random.Pick(4) == 0)
            record.Iota = random.Iota();
    }
    return record;
}

} // namespace

// The group always comes from the table. asLogged keeps the given mode and submode as they are;
// otherwise both are replaced by the table's reported mode.
void SetReportedMode(TReportRecord& record, std::string_view mode, std::string_view submode,
                     bool asLogged) {
    // TQSL maps the submode when the log has one, else the mode.
    const TReportedMode reported = ReportedModeOf(Widen(submode.empty() ? mode : submode));
    record.Group = Narrow(ModeGroupName(reported.Group));
    record.Mode = asLogged ? std::string(mode) : Narrow(reported.Mode);
    record.Submode = asLogged ? std::string(submode) : Narrow(reported.Submode);
}

std::string WriteLotwReport(const TReportHeader& header,
                            const std::vector<TReportRecord>& records) {
    std::string report;
    // Only a capacity guess of about 300 bytes per record plus 1024 for the header; the text may
    // grow beyond it.
    report.reserve(records.size() * 300 + 1024);
    AppendHeader(report, header, records.size());
    for (const TReportRecord& record : records)
        AppendRecord(report, header.OwnCall, record);
    AppendEnd(report);
    return report;
}

std::string GenerateLotwReport(std::size_t recordCount, std::uint32_t seed) {
    TSampleRandom random(seed);
    // A default header; AppendHeader fills NUMREC from recordCount unless that header already
    // holds a RecordCount.
    const TReportHeader header;
    std::string report;
    report.reserve(recordCount * 300 + 1024);
    AppendHeader(report, header, recordCount);
    for (std::size_t i = 0; i < recordCount; ++i)
        AppendRecord(report, header.OwnCall, RandomRecord(random));
    AppendEnd(report);
    return report;
}

} // namespace SampleData
