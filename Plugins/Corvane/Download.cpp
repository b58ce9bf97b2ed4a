#include "Plugins/Corvane/Download.h"

#include "Base/TextLanes.h"
#include "Platform/Locale.h"
#include "Plugins/Corvane/HostCalls.h"
#include "Plugins/Corvane/uCommFunc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Whether `text` holds `pattern` (not empty). Sixteen start positions are screened at once by
// the pattern's first and last byte; a report is tens of megabytes, with a "<" every few bytes.
bool HoldsBytes(std::string_view text, std::string_view pattern) {
    if (text.size() < pattern.size() + ByteLaneCount)
        return text.find(pattern) != std::string_view::npos;
    const std::size_t startCount = text.size() - pattern.size() + 1;
    const std::size_t lastOffset = pattern.size() - 1;
    const TByteLanes firsts = EveryByteLane(pattern.front());
    const TByteLanes lasts = EveryByteLane(pattern.back());
    for (std::size_t block = 0; block < startCount; block += ByteLaneCount) {
        const std::size_t at = BlockLoadStart(block, startCount, ByteLaneCount);
        const TByteLaneMask candidates =
            (LoadByteLanes(text, at) == firsts) & (LoadByteLanes(text, at + lastOffset) == lasts);
        if (AnyLaneSet(candidates) &&
            text.substr(at, ByteLaneCount + lastOffset).find(pattern) != std::string_view::npos)
            return true;
    }
    return false;
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEMark = "\xFF\xFE";
constexpr std::string_view Utf16BEMark = "\xFE\xFF";

// Where the line that begins at `start` ends (its CR or LF, or the end of `bytes`); clears
// `ascii` when a byte before that is not ASCII. Eight bytes are looked at a time until the
// line break is among them.
std::size_t LineEnd(std::string_view bytes, std::size_t start, bool& ascii) {
    constexpr std::uint64_t Ones = 0x0101010101010101;
    constexpr std::uint64_t HighBits = 0x8080808080808080;
    // Whether one of the eight bytes of `word` is zero.
    auto anyZeroByte = [](std::uint64_t word) {
        return ((word - Ones) & ~word & HighBits) != 0;
    };
    std::uint64_t seen = 0;
    std::size_t end = start;
    for (; end + sizeof seen <= bytes.size(); end += sizeof seen) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + end, sizeof word);
        if (anyZeroByte(word ^ ('\r' * Ones)) || anyZeroByte(word ^ ('\n' * Ones)))
            break;
        seen |= word;
    }
    for (; end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n'; ++end)
        seen |= static_cast<unsigned char>(bytes[end]);
    ascii = (seen & HighBits) == 0;
    return end;
}

// How many bytes the line break at `lineEnd` takes: 2 for CR LF, 1 for a lone CR or LF, 0 at
// the end of `bytes`.
std::size_t BreakLength(std::string_view bytes, std::size_t lineEnd) {
    if (lineEnd >= bytes.size())
        return 0;
    return bytes.substr(lineEnd, 2) == "\r\n" ? 2 : 1;
}

bool IsUtf16(std::string_view body) {
    return body.starts_with(Utf16LEMark) || body.starts_with(Utf16BEMark);
}

void ClearStatus(TVerificationView& view) {
    view.SetStatusText(u"");
    view.ProcessMessages();
}

} // namespace

std::u16string PercentEncode(std::u16string_view value) {
    static constexpr char16_t HexDigits[] = u"0123456789ABCDEF";
    std::u16string encoded;
    for (const char octet : Platform::Utf16ToUtf8(value)) {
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

TStringList DecodeBody(std::string_view body) {
    TStringList lines;
    ForEachBodyLine(body, [&lines](std::u16string_view line) { lines.emplace_back(line); });
    return lines;
}

void ForEachBodyLine(std::string_view body,
                     const std::function<void(std::u16string_view line)>& takeLine) {
    const std::optional<TByteText> text = ByteText(body);
    if (!text) {
        for (const std::u16string& line : Platform::SplitLines(Platform::DecodeText(body)))
            takeLine(line);
        return;
    }
    TByteTextLines lines(*text);
    std::u16string line;
    while (lines.Next(line))
        takeLine(line);
}

std::optional<TByteText> ByteText(std::string_view body) {
    if (IsUtf16(body))
        return std::nullopt;
    const bool utf8 = body.starts_with(Utf8Mark);
    if (utf8)
        body.remove_prefix(Utf8Mark.size());
    return TByteText{body, utf8};
}

std::size_t NextLineStart(std::string_view bytes, std::size_t at) {
    bool ascii = true;
    const std::size_t lineEnd = LineEnd(bytes, std::min(at, bytes.size()), ascii);
    return lineEnd + BreakLength(bytes, lineEnd);
}

void TByteTextLines::AppendNext(std::u16string& text) {
    const std::string_view bytes = FText.Bytes;
    bool ascii = true;
    const std::size_t end = LineEnd(bytes, FPosition, ascii);
    const std::string_view lineBytes = bytes.substr(FPosition, end - FPosition);
    if (ascii) {
        // An ASCII byte stands for itself in UTF-8 and in the ANSI code pages.
        const std::size_t lineStart = text.size();
        text.resize(lineStart + lineBytes.size());
        std::transform(lineBytes.begin(), lineBytes.end(), text.data() + lineStart,
                       [](char octet) { return static_cast<char16_t>(octet); });
    } else {
        text +=
            FText.Utf8 ? Platform::Utf8ToUtf16(lineBytes) : Platform::FromAnsiCodePage(lineBytes);
    }
    FPosition = end + BreakLength(bytes, end);
}

bool BodyTextHolds(std::string_view body, std::string_view text) {
    // In UTF-8 and in the ANSI code pages an ASCII character is the same single byte wherever
    // it stands: the bytes hold the text exactly when a decoded line does.
    if (!IsUtf16(body))
        return HoldsBytes(body, text);
    const std::u16string wide(text.begin(), text.end());
    bool found = false;
    ForEachBodyLine(body, [&](std::u16string_view line) {
        found = found || line.find(wide) != std::u16string_view::npos;
    });
    return found;
}

bool SendsPasswordInClear(std::u16string_view resource) {
    return UpperCaseAscii(Trim(resource)).starts_with(u"HTTP://");
}

void CheckResponseStatus(THttpResponse& response) {
    const bool success = response.Status == 0 || (response.Status >= 200 && response.Status < 300);
    if (!response.Received || success || BodyTextHolds(response.Body, "<HTML>"))
        return;
    response.Received = false;
    response.Body.clear();
    response.Failure = u"the server answered with HTTP status " +
                       IntToStr(static_cast<std::int64_t>(response.Status));
}

THttpResponse FetchInbox(TVerificationView& view, const THttpTransportFactory& createTransport,
                         std::u16string_view address) {
    const std::u16string applicationFolder = GetHostValue(view.HostKernel(), u"APPPATH");
    std::unique_ptr<THttpTransport> transport = createTransport(applicationFolder);
    try {
        view.SetStatusText(u"Trying to load data...");
        view.ProcessMessages();
        THttpResponse response = transport->Get(address);
        transport.reset();
        ClearStatus(view);
        CheckResponseStatus(response);
        return response;
    } catch (...) {
        transport.reset();
        ClearStatus(view);
        throw;
    }
}

bool DownloadInbox(TVerificationView& view, const THttpTransportFactory& createTransport,
                   std::u16string_view address, TStringList& lines) {
    const THttpResponse response = FetchInbox(view, createTransport, address);
    if (!response.Received)
        return false;
    lines = DecodeBody(response.Body);
    return true;
}
