// BodyText: a response body's bytes as text lines.
//
// A body is UTF-16 (LE or BE) after such a byte-order mark, UTF-8 after a UTF-8 mark, else in
// the ANSI code page; invalid bytes become U+FFFD. Lines end at CR LF, LF or a lone CR; a break
// at the very end adds no empty line. Every body but a UTF-16 one decodes line by line straight
// from its bytes (TByteTextLines), without the whole text ever being held. The report reader
// reads its lines from here, and the run asks here whether a body holds a text. Pure
// functions; a TByteTextLines is used by one thread at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Hands each line of `body` to `takeLine`, in order, without holding the lines; the view lasts
// until `takeLine` returns.
void ForEachBodyLine(std::string_view body,
                     const std::function<void(std::u16string_view line)>& takeLine);

// The bytes of a body that decodes line by line, which is every body but a UTF-16 one (its line
// breaks are known only after decoding): UTF-8 after a byte-order mark, which Bytes leaves out,
// else the ANSI code page.
struct TByteText {
    std::string_view Bytes;
    bool Utf8 = false;
};

// The bytes of `body` to decode line by line; nullopt for a UTF-16 body.
std::optional<TByteText> ByteText(std::string_view body);

// The lines of a byte text, decoded one at a time exactly as ForEachBodyLine gives them: CR and
// LF are single bytes that never belong to another character, so a line's bytes decode alone to
// what they give inside the whole text.
class TByteTextLines {
public:
    explicit TByteTextLines(TByteText text) : FText(text) {}

    bool AtEnd() const { return FPosition >= FText.Bytes.size(); }
    // Appends the next line to `text`; not at the end.
    void AppendNext(std::u16string& text);
    // Replaces `line` with the next line and returns true; false when no line is left.
    bool Next(std::u16string& line) {
        if (AtEnd())
            return false;
        line.clear();
        AppendNext(line);
        return true;
    }

private:
    TByteText FText;
    std::size_t FPosition = 0;
};

// Whether a line of `body` holds `text` (ASCII without line breaks), exactly as written.
// Decodes only a UTF-16 body.
bool BodyTextHolds(std::string_view body, std::string_view text);
