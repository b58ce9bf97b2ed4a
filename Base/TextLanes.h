// TextLanes: eight UTF-16 characters, or sixteen bytes, side by side, for scanning text a block at
// a time. One lane a character; comparing two blocks gives all-ones or all-zeros lanes. The
// compiler's vector extension (GCC and Clang, every target we build) turns a comparison into a few
// instructions, with SIMD where the processor has it. Pure functions; thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

using TLanes = std::uint16_t __attribute__((vector_size(16)));
using TLaneMask = std::int16_t __attribute__((vector_size(16)));
constexpr std::size_t LaneCount = sizeof(TLanes) / sizeof(char16_t);

inline TLanes EveryLane(char16_t c) {
    TLanes lanes{};
    for (std::size_t i = 0; i < LaneCount; ++i)
        lanes[i] = c;
    return lanes;
}

inline TLanes LoadLanes(std::u16string_view text, std::size_t at) {
    TLanes lanes;
    std::memcpy(&lanes, text.data() + at, sizeof lanes);
    return lanes;
}

using TByteLanes = std::uint8_t __attribute__((vector_size(16)));
using TByteLaneMask = std::int8_t __attribute__((vector_size(16)));
constexpr std::size_t ByteLaneCount = sizeof(TByteLanes);

inline TByteLanes EveryByteLane(char c) {
    TByteLanes lanes{};
    for (std::size_t i = 0; i < ByteLaneCount; ++i)
        lanes[i] = static_cast<std::uint8_t>(c);
    return lanes;
}

inline TByteLanes LoadByteLanes(std::string_view text, std::size_t at) {
    TByteLanes lanes;
    std::memcpy(&lanes, text.data() + at, sizeof lanes);
    return lanes;
}

// Where the block of `laneCount` positions that begins at `block` (of `count` positions, at
// least `laneCount`) is loaded: the last block is moved back so that it ends at the last
// position, and looks again at positions the block before it has seen.
inline std::size_t BlockLoadStart(std::size_t block, std::size_t count,
                                  std::size_t laneCount = LaneCount) {
    return block < count - laneCount ? block : count - laneCount;
}

// Whether any lane of `mask` (TLaneMask or TByteLaneMask) is set.
template <class TMask> bool AnyLaneSet(TMask mask) {
    static_assert(sizeof(TMask) == 16);
    std::array<std::uint64_t, 2> halves{};
    std::memcpy(halves.data(), &mask, sizeof mask);
    return (halves[0] | halves[1]) != 0;
}

// One bit for each set lane of `mask`, lane i giving bit i.
inline unsigned LaneBits(TLaneMask mask) {
    constexpr TLanes LaneWeights = {1, 2, 4, 8, 16, 32, 64, 128};
    const TLanes weighted = __builtin_convertvector(mask, TLanes) & LaneWeights;
    std::array<std::uint64_t, 2> halves{};
    std::memcpy(halves.data(), &weighted, sizeof weighted);
    // Every lane has a weight of its own, so OR-ing the eight lanes together gathers them.
    std::uint64_t gathered = halves[0] | halves[1];
    gathered |= gathered >> 32;
    gathered |= gathered >> 16;
    return static_cast<unsigned>(gathered & 0xFF);
}
