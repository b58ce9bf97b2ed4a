// RunOutcome: the end of a verification told in the user's words.
//
// A successful run of the plug-in ends its progress log with its summary line, "* Done.
// All:N[, Upd:U][, Ign:I][, Err:E] (hh:mm:ss)", each counter but All only when above 0. The
// counters are read back from it and told as a sentence: All, the report's records; Upd, those
// that updated their QSO in the log; Ign, those that found their QSO marked uploaded already (a
// record may count under Upd as well); Err, those that found no QSO or could not be written.
// With errors a further line gives the error log that lists them, which the next verification
// replaces; a last line gives where the report the run received is kept. Pure functions;
// thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RefHost {

struct TRunCounters {
    long Records = 0;
    long Updated = 0;
    long Ignored = 0;
    long Errors = 0;

    friend bool operator==(const TRunCounters&, const TRunCounters&) = default;
};

// The counters of the last summary line of `progressLog`; nothing when it holds none.
std::optional<TRunCounters> ReadRunCounters(std::string_view progressLog);

// The lines that explain `counters`; `errorLog` is the path of the run's error log, and
// `keptReport` that of the report it received (empty: none was kept).
std::vector<std::string> ExplainRun(const TRunCounters& counters, const std::string& errorLog,
                                    const std::string& keptReport);

} // namespace RefHost
