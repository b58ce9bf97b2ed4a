// AdifEnumerations: the values ADIF allows for a QSO's band and mode, and the band plan.
//
// A band is one of ADIF's Band enumeration ("20M", "70CM"), each a range of frequencies; a mode
// is one of the Mode enumeration ("SSB", "MFSK") or of its Submode enumeration ("USB", "FT4"),
// which logging programs write as the mode, or one of the few names they write for a submode
// that ADIF lists under another ("BPSK31" for PSK31). Names are given in upper case, as the
// import stores them. Read-only data; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace RefHost {

// The amateur band ("20M") that holds `megahertz`, by the ADIF band plan; nothing outside
// every band.
std::optional<std::u16string> BandOfFrequency(double megahertz);

bool IsAdifBand(std::u16string_view band);
bool IsAdifMode(std::u16string_view mode);

} // namespace RefHost
