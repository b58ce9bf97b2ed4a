/*
 * Checks a logbook path and a log key before a command goes on, turning each failure into one
 * std::invalid_argument line. Both checks start from LogKeys, which returns the logbook's keys or
 * throws with a hint that quotes an import command line built by ImportCommand and ShellWord.
 */
#include "Host/App/LogbookCheck.h"

#include "Host/Logbook/Logbook.h"
#include "Platform/Locale.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace RefHost {

namespace {

// `word` as one word of a shell command line: as it stands when it holds only characters the
// shell takes literally, else in single quotes.
std::string ShellWord(const std::string& word) {
    // An empty word is never plain, so it becomes ''.
    const bool plain =
        !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "abcdefghijklmnopqrstuvwxyz"
                                                "0123456789_-+./:,@%") == std::string::npos;
    if (plain)
        return word;
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ImportCommand(const std::string& path, const std::string& key) {
    // The whole command is quoted once more so the message shows it as one piece.
    return "'refhost import --db " + ShellWord(path) + " --log " + ShellWord(key) + " FILE.adi'";
}

// The log keys of the logbook at `path`; throws when it holds no logbook.
std::vector<std::u16string> LogKeys(const std::string& path, const std::string& key) {
    if (auto keys = ExistingLogKeys(path))
        return *keys;
    // A path starting with "file:" is not checked as a file name, so it gets the second message.
    if (!path.starts_with("file:") && !std::filesystem::exists(path))
        throw std::invalid_argument("no logbook at " + path + " (no such file); make one with " +
                                    ImportCommand(path, key));
    throw std::invalid_argument(path +
                                " is no refhost logbook (an SQLite file with the table LOGS)");
}

} // namespace

void RequireLogbook(const std::string& path) {
    // "KEY" stands in for the log key in the import command line the message suggests.
    LogKeys(path, "KEY");
}

void RequireLog(const std::string& path, const std::string& key) {
    const std::vector<std::u16string> keys = LogKeys(path, key);
    const std::u16string wanted = Platform::Utf8ToUtf16(key);
    if (std::find(keys.begin(), keys.end(), wanted) != keys.end())
        return;
    if (keys.empty())
        throw std::invalid_argument("the logbook " + path + " holds no QSO; add a log with " +
                                    ImportCommand(path, key));
    std::string held;
    for (const auto& name : keys)
        held += (held.empty() ? "" : ", ") + Platform::Utf16ToUtf8(name);
    throw std::invalid_argument("the logbook " + path + " holds no QSO in the log " + key +
                                "; its " + (keys.size() == 1 ? "log is " : "logs are ") + held);
}

} // namespace RefHost
