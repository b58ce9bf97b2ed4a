/*
 * Implements the test doubles declared in the header: a host kernel and SQL service built on gmock
 * defaults, a dialog view, an HTTP transport, and ADIF text builders. Every host, view and
 * transport action is appended as a text line to one shared TEvents list. The logbook's answers
 * come from the rule functions a test sets on TRecordingHost. The two field getters work out which
 * query they answer by scanning back to the most recent OpenQuery event, so they depend on
 * OpenQuery having been recorded before the field is read.
 */
#include "tests/verify/VerifyFakes.h"

#include "Base/Exceptions.h"

#include <cstdlib>
#include <sstream>

using testing::_;

namespace {

// The user's locale of every test here: the C locale ("06/30/18 12:34") unless a test says
// otherwise. (On Windows the user's locale is the system's: the tests that show dates expect
// the format that Platform::FormatShortDate gives.)
#if !defined(_WIN32)
const bool CLocaleForTests = [] {
    // Runs during static initialisation, before any test, so ShortDate and the engine format dates
    // the same way. The third argument replaces any LC_ALL already set.
    setenv("LC_ALL", "C", 1);
    return true;
}();
#endif

std::string Text(BSTR text) {
    return U8(SysStringView(text));
}

// Counts itself into FLiveTransports while it exists, so a test can check that every transport the
// run made was destroyed. Copying is deleted so the count cannot drift.
class TFakeTransport : public THttpTransport {
public:
    explicit TFakeTransport(TFakeNetwork& network) : FNetwork(network) {
        ++FNetwork.FLiveTransports;
    }
    ~TFakeTransport() override { --FNetwork.FLiveTransports; }
    TFakeTransport(const TFakeTransport&) = delete;
    TFakeTransport& operator=(const TFakeTransport&) = delete;

    // The address is recorded before the optional throw, so failed attempts still appear in
    // FAddresses. Each call returns a copy of the same prepared response.
    THttpResponse Get(std::u16string_view address) override {
        FNetwork.FAddresses.push_back(U8(address));
        if (FNetwork.FThrows)
            throw EInOutError(u"transfer broke");
        return FNetwork.FResponse;
    }

private:
    TFakeNetwork& FNetwork;
};

} // namespace

// DOWNLOAD starts empty; the test fixture points it at its temporary folder.
TRecordingHost::TRecordingHost(TEvents& events) : FEvents(events) {
    FKernel.FValues = {{u"PLUGIN.NAME", u"Corvane.ext"},
                       {u"DOWNLOAD", u""},
                       {u"LOG.TABLE", u"Main"},
                       {u"APPPATH", u"C:\\Host"}};
    ON_CALL(FKernel, WriteLog).WillByDefault([this](BSTR line) {
        FEvents.push_back("WriteLog " + Text(line));
        return S_OK;
    });
    ON_CALL(FKernel, ShowMessage).WillByDefault([this](BSTR text, BSTR caption) {
        FEvents.push_back("ShowMessage " + Text(text) + " | " + Text(caption));
        return S_OK;
    });
    ON_CALL(FKernel, ExecuteCommand).WillByDefault([this](BSTR command, BSTR parameter) {
        FEvents.push_back("ExecuteCommand " + Text(command) + " " + Text(parameter));
        return S_OK;
    });

    // Always hands out handle 42, which is why tests look for "FreeQuery 42".
    ON_CALL(FServer, CreateQuery).WillByDefault([this](LONG* handle) {
        FEvents.push_back("CreateQuery");
        *handle = QueryHandle;
        return S_OK;
    });
    ON_CALL(FServer, FreeQuery).WillByDefault([this](LONG handle) {
        FEvents.push_back("FreeQuery " + std::to_string(handle));
        return S_OK;
    });
    ON_CALL(FServer, OpenQuery).WillByDefault([this](LONG, BSTR sql) {
        FEvents.push_back("OpenQuery " + Text(sql));
        return S_OK;
    });
    ON_CALL(FServer, CloseQuery).WillByDefault([this](LONG) {
        FEvents.push_back("CloseQuery");
        return S_OK;
    });
    // Writes 1 or 0 according to FMatches for the condition text.
    ON_CALL(FServer, RecordExists).WillByDefault([this](BSTR table, BSTR condition, LONG* exists) {
        FEvents.push_back("RecordExists " + Text(table) + " " + Text(condition));
        *exists = FMatches(Text(condition)) ? 1 : 0;
        return S_OK;
    });
    // A count query whose condition starts with OMCALL= is the record step's lookup without the
    // mode, and FFits answers it. Any other case, such as the clear window's condition starting
    // LOGNAME=, gets FWindowCount. A nullopt gives value 0 with present 0.
    ON_CALL(FServer, GetIntegerField).WillByDefault([this](LONG, BSTR, LONG* value, LONG* present) {
        // The clear step counts its window; the record step the QSOs of a match condition.
        const std::string condition = LastQueryCondition(CountPrefix).value_or("");
        const std::optional<LONG> count =
            condition.starts_with("OMCALL=") ? FFits(condition) : FWindowCount;
        *value = count.value_or(0);
        *present = count.has_value() ? 1 : 0;
        return S_OK;
    });
    // If the last opened query was not a LOTWSENT query, FMarked receives an empty condition.
    ON_CALL(FServer, GetBooleanField).WillByDefault([this](LONG, BSTR, LONG* value, LONG* present) {
        const std::string condition = LastQueryCondition(MarkPrefix).value_or("");
        const std::optional<bool> marked = FMarked(condition);
        *value = marked.value_or(false) ? 1 : 0;
        *present = marked.has_value() ? 1 : 0;
        return S_OK;
    });
    ON_CALL(FServer, ExecuteSQL).WillByDefault([this](BSTR statement, LONG* executed) {
        FEvents.push_back("ExecuteSQL " + Text(statement));
        *executed = FExecutes(Text(statement)) ? 1 : 0;
        return S_OK;
    });
}

// Stops at the most recent OpenQuery of any kind. If that one lacks the prefix, the result is
// nullopt and older queries are not searched.
std::optional<std::string> TRecordingHost::LastQueryCondition(std::string_view prefix) const {
    for (auto it = FEvents.rbegin(); it != FEvents.rend(); ++it)
        if (it->starts_with("OpenQuery "))
            return it->starts_with(prefix) ? std::optional(it->substr(prefix.size()))
                                           : std::nullopt;
    return std::nullopt;
}

// The text is month/day/year with a four-digit year, so (2018, 1, 2) gives "01/02/2018". The date
// itself is not checked for validity.
TDateFieldValue DateField(int year, unsigned month, unsigned day) {
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                           std::chrono::day{day}};
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d", month, day, year);
    return {U16(text), date};
}

// Empty text paired with a value-initialised date.
TDateFieldValue EmptyDateField() {
    return {u"", {}};
}

// The memo indents 3 spaces per level, with none at level 0 or below. Level 1 "Clear ..." becomes
// "   Clear ...\r\n". The event line carries no indent and marks an open line with " /".
void TFakeView::MsgProgress(int level, std::u16string_view text, bool newLine) {
    const std::string indent(static_cast<std::size_t>(level > 0 ? 3 * level : 0), ' ');
    FMemo += indent + U8(text) + (newLine ? "\r\n" : "");
    FEvents.push_back("Msg " + std::to_string(level) + " " + U8(text) + (newLine ? "" : " /"));
}

void TFakeView::ShowProgress(double fraction) {
    std::ostringstream text;
    text << "Progress " << fraction;
    FEvents.push_back(text.str());
}

void TFakeView::SetStatusText(std::u16string_view text) {
    FStatusText = U8(text);
    FEvents.push_back("Status " + FStatusText);
}

THttpResponse Received(std::string body, long status) {
    THttpResponse response;
    response.Received = true;
    response.Body = std::move(body);
    response.Status = status;
    return response;
}

// Only Failure is set here, unlike Received, which sets Received to true.
THttpResponse NotReceived(std::u16string failure) {
    THttpResponse response;
    response.Failure = std::move(failure);
    return response;
}

// The returned factory captures this, so the network must outlive the run and its transports. Each
// call records the application folder it was given.
THttpTransportFactory TFakeNetwork::Factory() {
    return [this](std::u16string_view applicationFolder) -> std::unique_ptr<THttpTransport> {
        FApplicationFolders.push_back(U8(applicationFolder));
        return std::make_unique<TFakeTransport>(*this);
    };
}

// The length is the byte count of the value: Field("BAND", "40M") gives "<BAND:3>40M".
std::string Field(std::string_view name, std::string_view value) {
    return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + std::string(value);
}

// No line end is added here; Report puts each record on its own CR LF line.
std::string Record(std::string_view call, std::string_view band, std::string_view mode,
                   std::string_view date, std::string_view time, std::string_view extra) {
    return Field("CALL", call) + Field("BAND", band) + Field("MODE", mode) +
           Field("QSO_DATE", date) + Field("TIME_ON", time) + std::string(extra) + "<eor>";
}

// Two free-text lines come first; with two records the report is six lines, each ended by CR LF.
std::string Report(std::string_view headerFields, const std::vector<std::string>& records) {
    std::string text = "ARRL Logbook of the World Status Report\r\nGenerated at 2018-07-05\r\n" +
                       std::string(headerFields) + "\r\n<eoh>\r\n";
    for (const std::string& record : records)
        text += record + "\r\n";
    return text;
}
