/*
 * Keeps the recently opened logbooks as numbered key pairs in one settings section. Entries()
 * reads them in number order, Recent() filters that list by file existence, and Remember()
 * rewrites it with the new choice first. SessionLogbook then picks from an explicit path, the
 * first recent entry or the default.
 */
#include "Host/App/LogbookHistory.h"

#include "Platform/IniFile.h"
#include "Platform/Locale.h"

#include <algorithm>
#include <filesystem>

namespace RefHost {

namespace {

constexpr char16_t Section[] = u"refhost logbooks";

std::u16string Key(const char16_t* name, int number) {
    // For example, Key(u"Logbook", 3) is u"Logbook3".
    return name + Platform::Utf8ToUtf16(std::to_string(number));
}

} // namespace

TLogbookHistory::TLogbookHistory(std::string settingsPath)
    : FSettingsPath(std::move(settingsPath)) {}

std::vector<TLogbookChoice> TLogbookHistory::Entries() const {
    Platform::TIniFile settings(Platform::Utf8ToUtf16(FSettingsPath));
    std::vector<TLogbookChoice> entries;
    for (int number = 1; number <= Kept; ++number) {
        const std::string path =
            Platform::Utf16ToUtf8(settings.ReadString(Section, Key(u"Logbook", number), u""));
        // Numbers with an empty or missing path are skipped, so gaps are allowed. A missing log
        // key reads as DefaultLogKey.
        if (!path.empty())
            entries.push_back(
                {path, Platform::Utf16ToUtf8(settings.ReadString(
                           Section, Key(u"Log", number), Platform::Utf8ToUtf16(DefaultLogKey)))});
    }
    return entries;
}

std::vector<TLogbookChoice> TLogbookHistory::Recent() const {
    std::vector<TLogbookChoice> entries = Entries();
    std::erase_if(entries, [](const TLogbookChoice& entry) {
        std::error_code ignored;
        // The error_code overload reports unreadable paths as missing instead of throwing. Missing
        // paths are filtered only here, not removed from the file.
        return !std::filesystem::is_regular_file(entry.Path, ignored);
    });
    return entries;
}

int TLogbookHistory::Remember(TLogbookChoice choice) const {
    // A relative path is made absolute against the current directory and normalized, so
    // "a/../b.db" and "b.db" become one entry.
    choice.Path = std::filesystem::absolute(choice.Path).lexically_normal().string();
    std::vector<TLogbookChoice> entries = Entries();
    // Only an entry with the same path and the same key is dropped. The same path under another
    // key stays as its own entry.
    std::erase(entries, choice);
    entries.insert(entries.begin(), choice);
    Platform::TIniFile settings(Platform::Utf8ToUtf16(FSettingsPath));
    for (int number = 1; number <= Kept; ++number) {
        // With Kept entries already held, the inserted one makes nine, and the ninth is never
        // written.
        const bool held = number <= static_cast<int>(entries.size());
        const TLogbookChoice entry =
            held ? entries[static_cast<std::size_t>(number - 1)] : TLogbookChoice{};
        // Numbers past the list are blanked with empty strings until the first number the file
        // does not hold.
        if (!held && !settings.ValueExists(Section, Key(u"Logbook", number)))
            break;
        for (const auto& [name, value] :
             {std::pair{u"Logbook", entry.Path}, std::pair{u"Log", entry.LogKey}})
            if (const int error =
                    settings.WriteString(Section, Key(name, number), Platform::Utf8ToUtf16(value)))
                return error;
    }
    return 0;
}

TLogbookChoice SessionLogbook(const std::optional<std::string>& db,
                              const std::optional<std::string>& log, const TLogbookHistory& history,
                              const std::string& defaultPath) {
    if (db)
        return {*db, log.value_or(DefaultLogKey)};
    const std::vector<TLogbookChoice> recent = history.Recent();
    if (recent.empty())
        return {defaultPath, log.value_or(DefaultLogKey)};
    // With recent entries and no log given, the first entry's path and key are used together.
    return {recent.front().Path, log.value_or(recent.front().LogKey)};
}

} // namespace RefHost
