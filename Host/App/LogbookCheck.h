// LogbookCheck: the logbook and the log a command works on, checked before anything is opened,
// made or sent.
//
// A path that holds no logbook (no such file, or a file that is no refhost logbook) and a log
// key under which the logbook holds no QSO are usage errors: each throws std::invalid_argument
// with one line that names the path or key and says how to go on (how to make a logbook with
// "refhost import", or the keys the logbook does hold). Reads the logbook without changing it.
// Throws the logbook's EHostError when it cannot be read.
#pragma once

#include <string>

namespace RefHost {

// The logbook at `path` exists.
void RequireLogbook(const std::string& path);

// The logbook at `path` exists and holds QSOs under the log key `key`.
void RequireLog(const std::string& path, const std::string& key);

} // namespace RefHost
