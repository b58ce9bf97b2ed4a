// AdifText: the bytes of one ADIF field value as the program that wrote them meant them.
//
// Logging programs write a value's bytes in UTF-8 or in Windows-1252 (the Windows code page of
// western Europe, ISO 8859-1 with more printable characters in 0x80-0x9F), and a file merged
// from exports of several programs, or edited in another, mixes the two from one field to the
// next. So each value is read on its own: as UTF-8 where its bytes are valid UTF-8, else as
// Windows-1252. A character of a value is a valid UTF-8 sequence or, where none begins, one
// byte; that is how a program that counts a value's length in characters counted it. Pure
// functions; thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace RefHost {

// The text of a value's bytes.
std::u16string DecodeAdifValue(std::string_view bytes);

// Where `characters` characters of `text`, counted from `start`, end (at most its size).
std::size_t AfterCharacters(std::string_view text, std::size_t start, std::size_t characters);

} // namespace RefHost
