// AdifImport: QSOs from an ADIF (.adi) log file, for adding to the logbook.
//
// The file may open with a header: free text (the file does not start with "<"), or tags such
// as <ADIF_VER:5>3.1.4; either ends at <EOH>. A file that starts with "<" and holds no <EOH>
// has no header. Then come records of fields <NAME:LENGTH[:TYPE]>DATA, each ended by <EOR>;
// names are case-insensitive, the type indicator is ignored, and text between fields is
// ignored. Each value's bytes are read on their own, as UTF-8 where they are valid UTF-8, else
// as Windows-1252 (AdifText.h), so that a file whose records, or fields, mix the two keeps every
// name; a byte-order mark at the start is passed over. LENGTH counts bytes or characters,
// whichever ends the value where the next tag (or the end of the text) begins; bytes when both
// or neither do.
//
// A record gives one QSO when it has CALL, QSO_DATE (YYYYMMDD), TIME_ON (HHMM or HHMMSS) and
// BAND, or FREQ in MHz (a decimal comma is read as the point) from which the band is taken by
// the amateur band plan. MODE, IOTA, GRIDSQUARE, LOTW_QSL_SENT ("Y": uploaded), LOTW_QSL_RCVD
// ("Y" or "V": confirmed) and LOTW_QSLRDATE (YYYYMMDD) fill their columns; every other field is
// kept as it stands, in OtherFields. Call sign, band and mode are stored in upper case, as the
// LoTW report writes them. A BAND or MODE that ADIF's enumerations do not hold
// (AdifEnumerations.h) is stored as it stands, with a warning line that gives the record's
// number, its call sign and the value. A record that lacks what a QSO needs, holds a value that
// does not read (a date that does not exist, a frequency that is no number or outside every
// band) or a broken tag is skipped whole, with a line that gives its number, its call sign and
// why. Only a file whose text cannot be read at all (a free-text header without <EOH>) throws
// EAdifImportError. Pure functions; thread-safe.
#pragma once

#include "Host/Logbook/Logbook.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace RefHost {

class EAdifImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TAdifImport {
    std::vector<TQsoRecord> Qsos;
    // One line for each record skipped: "SOURCE: record N (CALL) skipped: REASON".
    std::vector<std::string> Skipped;
    // One line for each doubtful value of a QSO taken:
    // "SOURCE: record N (CALL) imported with a warning: WHAT".
    std::vector<std::string> Warnings;
};

// The QSOs of ADIF `text` for the log `logName`; `source` names the text in messages.
TAdifImport ReadAdifQsos(std::string_view text, const std::u16string& logName,
                         const std::string& source);

} // namespace RefHost
