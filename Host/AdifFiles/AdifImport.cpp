#include "Host/AdifFiles/AdifImport.h"

#include "Host/AdifFiles/AdifEnumerations.h"
#include "Host/AdifFiles/AdifExport.h"
#include "Host/AdifFiles/AdifText.h"

#include "Platform/Locale.h"

#include <algorithm>
#include <charconv>

namespace RefHost {

namespace {

std::string Upper(std::string_view text) {
    std::string result(text);
    for (auto& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// One field as the file holds it.
struct TRawField {
    std::string Name; // upper case
    std::string Type; // the data type indicator, as written
    std::string_view Data;
};

// One record as the file holds it; `Broken` says why it cannot be read, when it cannot.
struct TRawRecord {
    std::vector<TRawField> Fields;
    std::string Broken;

    const TRawField* Find(std::string_view name) const {
        for (auto field = Fields.rbegin(); field != Fields.rend(); ++field)
            if (field->Name == name)
                return &*field;
        return nullptr;
    }
};

// Splits the text after any header into records.
class TRecordScanner {
public:
    explicit TRecordScanner(std::string_view text) : FText(text) {}

    // The records, the last one included when it lacks its <EOR> (then broken).
    std::vector<TRawRecord> Records() {
        std::size_t pos = 0;
        while (pos < FText.size()) {
            const auto open = FText.find('<', pos);
            if (open == std::string_view::npos)
                break;
            pos = ReadTag(open);
        }
        if (!FCurrent.Fields.empty() || !FCurrent.Broken.empty()) {
            if (FCurrent.Broken.empty())
                FCurrent.Broken = "it has no <EOR>";
            FRecords.push_back(std::move(FCurrent));
        }
        return std::move(FRecords);
    }

private:
    // Reads the tag at `open` and its data; returns where scanning goes on.
    std::size_t ReadTag(std::size_t open) {
        const auto close = FText.find('>', open);
        if (close == std::string_view::npos) {
            Break("a tag is not closed by \">\"");
            return FText.size();
        }
        const std::string_view body = FText.substr(open + 1, close - open - 1);
        if (body.empty() || body.find_first_of(" \t\r\n<") != std::string_view::npos) {
            // A "<" that opens no tag: the scan resumes at the next "<".
            Break("a stray \"<\" in its fields");
            return open + 1;
        }
        const auto colon = body.find(':');
        std::string name = Upper(body.substr(0, colon));
        if (colon == std::string_view::npos) {
            EndTag(name);
            return close + 1;
        }
        const auto typeColon = body.find(':', colon + 1);
        const std::string_view digits = body.substr(colon + 1, typeColon - (colon + 1));
        std::size_t length = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), length);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
            Break("the tag <" + std::string(body) + "> has no valid length");
            return close + 1;
        }
        const std::size_t start = close + 1;
        if (length > FText.size() - start) {
            Break("the field " + name + " runs past the end of the file");
            return FText.size();
        }
        const std::size_t dataEnd = DataEnd(start, length);
        const std::string type(typeColon == std::string_view::npos ? std::string_view()
                                                                   : body.substr(typeColon + 1));
        FCurrent.Fields.push_back({std::move(name), type, FText.substr(start, dataEnd - start)});
        return dataEnd;
    }

    void EndTag(const std::string& name) {
        if (name == "EOR") {
            FRecords.push_back(std::move(FCurrent));
            FCurrent = {};
        } else if (name == "EOH") {
            if (FRecords.empty())
                FCurrent = {}; // what came before was a header of tags
            else
                Break("an <EOH> among its fields");
        } else {
            Break("the tag <" + name + "> has no length");
        }
    }

    // The end of a value of `length` at `start`: `length` bytes, unless `length` characters end
    // the value where the next tag begins while the bytes do not.
    std::size_t DataEnd(std::size_t start, std::size_t length) const {
        const std::size_t byteEnd = start + length;
        if (EndsCleanly(byteEnd))
            return byteEnd;
        const std::size_t characterEnd = AfterCharacters(FText, start, length);
        return EndsCleanly(characterEnd) ? characterEnd : byteEnd;
    }

    // True when only blanks stand between `at` and the next tag or the end of the text.
    bool EndsCleanly(std::size_t at) const {
        const auto next = FText.find_first_not_of(" \t\r\n", at);
        return next == std::string_view::npos || FText[next] == '<';
    }

    void Break(std::string why) {
        if (FCurrent.Broken.empty())
            FCurrent.Broken = std::move(why);
    }

    std::string_view FText;
    TRawRecord FCurrent;
    std::vector<TRawRecord> FRecords;
};

std::optional<int> Number(std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<TLogDateTime> AdifDate(std::string_view date) {
    if (date.size() != 8)
        return std::nullopt;
    auto year = Number(date.substr(0, 4)), month = Number(date.substr(4, 2)),
         day = Number(date.substr(6, 2));
    if (!year || !month || !day)
        return std::nullopt;
    const TLogDateTime value{*year, *month, *day, 0, 0, 0};
    return value.IsValid() ? std::optional(value) : std::nullopt;
}

// Sets the time of day of `date` from HHMM or HHMMSS; false when `time` is no time.
bool SetAdifTime(TLogDateTime& date, std::string_view time) {
    if (time.size() != 4 && time.size() != 6)
        return false;
    auto hour = Number(time.substr(0, 2)), minute = Number(time.substr(2, 2));
    auto second = time.size() == 6 ? Number(time.substr(4, 2)) : std::optional<int>(0);
    if (!hour || !minute || !second)
        return false;
    date.Hour = *hour;
    date.Minute = *minute;
    date.Second = *second;
    return date.IsValid();
}

// The frequency of a FREQ value in MHz. A decimal comma, which some programs write in the
// languages that use one, is read as the point when the value holds no point.
std::optional<double> Megahertz(std::string_view text) {
    std::string number(text);
    if (number.find('.') == std::string::npos)
        std::replace(number.begin(), number.end(), ',', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

// The columns a record's fields fill; every other field is kept in OtherFields.
constexpr std::string_view ColumnFields[] = {
    "CALL", "QSO_DATE",   "TIME_ON",       "BAND",          "MODE",
    "IOTA", "GRIDSQUARE", "LOTW_QSL_SENT", "LOTW_QSL_RCVD", "LOTW_QSLRDATE"};

bool FillsColumn(std::string_view name) {
    for (auto column : ColumnFields)
        if (column == name)
            return true;
    return false;
}

// A value as messages show it.
std::string Shown(std::string_view bytes) {
    return Platform::Utf16ToUtf8(DecodeAdifValue(bytes));
}

// The doubts a QSO's values leave: a band or mode that ADIF does not know.
std::vector<std::string> Doubts(const TQsoRecord& qso) {
    std::vector<std::string> doubts;
    if (!IsAdifBand(qso.Band))
        doubts.push_back("BAND \"" + Platform::Utf16ToUtf8(qso.Band) + "\" is not an ADIF band");
    if (!qso.Mode.empty() && !IsAdifMode(qso.Mode))
        doubts.push_back("MODE \"" + Platform::Utf16ToUtf8(qso.Mode) + "\" is not an ADIF mode");
    return doubts;
}

// Turns records into QSOs, or into the reasons they are skipped.
class TQsoMaker {
public:
    explicit TQsoMaker(const std::u16string& logName) : FLogName(logName) {}

    // The QSO of `record`; otherwise the reason in `why`.
    std::optional<TQsoRecord> Make(const TRawRecord& record, std::string& why) const {
        if (!record.Broken.empty()) {
            why = record.Broken;
            return std::nullopt;
        }
        auto text = [&](std::string_view name) {
            const TRawField* field = record.Find(name);
            return field ? Trim(field->Data) : std::string_view();
        };
        TQsoRecord qso;
        qso.LogName = FLogName;
        for (const char* required : {"CALL", "QSO_DATE", "TIME_ON"})
            if (text(required).empty()) {
                why = std::string("it has no ") + required;
                return std::nullopt;
            }
        qso.Call = DecodeAdifValue(Upper(text("CALL")));
        auto date = AdifDate(text("QSO_DATE"));
        if (!date) {
            why = "QSO_DATE " + Shown(text("QSO_DATE")) + " is no date";
            return std::nullopt;
        }
        if (!SetAdifTime(*date, text("TIME_ON"))) {
            why = "TIME_ON " + Shown(text("TIME_ON")) + " is no time";
            return std::nullopt;
        }
        qso.QsoDate = *date;
        if (!text("BAND").empty()) {
            qso.Band = DecodeAdifValue(Upper(text("BAND")));
        } else if (const auto frequency = text("FREQ"); !frequency.empty()) {
            const auto megahertz = Megahertz(frequency);
            const auto band = megahertz ? BandOfFrequency(*megahertz) : std::nullopt;
            if (!band) {
                why = "FREQ " + Shown(frequency) +
                      (megahertz ? " is in no amateur band" : " is no number");
                return std::nullopt;
            }
            qso.Band = *band;
        } else {
            why = "it has neither BAND nor FREQ";
            return std::nullopt;
        }
        qso.Mode = DecodeAdifValue(Upper(text("MODE")));
        qso.Iota = DecodeAdifValue(text("IOTA"));
        qso.GridSquare = DecodeAdifValue(text("GRIDSQUARE"));
        qso.LotwSent = Upper(text("LOTW_QSL_SENT")).starts_with('Y');
        const std::string received = Upper(text("LOTW_QSL_RCVD"));
        qso.LotwRcvd = received.starts_with('Y') || received.starts_with('V');
        if (const auto rdate = text("LOTW_QSLRDATE"); !rdate.empty()) {
            qso.LotwRcvdDate = AdifDate(rdate);
            if (!qso.LotwRcvdDate) {
                why = "LOTW_QSLRDATE " + Shown(rdate) + " is no date";
                return std::nullopt;
            }
        }
        qso.OtherFields = OtherFields(record);
        return qso;
    }

private:
    // The fields that fill no column, each once (its last value), in their order.
    static std::u16string OtherFields(const TRawRecord& record) {
        std::u16string fields;
        for (const auto& field : record.Fields)
            if (!FillsColumn(field.Name) && !field.Data.empty() &&
                record.Find(field.Name) == &field)
                fields += AdifField(field.Name, DecodeAdifValue(field.Data), field.Type);
        return fields;
    }

    const std::u16string& FLogName;
};

} // namespace

TAdifImport ReadAdifQsos(std::string_view text, const std::u16string& logName,
                         const std::string& source) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // A header of free text ends at the first <EOH>, whatever else it holds.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] != '<') {
        const std::string upper = Upper(text);
        const auto end = upper.find("<EOH>");
        if (end == std::string::npos)
            throw EAdifImportError(source + ": the header has no <EOH>");
        text.remove_prefix(end + 5);
    }

    TAdifImport result;
    const TQsoMaker maker(logName);
    std::size_t number = 0;
    for (const auto& record : TRecordScanner(text).Records()) {
        ++number;
        const TRawField* call = record.Find("CALL");
        const std::string place =
            source + ": record " + std::to_string(number) + " (" +
            (call && !Trim(call->Data).empty() ? Shown(Trim(call->Data)) : "no call sign") + ")";
        std::string why;
        if (auto qso = maker.Make(record, why)) {
            for (const std::string& doubt : Doubts(*qso))
                result.Warnings.push_back(place + " imported with a warning: " + doubt);
            result.Qsos.push_back(std::move(*qso));
        } else {
            result.Skipped.push_back(place + " skipped: " + why);
        }
    }
    return result;
}

} // namespace RefHost
