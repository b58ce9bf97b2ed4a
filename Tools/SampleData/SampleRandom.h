// SampleRandom: the seeded choices behind the sample data: bands, modes, call signs, grid
// locators and IOTA references as a radio amateur's log holds them. The same seed always gives
// the same sequence. Not thread-safe (one generator per thread).
//
// Two mixes of modes: the uniform one, five modes in equal shares that every log and report
// writes alike; and the mix logging programs write, where one QSO in seven is logged under a
// mode that LoTW reports otherwise (FT4 as a mode and as MFSK with SUBMODE FT4, USB and LSB, SSB
// with a SUBMODE, JS8, BPSK31).
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace SampleData {

struct TBand {
    std::string_view Name;
    std::string_view Frequency; // in MHz, as FREQ is written
};

// A mode as a log writes it, and how often it is drawn.
struct TLogMode {
    std::string_view Mode;
    std::string_view Submode;
    unsigned Weight;
};

enum class TModeMix { Uniform, AsLogged };

inline constexpr std::array<TBand, 6> Bands = {{{"160M", "1.84000"},
                                                {"80M", "3.57300"},
                                                {"40M", "7.07400"},
                                                {"20M", "14.07400"},
                                                {"15M", "21.07400"},
                                                {"10M", "28.07400"}}};

inline constexpr std::array<TLogMode, 5> UniformModes = {
    {{"FT8", "", 1}, {"CW", "", 1}, {"SSB", "", 1}, {"RTTY", "", 1}, {"FT4", "", 1}}};

// Shares in percent.
inline constexpr std::array<TLogMode, 14> LoggedModeMix = {{{"FT8", "", 52},
                                                            {"CW", "", 12},
                                                            {"SSB", "", 6},
                                                            {"SSB", "USB", 6},
                                                            {"RTTY", "", 3},
                                                            {"FT4", "", 4},
                                                            {"MFSK", "FT4", 3},
                                                            {"USB", "", 5},
                                                            {"LSB", "", 3},
                                                            {"JS8", "", 1},
                                                            {"FM", "", 2},
                                                            {"BPSK31", "", 1},
                                                            {"AM", "", 1},
                                                            {"SSTV", "", 1}}};

struct TUsState {
    std::string_view Abbreviation;
    std::string_view Name;
};

inline constexpr std::array<TUsState, 6> UsStates = {{{"VT", "Vermont"},
                                                      {"NH", "New Hampshire"},
                                                      {"ME", "Maine"},
                                                      {"MA", "Massachusetts"},
                                                      {"CT", "Connecticut"},
                                                      {"RI", "Rhode Island"}}};

inline constexpr std::array<std::string_view, 4> IotaReferences = {"EU-005", "NA-046", "OC-001",
                                                                   "AS-007"};

class TSampleRandom {
public:
    explicit TSampleRandom(std::uint32_t seed) : FRandom(seed) {}

    // A number from 0 to count - 1.
    unsigned Pick(std::size_t count) {
        return static_cast<unsigned>(FRandom() % static_cast<std::uint32_t>(count));
    }
    // True in `percent` of the draws.
    bool Chance(unsigned percent) { return Pick(100) < percent; }

    const TBand& Band() { return Bands[Pick(Bands.size())]; }
    const TLogMode& Mode(TModeMix mix) {
        if (mix == TModeMix::Uniform)
            return UniformModes[Pick(UniformModes.size())];
        unsigned draw = Pick(100);
        for (const TLogMode& mode : LoggedModeMix) {
            if (draw < mode.Weight)
                return mode;
            draw -= mode.Weight;
        }
        return LoggedModeMix.front();
    }
    std::string_view Iota() { return IotaReferences[Pick(IotaReferences.size())]; }
    // A state for a call sign of the United States (K, N or W first), else empty.
    std::string_view State(std::string_view call) {
        const bool american = !call.empty() && (call[0] == 'K' || call[0] == 'N' || call[0] == 'W');
        return american ? UsStates[Pick(UsStates.size())].Abbreviation : std::string_view();
    }

    // A call sign of 4 to 6 characters: one or two prefix letters, a digit, a suffix.
    std::string CallSign() {
        std::string call(1, Letter());
        if (Pick(2) == 0)
            call += Letter();
        call += Digit();
        const unsigned suffixLength = 1 + Pick(3);
        for (unsigned i = 0; i < suffixLength; ++i)
            call += Letter();
        return call;
    }

    // A four- or six-character grid locator.
    std::string Locator() {
        std::string locator = {static_cast<char>('A' + Pick(18)), static_cast<char>('A' + Pick(18)),
                               Digit(), Digit()};
        if (Pick(2) == 0) {
            locator += static_cast<char>('a' + Pick(24));
            locator += static_cast<char>('a' + Pick(24));
        }
        return locator;
    }

private:
    char Letter() { return static_cast<char>('A' + Pick(26)); }
    char Digit() { return static_cast<char>('0' + Pick(10)); }

    std::mt19937 FRandom;
};

// Two digits of `value`, zero-padded.
inline std::string TwoDigits(unsigned value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

} // namespace SampleData
