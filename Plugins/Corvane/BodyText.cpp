#include "Plugins/Corvane/BodyText.h"

#include "Base/TextLanes.h"
#include "Platform/Locale.h"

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

} // namespace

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
