// NumberText: the 32-bit values the test bench takes on the command line (statuses, the core
// version).
//
// ParseBits32 reads a number written in decimal (with an optional sign) or in hexadecimal after
// 0x, as std::stoll reads it with base 0, that fits 32 bits signed or unsigned, and gives its
// 32 bits as a signed value (0xFFFFFFFF and -1 are the same). The whole text must be the number;
// otherwise nullopt. Pure; thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace RefHost {

inline std::optional<std::int32_t> ParseBits32(const std::string& text) {
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used, 0);
        if (used == text.size() && value >= INT32_MIN && value <= UINT32_MAX)
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    } catch (const std::logic_error&) {
        // std::invalid_argument or std::out_of_range: no number of 32 bits.
    }
    return std::nullopt;
}

} // namespace RefHost
