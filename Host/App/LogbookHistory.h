// LogbookHistory: the logbooks the window opened, most recent first, kept in the settings file.
//
// An entry is a logbook file (an absolute path) and the key of the log shown from it. The
// settings file's section "refhost logbooks" holds up to eight, as Logbook1 and Log1 (the last
// opened), Logbook2 and Log2, and so on. Remember() puts an entry first and drops its older
// copy. Recent() leaves out the files that no longer exist, without forgetting them.
// SessionLogbook() says which logbook a session opens. Host thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace RefHost {

// The log a session opens when given none.
inline constexpr const char* DefaultLogKey = "Main";

struct TLogbookChoice {
    std::string Path;
    std::string LogKey;

    friend bool operator==(const TLogbookChoice&, const TLogbookChoice&) = default;
};

class TLogbookHistory {
public:
    // The most entries kept.
    static constexpr int Kept = 8;

    explicit TLogbookHistory(std::string settingsPath);

    // The entries whose files exist, the last opened first.
    std::vector<TLogbookChoice> Recent() const;
    // Puts `choice` (its path made absolute) first. 0, or the settings file's error code.
    int Remember(TLogbookChoice choice) const;

private:
    std::vector<TLogbookChoice> Entries() const;

    std::string FSettingsPath;
};

// The logbook a session opens: the file `db` when given, else the last opened one that still
// exists, else `defaultPath`; the log `log` when given, else the last opened one's key when
// that logbook is opened, else DefaultLogKey.
TLogbookChoice SessionLogbook(const std::optional<std::string>& db,
                              const std::optional<std::string>& log, const TLogbookHistory& history,
                              const std::string& defaultPath);

} // namespace RefHost
