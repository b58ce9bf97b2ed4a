// LotwModes: the one table of modes, as logs write them and as LoTW reports them.
//
// A log names a QSO's mode with one word of the ADIF Mode enumeration: a mode (SSB, MFSK) or a
// submode written as the mode (USB, FT4), or a name logging programs write although ADIF does
// not list it (BPSK31, FT2). TQSL, the program that signs QSOs for LoTW, maps every such name
// onto a LoTW mode before the upload (USB onto SSB, BPSK31 onto PSK31, JS8 onto DATA), and a
// LoTW report gives the LoTW mode back as MODE and, where that mode is an ADIF submode, SUBMODE
// (FT4 as MFSK/FT4, PSK31 as PSK/PSK31), with its group in APP_LoTW_MODEGROUP. The table holds
// each name with the ADIF mode it belongs to and the LoTW mode it is sent as, and each LoTW mode
// with its group; everything else here is read from it. Names compare without regard to the
// case of ASCII letters. Read-only data; safe from any thread.
#pragma once

#include <span>
#include <string_view>
#include <vector>

// LoTW's mode groups (APP_LoTW_MODEGROUP).
enum class TModeGroup { Cw, Phone, Data, Image };

// "CW", "PHONE", "DATA" or "IMAGE".
std::u16string_view ModeGroupName(TModeGroup group);

// A mode name a log may hold.
struct TLoggedMode {
    std::u16string_view Name;
    std::u16string_view AdifMode; // the ADIF mode it belongs to; the name itself for a mode
    std::u16string_view LotwMode; // the LoTW mode it is uploaded as
};

// A mode of LoTW's own list.
struct TLotwMode {
    std::u16string_view Name;
    TModeGroup Group;
};

std::span<const TLoggedMode> LoggedModes();
std::span<const TLotwMode> LotwModes();

// The table's entry for `name`, or null.
const TLoggedMode* FindLoggedMode(std::u16string_view name);

// The modes other than `mode` itself under which a log may hold a QSO that LoTW reports as
// `mode` with `submode`: the submode first (when it is not blank and not the mode), then, in
// the table's order, every name that is uploaded as the same LoTW mode. Each name once.
std::vector<std::u16string_view> LoggedModesReportedAs(std::u16string_view mode,
                                                       std::u16string_view submode);

// How LoTW reports a QSO logged under `loggedMode`.
struct TReportedMode {
    std::u16string_view Mode;
    std::u16string_view Submode; // empty unless the LoTW mode is an ADIF submode
    TModeGroup Group;
};

// A name the table does not know is reported as it is, in the DATA group.
TReportedMode ReportedModeOf(std::u16string_view loggedMode);
