/*
 * RequestAddress builds the query from PercentEncode's output. SendsPasswordInClear looks only at
 * the scheme. DownloadInbox runs one GET and passes the result through CheckResponseStatus, which
 * reaches IsWebPage, and so decodes a body, only for a received status outside 2xx.
 */
#include "Plugins/Corvane/Download.h"

#include "Platform/Locale.h"
#include "Plugins/Corvane/BodyText.h"
#include "Plugins/Corvane/uCommFunc.h"

#include <cstdint>

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void ClearStatus(TStatusPane& status) {
    status.SetStatusText(u"");
    status.ProcessMessages();
}

} // namespace

std::u16string PercentEncode(std::u16string_view value) {
    // Each UTF-8 byte becomes two upper-case hex digits: 'é' (U+00E9) is the bytes C3 A9 and gives
    // "%C3%A9", and a space gives "%20".
    static constexpr char16_t HexDigits[] = u"0123456789ABCDEF";
    std::u16string encoded;
    for (const char octet : Platform::Utf16ToUtf8(value)) {
        // Unsigned, so a byte of 0x80 or above shifts and masks to indexes 0..15 instead of going
        // negative.
        const auto c = static_cast<unsigned char>(octet);
        if (IsUnreserved(c)) {
            encoded += static_cast<char16_t>(c);
        } else {
            encoded += u'%';
            encoded += HexDigits[c >> 4];
            encoded += HexDigits[c & 0x0F];
        }
    }
    return encoded;
}

std::u16string RequestAddress(std::u16string_view resource, std::u16string_view login,
                              std::u16string_view password, std::u16string_view operatorCall,
                              const TDateFieldValue& from, const TDateFieldValue& until) {
    std::u16string address(resource);
    address += u"?login=" + PercentEncode(login);
    address += u"&password=" + PercentEncode(password);
    address += u"&qso_query=1&qso_qsl=no&qso_qsldetail=yes";
    address += u"&qso_owncall=" + PercentEncode(operatorCall);
    if (!IsBlank(from.Text))
        address += u"&qso_startdate=" + FormatIsoDate(from.Date);
    if (!IsBlank(until.Text))
        address += u"&qso_enddate=" + FormatIsoDate(until.Date);
    return address;
}

bool SendsPasswordInClear(std::u16string_view resource) {
    return UpperCaseAscii(Trim(resource)).starts_with(u"HTTP://");
}

bool IsWebPage(std::string_view body) {
    return BodyTextHolds(body, "<HTML>");
}

void CheckResponseStatus(THttpResponse& response) {
    // A status of 0 counts as success too. A 302 whose body has no "<HTML>" line becomes the
    // failure "the server answered with HTTP status 302", while a 403 web page passes unchanged.
    const bool success = response.Status == 0 || (response.Status >= 200 && response.Status < 300);
    if (!response.Received || success || IsWebPage(response.Body))
        return;
    // The body is emptied as well, so no reader takes an error text for a report.
    response.Received = false;
    response.Body.clear();
    response.Failure = u"the server answered with HTTP status " +
                       IntToStr(static_cast<std::int64_t>(response.Status));
}

THttpResponse DownloadInbox(TStatusPane& status, const THttpTransportFactory& createTransport,
                            std::u16string_view applicationFolder, std::u16string_view address) {
    std::unique_ptr<THttpTransport> transport = createTransport(applicationFolder);
    try {
        status.SetStatusText(u"Trying to load data...");
        status.ProcessMessages();
        THttpResponse response = transport->Get(address);
        // The transport is dropped before the pane is cleared on both paths; on the error path the
        // exception then passes on unchanged.
        transport.reset();
        ClearStatus(status);
        CheckResponseStatus(response);
        return response;
    } catch (...) {
        transport.reset();
        ClearStatus(status);
        throw;
    }
}
