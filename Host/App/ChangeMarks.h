// ChangeMarks: which QSOs a verification changed, from two readings of the log.
//
// A verification changes a QSO's uploaded mark, its confirmation (mark or date), its grid
// square and its IOTA reference, never which QSOs the log holds. So the rows of a reading
// before and one after it (each in time order, as the logbook lists a log) are paired by time,
// call, band and mode; among identical QSOs the n-th before pairs with the n-th after. A row
// without a partner is one added or removed meanwhile and counts as no change. The same
// pairing carries marks over a reading of the log that no verification caused. Pure functions.
#pragma once

#include "Host/App/LogRow.h"

#include <vector>

namespace RefHost {

// What a verification changed of a QSO: a combination of these bits, 0 for nothing.
enum TQsoChange : unsigned {
    UploadedChanged = 1,
    ConfirmationChanged = 2,
    GridChanged = 4,
    IotaChanged = 8,
};

// For each row of `after`, what differs from its partner in `before` (0 without a partner).
std::vector<unsigned> CompareRows(const std::vector<TLogRow>& before,
                                  const std::vector<TLogRow>& after);

// For each row of `after`, the mark that its partner in `before` has in `marks` (which holds
// one mark for each row of `before`); 0 without a partner.
std::vector<unsigned> CarryMarks(const std::vector<TLogRow>& before,
                                 const std::vector<unsigned>& marks,
                                 const std::vector<TLogRow>& after);

} // namespace RefHost
