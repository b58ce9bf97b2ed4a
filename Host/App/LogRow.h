// LogRow: one QSO of the open log as the window holds it.
//
// The QSO itself (call, time, band, mode), which a verification never changes, and what a
// verification may change: the IOTA reference, the grid square, the uploaded mark, the
// confirmation and its date. Times are the logbook's stored text ("YYYY-MM-DD HH:MM:SS"); the
// confirmation's date is empty when the QSO has none.
#pragma once

#include <QString>

namespace RefHost {

struct TLogRow {
    QString Call;
    QString Date;
    QString Band;
    QString Mode;
    QString Iota;
    QString Grid;
    bool Uploaded = false;
    bool Confirmed = false;
    QString ConfirmedOn;
};

} // namespace RefHost
