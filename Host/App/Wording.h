// Wording: counts as sentences say them. Pure; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace RefHost {

// `noun` for `count` things: "QSO" for one, "QSOs" for any other count.
inline std::string Noun(long long count, std::string_view noun) {
    return std::string(noun) + (count == 1 ? "" : "s");
}

// "1 QSO", "2 QSOs", "0 QSOs".
inline std::string Counted(long long count, std::string_view noun) {
    return std::to_string(count) + " " + Noun(count, noun);
}

} // namespace RefHost
