/*
 * Turns the bytes of one ADIF value into UTF-16 text, and counts characters in raw bytes the same
 * way. Utf8SequenceLength is the one test of what a valid UTF-8 sequence is. IsValidUtf8 uses it
 * to choose, for the whole value, between UTF-8 decoding and a byte-by-byte Windows-1252 mapping.
 * AfterCharacters uses it to step over characters, so a value's length in characters is measured
 * with the same rule.
 */
#include "Host/AdifFiles/AdifText.h"

#include "Platform/Locale.h"

#include <algorithm>

namespace RefHost {

namespace {

// Windows-1252 at 0x80-0x9F; the five bytes it leaves undefined keep their C1 control
// characters, as Windows itself reads them.
constexpr char16_t Windows1252High[32] = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

// Past the end of the text it answers false, so a sequence cut off by the end of the value is not
// valid.
bool IsContinuation(std::string_view text, std::size_t at, unsigned char low = 0x80,
                    unsigned char high = 0xBF) {
    if (at >= text.size())
        return false;
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte >= low && byte <= high;
}

// The length of the valid UTF-8 sequence at `at`, or 0 when none begins there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    // The caller must pass `at` < text.size(); the second and later bytes are checked against the
    // size.
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    // The second byte's range rules out overlong forms, surrogates and code points past
    // U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    std::size_t length = 0;
    // Leads 0x80-0xC1 and 0xF5-0xFF start no sequence: 0x80-0xBF are continuation bytes, and 0xC0
    // and 0xC1 could only give overlong two-byte forms. Examples: E0 80 80 fails on low 0xA0, ED
    // A0 80 (a surrogate) fails on high 0x9F, and F4 90 80 80 (past U+10FFFF) fails on high 0x8F.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (!IsContinuation(text, at + 1, low, high))
        return 0;
    // Every byte after the second only needs the plain 0x80-0xBF range.
    for (std::size_t next = at + 2; next < at + length; ++next)
        if (!IsContinuation(text, next))
            return 0;
    return length;
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

} // namespace

std::u16string DecodeAdifValue(std::string_view bytes) {
    if (IsValidUtf8(bytes))
        return Platform::Utf8ToUtf16(bytes);
    // Each byte becomes exactly one UTF-16 unit, so the output is as long as the input.
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Outside 0x80-0x9F, Windows-1252 matches Latin-1, so the byte value is the code point.
        // For example, E9 gives é and 80 gives € from the table.
        text[i] = byte >= 0x80 && byte <= 0x9F ? Windows1252High[byte - 0x80] : byte;
    }
    return text;
}

std::size_t AfterCharacters(std::string_view text, std::size_t start, std::size_t characters) {
    std::size_t at = start;
    for (; characters > 0 && at < text.size(); --characters)
        at += std::max<std::size_t>(Utf8SequenceLength(text, at), 1);
    return std::min(at, text.size());
}

} // namespace RefHost
