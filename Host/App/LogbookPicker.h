// LogbookPicker: File > Open logbook...: the user picks a logbook file and one of its logs.
//
// LogKeysOf() reads which logs a logbook file holds; it opens the file read-only, so that a
// file that is no logbook is left as it was. PickLogbook() asks for a file; when the file holds
// several logs it asks which, one log is taken as it is, and a logbook without QSOs opens its
// log DefaultLogKey. A file that is no logbook is said so in a message box. Host thread only.
#pragma once

#include "Host/App/LogbookHistory.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace RefHost {

// The keys of the logs in the logbook file at `path`, in order. Throws EHostError when the
// file cannot be read as a logbook.
std::vector<std::string> LogKeysOf(const std::string& path);

// The logbook and log the user picked, starting in `folder`; nothing when the user cancelled
// or the file is no logbook.
std::optional<TLogbookChoice> PickLogbook(QWidget* parent, const QString& folder);

} // namespace RefHost
