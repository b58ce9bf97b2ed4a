/*
 * Maps between the mode names a logbook holds and the way LoTW reports write them, through two
 * constant tables: LoggedModeTable gives each logged name its ADIF mode and LoTW upload mode, and
 * LotwModeTable gives each LoTW mode its group. ReportedModeOf goes forward, from one logged name
 * to the mode, submode and group a report carries. LoggedModesReportedAs goes back, from a
 * report's MODE and SUBMODE to the logged names that upload as the same LoTW mode. Every lookup
 * scans linearly, ignores ASCII case and takes the first match; unknown names fall back to
 * themselves and the Data group.
 */
#include "Plugins/Corvane/LotwModes.h"

#include <algorithm>

namespace {

// Where the facts come from:
// - the names and the ADIF mode each belongs to: the Mode and Submode enumerations of ADIF
//   3.1.6, import-only names included, the amateur data interchange format;
// - the LoTW mode each is uploaded as: the <adifmap> of TQSL's configuration data (config.xml),
//   which maps ADIF modes and submodes onto LoTW modes, at a version that has FT4 (11.8 on),
//   FST4 (11.13 on) and Q65 as LoTW modes. A submode that map does not list goes as its mode
//   does (DOM4 as DOMINO, 8PSK125 as PSK, that is DATA); a mode it does not list goes as DATA
//   (DYNAMIC, FSK, MTONE);
// - the LoTW modes and their groups: the <modes> of the same file, as LoTW's reports name them
//   in APP_LoTW_MODEGROUP: CW alone is CW; AM, C4FM, DIGITALVOICE, DSTAR, FM, PHONE and SSB are
//   PHONE; ATV, FAX, IMAGE and SSTV are IMAGE; all else is DATA. Every LoTW mode the first
//   table names is in the second (a test holds them to that).
// clang-format off
constexpr TLoggedMode LoggedModeTable[] = {
    {u"AM", u"AM", u"AM"},
    {u"ARDOP", u"ARDOP", u"ARDOP"},
    {u"ATV", u"ATV", u"ATV"},
    {u"CHIP", u"CHIP", u"CHIP"},
    {u"CHIP64", u"CHIP", u"CHIP"},
    {u"CHIP128", u"CHIP", u"CHIP"},
    {u"CLO", u"CLO", u"CLOVER"},
    {u"CONTESTI", u"CONTESTI", u"CONTESTI"},
    {u"CW", u"CW", u"CW"},
    {u"PCW", u"CW", u"CW"},
    {u"DIGITALVOICE", u"DIGITALVOICE", u"DIGITALVOICE"},
    {u"C4FM", u"DIGITALVOICE", u"C4FM"},
    {u"DMR", u"DIGITALVOICE", u"DIGITALVOICE"},
    {u"DSTAR", u"DIGITALVOICE", u"DSTAR"},
    {u"FREEDV", u"DIGITALVOICE", u"DIGITALVOICE"},
    {u"M17", u"DIGITALVOICE", u"DIGITALVOICE"},
    {u"DOMINO", u"DOMINO", u"DOMINO"},
    {u"DOM-M", u"DOMINO", u"DOMINO"},
    {u"DOM4", u"DOMINO", u"DOMINO"},
    {u"DOM5", u"DOMINO", u"DOMINO"},
    {u"DOM8", u"DOMINO", u"DOMINO"},
    {u"DOM11", u"DOMINO", u"DOMINO"},
    {u"DOM16", u"DOMINO", u"DOMINO"},
    {u"DOM22", u"DOMINO", u"DOMINO"},
    {u"DOM44", u"DOMINO", u"DOMINO"},
    {u"DOM88", u"DOMINO", u"DOMINO"},
    {u"DOMINOEX", u"DOMINO", u"DOMINO"},
    {u"DOMINOF", u"DOMINO", u"DOMINO"},
    {u"DYNAMIC", u"DYNAMIC", u"DATA"},
    {u"VARA HF", u"DYNAMIC", u"DATA"},
    {u"VARA SATELLITE", u"DYNAMIC", u"DATA"},
    {u"VARA FM 1200", u"DYNAMIC", u"DATA"},
    {u"VARA FM 9600", u"DYNAMIC", u"DATA"},
    {u"FAX", u"FAX", u"FAX"},
    {u"FM", u"FM", u"FM"},
    {u"FSK", u"FSK", u"DATA"},
    {u"SCAMP_FAST", u"FSK", u"DATA"},
    {u"SCAMP_SLOW", u"FSK", u"DATA"},
    {u"SCAMP_VSLOW", u"FSK", u"DATA"},
    {u"FSK441", u"FSK441", u"FSK441"},
    {u"FT8", u"FT8", u"FT8"},
    {u"HELL", u"HELL", u"HELL"},
    {u"FMHELL", u"HELL", u"HELL"},
    {u"FSKH105", u"HELL", u"HELL"},
    {u"FSKH245", u"HELL", u"HELL"},
    {u"FSKHELL", u"HELL", u"HELL"},
    {u"HELL80", u"HELL", u"HELL"},
    {u"HELLX5", u"HELL", u"HELL"},
    {u"HELLX9", u"HELL", u"HELL"},
    {u"HFSK", u"HELL", u"HFSK"},
    {u"PSKHELL", u"HELL", u"HELL"},
    {u"SLOWHELL", u"HELL", u"HELL"},
    {u"ISCAT", u"ISCAT", u"ISCAT"},
    {u"ISCAT-A", u"ISCAT", u"ISCAT"},
    {u"ISCAT-B", u"ISCAT", u"ISCAT"},
    {u"JT4", u"JT4", u"JT4"},
    {u"JT4A", u"JT4", u"JT4"},
    {u"JT4B", u"JT4", u"JT4"},
    {u"JT4C", u"JT4", u"JT4"},
    {u"JT4D", u"JT4", u"JT4"},
    {u"JT4E", u"JT4", u"JT4"},
    {u"JT4F", u"JT4", u"JT4"},
    {u"JT4G", u"JT4", u"JT4"},
    {u"JT6M", u"JT6M", u"JT6M"},
    {u"JT9", u"JT9", u"JT9"},
    {u"JT9-1", u"JT9", u"JT9"},
    {u"JT9-2", u"JT9", u"JT9"},
    {u"JT9-5", u"JT9", u"JT9"},
    {u"JT9-10", u"JT9", u"JT9"},
    {u"JT9-30", u"JT9", u"JT9"},
    {u"JT9A", u"JT9", u"JT9"},
    {u"JT9B", u"JT9", u"JT9"},
    {u"JT9C", u"JT9", u"JT9"},
    {u"JT9D", u"JT9", u"JT9"},
    {u"JT9E", u"JT9", u"JT9"},
    {u"JT9E FAST", u"JT9", u"JT9"},
    {u"JT9F", u"JT9", u"JT9"},
    {u"JT9F FAST", u"JT9", u"JT9"},
    {u"JT9G", u"JT9", u"JT9"},
    {u"JT9G FAST", u"JT9", u"JT9"},
    {u"JT9H", u"JT9", u"JT9"},
    {u"JT9H FAST", u"JT9", u"JT9"},
    {u"JT44", u"JT44", u"DATA"},
    {u"JT65", u"JT65", u"JT65"},
    {u"JT65A", u"JT65", u"JT65"},
    {u"JT65B", u"JT65", u"JT65"},
    {u"JT65B2", u"JT65", u"JT65"},
    {u"JT65C", u"JT65", u"JT65"},
    {u"JT65C2", u"JT65", u"JT65"},
    {u"MFSK", u"MFSK", u"DATA"},
    {u"FSQCALL", u"MFSK", u"DATA"},
    {u"FST4", u"MFSK", u"FST4"},
    {u"FST4W", u"MFSK", u"DATA"},
    {u"FT4", u"MFSK", u"FT4"},
    {u"JS8", u"MFSK", u"DATA"},
    {u"JTMS", u"MFSK", u"DATA"},
    {u"MFSK4", u"MFSK", u"DATA"},
    {u"MFSK8", u"MFSK", u"MFSK8"},
    {u"MFSK11", u"MFSK", u"DATA"},
    {u"MFSK16", u"MFSK", u"MFSK16"},
    {u"MFSK22", u"MFSK", u"DATA"},
    {u"MFSK31", u"MFSK", u"DATA"},
    {u"MFSK32", u"MFSK", u"DATA"},
    {u"MFSK64", u"MFSK", u"DATA"},
    {u"MFSK64L", u"MFSK", u"DATA"},
    {u"MFSK128", u"MFSK", u"DATA"},
    {u"MFSK128L", u"MFSK", u"DATA"},
    {u"Q65", u"MFSK", u"Q65"},
    {u"MSK144", u"MSK144", u"MSK144"},
    {u"MT63", u"MT63", u"MT63"},
    {u"MTONE", u"MTONE", u"DATA"},
    {u"SCAMP_OO", u"MTONE", u"DATA"},
    {u"SCAMP_OO_SLW", u"MTONE", u"DATA"},
    {u"OLIVIA", u"OLIVIA", u"OLIVIA"},
    {u"OLIVIA 4/125", u"OLIVIA", u"OLIVIA"},
    {u"OLIVIA 4/250", u"OLIVIA", u"OLIVIA"},
    {u"OLIVIA 8/250", u"OLIVIA", u"OLIVIA"},
    {u"OLIVIA 8/500", u"OLIVIA", u"OLIVIA"},
    {u"OLIVIA 16/500", u"OLIVIA", u"OLIVIA"},
    {u"OLIVIA 16/1000", u"OLIVIA", u"OLIVIA"},
    {u"OLIVIA 32/1000", u"OLIVIA", u"OLIVIA"},
    {u"OPERA", u"OPERA", u"OPERA"},
    {u"OPERA-BEACON", u"OPERA", u"OPERA"},
    {u"OPERA-QSO", u"OPERA", u"OPERA"},
    {u"PAC", u"PAC", u"PACTOR"},
    {u"PAC2", u"PAC", u"PACTOR"},
    {u"PAC3", u"PAC", u"PACTOR"},
    {u"PAC4", u"PAC", u"PACTOR"},
    {u"PAX", u"PAX", u"PAX"},
    {u"PAX2", u"PAX", u"PAX"},
    {u"PKT", u"PKT", u"PACKET"},
    {u"PSK", u"PSK", u"DATA"},
    {u"8PSK125", u"PSK", u"DATA"},
    {u"8PSK125F", u"PSK", u"DATA"},
    {u"8PSK125FL", u"PSK", u"DATA"},
    {u"8PSK250", u"PSK", u"DATA"},
    {u"8PSK250F", u"PSK", u"DATA"},
    {u"8PSK250FL", u"PSK", u"DATA"},
    {u"8PSK500", u"PSK", u"DATA"},
    {u"8PSK500F", u"PSK", u"DATA"},
    {u"8PSK1000", u"PSK", u"DATA"},
    {u"8PSK1000F", u"PSK", u"DATA"},
    {u"8PSK1200F", u"PSK", u"DATA"},
    {u"FSK31", u"PSK", u"FSK31"},
    {u"PSK10", u"PSK", u"PSK10"},
    {u"PSK31", u"PSK", u"PSK31"},
    {u"PSK63", u"PSK", u"PSK63"},
    {u"PSK63F", u"PSK", u"PSK63F"},
    {u"PSK63RC10", u"PSK", u"DATA"},
    {u"PSK63RC20", u"PSK", u"DATA"},
    {u"PSK63RC32", u"PSK", u"DATA"},
    {u"PSK63RC4", u"PSK", u"DATA"},
    {u"PSK63RC5", u"PSK", u"DATA"},
    {u"PSK125", u"PSK", u"PSK125"},
    {u"PSK125C12", u"PSK", u"DATA"},
    {u"PSK125R", u"PSK", u"DATA"},
    {u"PSK125RC10", u"PSK", u"DATA"},
    {u"PSK125RC12", u"PSK", u"DATA"},
    {u"PSK125RC16", u"PSK", u"DATA"},
    {u"PSK125RC4", u"PSK", u"DATA"},
    {u"PSK125RC5", u"PSK", u"DATA"},
    {u"PSK250", u"PSK", u"DATA"},
    {u"PSK250C6", u"PSK", u"DATA"},
    {u"PSK250R", u"PSK", u"DATA"},
    {u"PSK250RC2", u"PSK", u"DATA"},
    {u"PSK250RC3", u"PSK", u"DATA"},
    {u"PSK250RC5", u"PSK", u"DATA"},
    {u"PSK250RC6", u"PSK", u"DATA"},
    {u"PSK250RC7", u"PSK", u"DATA"},
    {u"PSK500", u"PSK", u"DATA"},
    {u"PSK500C2", u"PSK", u"DATA"},
    {u"PSK500C4", u"PSK", u"DATA"},
    {u"PSK500R", u"PSK", u"DATA"},
    {u"PSK500RC2", u"PSK", u"DATA"},
    {u"PSK500RC3", u"PSK", u"DATA"},
    {u"PSK500RC4", u"PSK", u"DATA"},
    {u"PSK800C2", u"PSK", u"DATA"},
    {u"PSK800RC2", u"PSK", u"DATA"},
    {u"PSK1000", u"PSK", u"DATA"},
    {u"PSK1000C2", u"PSK", u"DATA"},
    {u"PSK1000R", u"PSK", u"DATA"},
    {u"PSK1000RC2", u"PSK", u"DATA"},
    {u"PSKAM10", u"PSK", u"PSKAM"},
    {u"PSKAM31", u"PSK", u"PSKAM"},
    {u"PSKAM50", u"PSK", u"PSKAM"},
    {u"PSKFEC31", u"PSK", u"PSKFEC31"},
    {u"QPSK31", u"PSK", u"PSK31"},
    {u"QPSK63", u"PSK", u"PSK63"},
    {u"QPSK125", u"PSK", u"PSK125"},
    {u"QPSK250", u"PSK", u"DATA"},
    {u"QPSK500", u"PSK", u"DATA"},
    {u"SIM31", u"PSK", u"DATA"},
    {u"PSK2K", u"PSK2K", u"PSK2K"},
    {u"Q15", u"Q15", u"Q15"},
    {u"QRA64", u"QRA64", u"QRA64"},
    {u"QRA64A", u"QRA64", u"QRA64"},
    {u"QRA64B", u"QRA64", u"QRA64"},
    {u"QRA64C", u"QRA64", u"QRA64"},
    {u"QRA64D", u"QRA64", u"QRA64"},
    {u"QRA64E", u"QRA64", u"QRA64"},
    {u"ROS", u"ROS", u"ROS"},
    {u"ROS-EME", u"ROS", u"ROS"},
    {u"ROS-HF", u"ROS", u"ROS"},
    {u"ROS-MF", u"ROS", u"ROS"},
    {u"RTTY", u"RTTY", u"RTTY"},
    {u"ASCI", u"RTTY", u"RTTY"},
    {u"RTTYM", u"RTTYM", u"RTTYM"},
    {u"SSB", u"SSB", u"SSB"},
    {u"LSB", u"SSB", u"SSB"},
    {u"USB", u"SSB", u"SSB"},
    {u"SSTV", u"SSTV", u"SSTV"},
    {u"T10", u"T10", u"T10"},
    {u"THOR", u"THOR", u"THOR"},
    {u"THOR-M", u"THOR", u"THOR"},
    {u"THOR4", u"THOR", u"THOR"},
    {u"THOR5", u"THOR", u"THOR"},
    {u"THOR8", u"THOR", u"THOR"},
    {u"THOR11", u"THOR", u"THOR"},
    {u"THOR16", u"THOR", u"THOR"},
    {u"THOR22", u"THOR", u"THOR"},
    {u"THOR25X4", u"THOR", u"THOR"},
    {u"THOR50X1", u"THOR", u"THOR"},
    {u"THOR50X2", u"THOR", u"THOR"},
    {u"THOR100", u"THOR", u"THOR"},
    {u"THRB", u"THRB", u"THROB"},
    {u"THRBX", u"THRB", u"THROB"},
    {u"THRBX1", u"THRB", u"THROB"},
    {u"THRBX2", u"THRB", u"THROB"},
    {u"THRBX4", u"THRB", u"THROB"},
    {u"THROB1", u"THRB", u"THROB"},
    {u"THROB2", u"THRB", u"THROB"},
    {u"THROB4", u"THRB", u"THROB"},
    {u"TOR", u"TOR", u"AMTOR"},
    {u"AMTORFEC", u"TOR", u"AMTOR"},
    {u"GTOR", u"TOR", u"GTOR"},
    {u"NAVTEX", u"TOR", u"AMTOR"},
    {u"SITORB", u"TOR", u"AMTOR"},
    {u"V4", u"V4", u"DATA"},
    {u"VOI", u"VOI", u"VOI"},
    {u"WINMOR", u"WINMOR", u"WINMOR"},
    {u"WSPR", u"WSPR", u"WSPR"},
    // Outside the enumeration: names logging programs write, which TQSL maps as
    // submodes of PSK, and FT2, which logs hold as an MFSK submode.
    {u"BPSK31", u"PSK", u"PSK31"},
    {u"BPSK63", u"PSK", u"PSK63"},
    {u"BPSK125", u"PSK", u"PSK125"},
    {u"FT2", u"MFSK", u"DATA"},
};

// Scanned linearly by FindLotwMode, so order carries no meaning. GroupOf gives Data to a name
// missing here anyway, so only the Cw, Phone and Image entries change its answer; the Data entries
// matter to callers of LotwModes().
constexpr TLotwMode LotwModeTable[] = {
    {u"AM", TModeGroup::Phone},
    {u"AMTOR", TModeGroup::Data},
    {u"ARDOP", TModeGroup::Data},
    {u"ATV", TModeGroup::Image},
    {u"C4FM", TModeGroup::Phone},
    {u"CHIP", TModeGroup::Data},
    {u"CLOVER", TModeGroup::Data},
    {u"CONTESTI", TModeGroup::Data},
    {u"CW", TModeGroup::Cw},
    {u"DATA", TModeGroup::Data},
    {u"DIGITALVOICE", TModeGroup::Phone},
    {u"DOMINO", TModeGroup::Data},
    {u"DSTAR", TModeGroup::Phone},
    {u"FAX", TModeGroup::Image},
    {u"FM", TModeGroup::Phone},
    {u"FSK31", TModeGroup::Data},
    {u"FSK441", TModeGroup::Data},
    {u"FST4", TModeGroup::Data},
    {u"FT4", TModeGroup::Data},
    {u"FT8", TModeGroup::Data},
    {u"GTOR", TModeGroup::Data},
    {u"HELL", TModeGroup::Data},
    {u"HFSK", TModeGroup::Data},
    {u"IMAGE", TModeGroup::Image},
    {u"ISCAT", TModeGroup::Data},
    {u"JT4", TModeGroup::Data},
    {u"JT65", TModeGroup::Data},
    {u"JT6M", TModeGroup::Data},
    {u"JT9", TModeGroup::Data},
    {u"MFSK16", TModeGroup::Data},
    {u"MFSK8", TModeGroup::Data},
    {u"MSK144", TModeGroup::Data},
    {u"MT63", TModeGroup::Data},
    {u"OLIVIA", TModeGroup::Data},
    {u"OPERA", TModeGroup::Data},
    {u"PACKET", TModeGroup::Data},
    {u"PACTOR", TModeGroup::Data},
    {u"PAX", TModeGroup::Data},
    {u"PHONE", TModeGroup::Phone},
    {u"PSK10", TModeGroup::Data},
    {u"PSK125", TModeGroup::Data},
    {u"PSK2K", TModeGroup::Data},
    {u"PSK31", TModeGroup::Data},
    {u"PSK63", TModeGroup::Data},
    {u"PSK63F", TModeGroup::Data},
    {u"PSKAM", TModeGroup::Data},
    {u"PSKFEC31", TModeGroup::Data},
    {u"Q15", TModeGroup::Data},
    {u"Q65", TModeGroup::Data},
    {u"QRA64", TModeGroup::Data},
    {u"ROS", TModeGroup::Data},
    {u"RTTY", TModeGroup::Data},
    {u"RTTYM", TModeGroup::Data},
    {u"SSB", TModeGroup::Phone},
    {u"SSTV", TModeGroup::Image},
    {u"T10", TModeGroup::Data},
    {u"THOR", TModeGroup::Data},
    {u"THROB", TModeGroup::Data},
    {u"VOI", TModeGroup::Data},
    {u"WINMOR", TModeGroup::Data},
    {u"WSPR", TModeGroup::Data},
};
// clang-format on

// Equal but for the case of ASCII letters.
bool SameName(std::u16string_view a, std::u16string_view b) {
    // Only a-z is folded, so letters outside ASCII must match exactly. std::ranges::equal also
    // compares lengths and nothing is trimmed: "ft8" equals "FT8", but "FT8 " does not.
    const auto upper = [](char16_t c) {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    };
    return std::ranges::equal(a, b, [&](char16_t x, char16_t y) { return upper(x) == upper(y); });
}

bool IsBlankName(std::u16string_view name) {
    // Every character at or below the space counts as blank, control characters included; an empty
    // name is blank too, since all_of holds on an empty range.
    return std::ranges::all_of(name, [](char16_t c) { return c <= u' '; });
}

const TLotwMode* FindLotwMode(std::u16string_view name) {
    for (const TLotwMode& mode : LotwModeTable)
        if (SameName(mode.Name, name))
            return &mode;
    // Null when no entry matches; GroupOf turns that into Data.
    return nullptr;
}

TModeGroup GroupOf(std::u16string_view lotwMode) {
    const TLotwMode* mode = FindLotwMode(lotwMode);
    // GroupOf("CLOVER") finds its Data entry, and GroupOf("XYZ") finds none and gives Data just
    // the same.
    return mode != nullptr ? mode->Group : TModeGroup::Data;
}

// The LoTW mode a report record's MODE and SUBMODE stand for: with a submode, the LoTW mode the
// table gives it, else the submode as written; without one, the LoTW mode the table gives the
// mode, else the mode as written.
std::u16string_view LotwModeOfReport(std::u16string_view mode, std::u16string_view submode) {
    // ("SSB", "") looks up "SSB" and gives "SSB"; ("MFSK", "FT4") gives "FT4"; ("PSK",
    // "PSK63RC10") gives "DATA". An unlisted submode, as in ("MFSK", "XYZ"), gives "XYZ" and never
    // the mode's own LoTW mode.
    const std::u16string_view written = IsBlankName(submode) ? mode : submode;
    const TLoggedMode* known = FindLoggedMode(written);
    // The result views either a table's static text or the caller's argument, so it lives no
    // longer than that argument.
    return known != nullptr ? known->LotwMode : written;
}

} // namespace

std::u16string_view ModeGroupName(TModeGroup group) {
    switch (group) {
    case TModeGroup::Cw:
        return u"CW";
    case TModeGroup::Phone:
        return u"PHONE";
    case TModeGroup::Image:
        return u"IMAGE";
    case TModeGroup::Data:
        // Data and any value outside the four enumerators both leave the switch and give "DATA".
        break;
    }
    return u"DATA";
}

// Both spans cover static tables and stay valid for the whole run.
std::span<const TLoggedMode> LoggedModes() {
    return LoggedModeTable;
}
std::span<const TLotwMode> LotwModes() {
    return LotwModeTable;
}

// Names such as "DATA", which appears only as a LoTW mode, or "CLOVER", which is only the LoTW
// name of CLO, find no entry here and give null.
const TLoggedMode* FindLoggedMode(std::u16string_view name) {
    for (const TLoggedMode& mode : LoggedModeTable)
        if (SameName(mode.Name, name))
            return &mode;
    return nullptr;
}

std::vector<std::u16string_view> LoggedModesReportedAs(std::u16string_view mode,
                                                       std::u16string_view submode) {
    // The submode comes first, if it is not blank, then each table name whose LoTW mode equals the
    // report's, in table order. ("PSK", "PSK31") gives PSK31, QPSK31, BPSK31, and ("SSB", "")
    // gives LSB and USB. An unknown submode gives just itself, and ("XYZ", "") gives an empty
    // list.
    std::vector<std::u16string_view> names;
    const auto add = [&](std::u16string_view name) {
        // The report's own MODE is left out, and a name already present in any case is not added
        // again, so the submode found once more in the table appears once.
        if (!SameName(name, mode) &&
            std::ranges::none_of(names, [&](std::u16string_view n) { return SameName(n, name); }))
            names.push_back(name);
    };
    // A blank submode adds nothing here but still makes LotwModeOfReport go by MODE.
    if (!IsBlankName(submode))
        add(submode);
    const std::u16string_view lotwMode = LotwModeOfReport(mode, submode);
    for (const TLoggedMode& logged : LoggedModeTable)
        if (SameName(logged.LotwMode, lotwMode))
            add(logged.Name);
    return names;
}

TReportedMode ReportedModeOf(std::u16string_view loggedMode) {
    const TLoggedMode* logged = FindLoggedMode(loggedMode);
    // An unknown name passes through as the mode, with no submode and the Data group, and views
    // the caller's string.
    if (logged == nullptr)
        return {loggedMode, {}, TModeGroup::Data};
    // LoTW writes its mode as ADIF does where ADIF has the name: a submode under its mode.
    const TLoggedMode* adif = FindLoggedMode(logged->LotwMode);
    // The group follows the LoTW mode, not the ADIF mode: "C4FM" reports as DIGITALVOICE with
    // submode C4FM yet is Phone, and "HFSK" reports as HELL with submode HFSK, in Data.
    const TModeGroup group = GroupOf(logged->LotwMode);
    // "LSB" goes as SSB, whose ADIF mode is SSB itself, and gives SSB, no submode, Phone.
    // "8PSK125" goes as DATA, which no logged name has, and gives DATA alone.
    if (adif == nullptr || SameName(adif->AdifMode, adif->Name))
        return {logged->LotwMode, {}, group};
    // "QPSK31" goes as PSK31, an ADIF submode of PSK, and gives mode PSK with submode PSK31; "FT2"
    // gives DATA alone.
    return {adif->AdifMode, adif->Name, group};
}
