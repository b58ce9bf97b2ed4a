/*
 * Maps a frequency in MHz to its amateur band name, and says whether a band or mode name belongs
 * to ADIF's enumerations. Two constant tables in an unnamed namespace hold the data: a band plan
 * of frequency ranges, and one flat list of mode and submode names. Each lookup scans its table
 * linearly and compares exactly, with case, so callers pass names in upper case, as the import
 * does. The tables are never written, so calls may run on any thread.
 */
#include "Host/AdifFiles/AdifEnumerations.h"

#include <algorithm>

namespace RefHost {

namespace {

// The ADIF band plan, in MHz.
struct TBandEdge {
    // Both edges are inclusive in BandOfFrequency, so a value equal to Low or High belongs to the
    // band.
    double Low;
    double High;
    // Upper-case name that IsAdifBand compares byte for byte, so "20m" is no band.
    const char16_t* Name;
};
// Ordered by rising frequency. The search stops at the first match, so 54.0 lies only in 6M, whose
// High it equals, while 5M begins just above it.
constexpr TBandEdge BandPlan[] = {
    {0.1357, 0.1378, u"2190M"},   {0.472, 0.479, u"630M"},      {0.501, 0.504, u"560M"},
    {1.8, 2.0, u"160M"},          {3.5, 4.0, u"80M"},           {5.06, 5.45, u"60M"},
    {7.0, 7.3, u"40M"},           {10.1, 10.15, u"30M"},        {14.0, 14.35, u"20M"},
    {18.068, 18.168, u"17M"},     {21.0, 21.45, u"15M"},        {24.89, 24.99, u"12M"},
    {28.0, 29.7, u"10M"},         {40.0, 45.0, u"8M"},          {50.0, 54.0, u"6M"},
    {54.000001, 69.9, u"5M"},     {70.0, 71.0, u"4M"},          {144.0, 148.0, u"2M"},
    {222.0, 225.0, u"1.25M"},     {420.0, 450.0, u"70CM"},      {902.0, 928.0, u"33CM"},
    {1240.0, 1300.0, u"23CM"},    {2300.0, 2450.0, u"13CM"},    {3300.0, 3500.0, u"9CM"},
    {5650.0, 5925.0, u"6CM"},     {10000.0, 10500.0, u"3CM"},   {24000.0, 24250.0, u"1.25CM"},
    {47000.0, 47200.0, u"6MM"},   {75500.0, 81000.0, u"4MM"},   {119980.0, 123000.0, u"2.5MM"},
    {134000.0, 149000.0, u"2MM"}, {241000.0, 250000.0, u"1MM"}, {300000.0, 7500000.0, u"SUBMM"},
};

// ADIF's Mode and Submode enumerations (3.1.6), the import-only names among them, and the few
// names logging programs write in their place.
// clang-format off
constexpr std::u16string_view AdifModeNames[] = {
    // The modes.
    u"AM", u"ARDOP", u"ATV", u"CHIP", u"CLO", u"CONTESTI", u"CW", u"DIGITALVOICE", u"DOMINO",
    u"DYNAMIC", u"FAX", u"FM", u"FSK", u"FSK441", u"FT8", u"HELL", u"ISCAT", u"JT4", u"JT6M",
    u"JT9", u"JT44", u"JT65", u"MFSK", u"MSK144", u"MT63", u"MTONE", u"OLIVIA", u"OPERA", u"PAC",
    u"PAX", u"PKT", u"PSK", u"PSK2K", u"Q15", u"QRA64", u"ROS", u"RTTY", u"RTTYM", u"SSB", u"SSTV",
    u"T10", u"THOR", u"THRB", u"TOR", u"V4", u"VOI", u"WINMOR", u"WSPR",
    // The submodes, under their modes.
    // CHIP
    u"CHIP64", u"CHIP128",
    // CW
    u"PCW",
    // DIGITALVOICE
    u"C4FM", u"DMR", u"DSTAR", u"FREEDV", u"M17",
    // DOMINO
    u"DOM-M", u"DOM4", u"DOM5", u"DOM8", u"DOM11", u"DOM16", u"DOM22", u"DOM44", u"DOM88",
    u"DOMINOEX", u"DOMINOF",
    // DYNAMIC
    u"VARA HF", u"VARA SATELLITE", u"VARA FM 1200", u"VARA FM 9600",
    // FSK
    u"SCAMP_FAST", u"SCAMP_SLOW", u"SCAMP_VSLOW",
    // HELL
    u"FMHELL", u"FSKH105", u"FSKH245", u"FSKHELL", u"HELL80", u"HELLX5", u"HELLX9", u"HFSK",
    u"PSKHELL", u"SLOWHELL",
    // ISCAT
    u"ISCAT-A", u"ISCAT-B",
    // JT4
    u"JT4A", u"JT4B", u"JT4C", u"JT4D", u"JT4E", u"JT4F", u"JT4G",
    // JT9
    u"JT9-1", u"JT9-2", u"JT9-5", u"JT9-10", u"JT9-30", u"JT9A", u"JT9B", u"JT9C", u"JT9D", u"JT9E",
    u"JT9E FAST", u"JT9F", u"JT9F FAST", u"JT9G", u"JT9G FAST", u"JT9H", u"JT9H FAST",
    // JT65
    u"JT65A", u"JT65B", u"JT65B2", u"JT65C", u"JT65C2",
    // MFSK
    u"FSQCALL", u"FST4", u"FST4W", u"FT4", u"JS8", u"JTMS", u"MFSK4", u"MFSK8", u"MFSK11",
    u"MFSK16", u"MFSK22", u"MFSK31", u"MFSK32", u"MFSK64", u"MFSK64L", u"MFSK128", u"MFSK128L",
    u"Q65",
    // MTONE
    u"SCAMP_OO", u"SCAMP_OO_SLW",
    // OLIVIA
    u"OLIVIA 4/125", u"OLIVIA 4/250", u"OLIVIA 8/250", u"OLIVIA 8/500", u"OLIVIA 16/500",
    u"OLIVIA 16/1000", u"OLIVIA 32/1000",
    // OPERA
    u"OPERA-BEACON", u"OPERA-QSO",
    // PAC
    u"PAC2", u"PAC3", u"PAC4",
    // PAX
    u"PAX2",
    // PSK
    u"8PSK125", u"8PSK125F", u"8PSK125FL", u"8PSK250", u"8PSK250F", u"8PSK250FL", u"8PSK500",
    u"8PSK500F", u"8PSK1000", u"8PSK1000F", u"8PSK1200F", u"FSK31", u"PSK10", u"PSK31", u"PSK63",
    u"PSK63F", u"PSK63RC10", u"PSK63RC20", u"PSK63RC32", u"PSK63RC4", u"PSK63RC5", u"PSK125",
    u"PSK125C12", u"PSK125R", u"PSK125RC10", u"PSK125RC12", u"PSK125RC16", u"PSK125RC4",
    u"PSK125RC5", u"PSK250", u"PSK250C6", u"PSK250R", u"PSK250RC2", u"PSK250RC3", u"PSK250RC5",
    u"PSK250RC6", u"PSK250RC7", u"PSK500", u"PSK500C2", u"PSK500C4", u"PSK500R", u"PSK500RC2",
    u"PSK500RC3", u"PSK500RC4", u"PSK800C2", u"PSK800RC2", u"PSK1000", u"PSK1000C2", u"PSK1000R",
    u"PSK1000RC2", u"PSKAM10", u"PSKAM31", u"PSKAM50", u"PSKFEC31", u"QPSK31", u"QPSK63",
    u"QPSK125", u"QPSK250", u"QPSK500", u"SIM31",
    // QRA64
    u"QRA64A", u"QRA64B", u"QRA64C", u"QRA64D", u"QRA64E",
    // ROS
    u"ROS-EME", u"ROS-HF", u"ROS-MF",
    // RTTY
    u"ASCI",
    // SSB
    u"LSB", u"USB",
    // THOR
    u"THOR-M", u"THOR4", u"THOR5", u"THOR8", u"THOR11", u"THOR16", u"THOR22", u"THOR25X4",
    u"THOR50X1", u"THOR50X2", u"THOR100",
    // THRB
    u"THRBX", u"THRBX1", u"THRBX2", u"THRBX4", u"THROB1", u"THROB2", u"THROB4",
    // TOR
    u"AMTORFEC", u"GTOR", u"NAVTEX", u"SITORB",
    // Outside the enumerations: names logging programs write for a submode of PSK or MFSK. A
    // log full of them is no log to warn of.
    u"BPSK31", u"BPSK63", u"BPSK125", u"FT2",
};
// clang-format on

} // namespace

// Returns a copy of the name of the first band whose closed range holds the value. 14.074 gives
// "20M", and so does 14.35 because High is included. 14.4 falls between 20M and 17M and gives
// nullopt, as do negative values and NaN, for which every comparison is false.
std::optional<std::u16string> BandOfFrequency(double megahertz) {
    for (const auto& band : BandPlan)
        if (megahertz >= band.Low && megahertz <= band.High)
            return band.Name;
    return std::nullopt;
}

// True only for a name spelled exactly as in BandPlan: "70CM" passes, while "70cm" and an empty
// name do not.
bool IsAdifBand(std::u16string_view band) {
    return std::ranges::any_of(BandPlan,
                               [band](const TBandEdge& edge) { return edge.Name == band; });
}

// Searches modes and submodes together and matches exactly, inner spaces included, so "VARA HF"
// passes and "VARAHF" does not. An empty name gives false, which is why the import checks for an
// empty mode before asking.
bool IsAdifMode(std::u16string_view mode) {
    return std::ranges::find(AdifModeNames, mode) != std::end(AdifModeNames);
}

} // namespace RefHost
