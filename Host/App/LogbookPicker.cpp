/*
 * Lets the user choose a logbook file and one log within it. LogKeysOf opens the file through a
 * read-only SQLite URI, reads the distinct LOGNAME values of its LOGS table and converts them to
 * UTF-8. PickLogbook shows a file dialog, calls LogKeysOf, and decides from the number of keys
 * whether to ask again: no keys gives DefaultLogKey, one key is taken directly, and several are
 * offered in a list. An EHostError from reading the file becomes a warning and an empty result.
 */
#include "Host/App/LogbookPicker.h"

#include "Host/Errors/HostError.h"
#include "Host/Logbook/Logbook.h"

#include "Platform/Locale.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace RefHost {

namespace {

// `path` as an SQLite URI that opens the file read-only.
std::string ReadOnlyUri(const std::string& path) {
    // SQLite's URI parser treats '%', '?' and '#' specially, so each one is percent-encoded from
    // its byte value, high nibble first: '?' (0x3F) becomes %3F, so the path is not cut off at a
    // query string.
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char Hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += Hex[static_cast<unsigned char>(c) >> 4];
            uri += Hex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    // With mode=ro, SQLite neither creates a missing file nor writes to an existing one.
    return uri + "?mode=ro";
}

} // namespace

std::vector<std::string> LogKeysOf(const std::string& path) {
    TLogbook logbook(ReadOnlyUri(path));
    const TResultSet rows = logbook.Query(
        {TSqlStatementKind::Select, u"SELECT DISTINCT LOGNAME FROM LOGS ORDER BY LOGNAME", {}});
    std::vector<std::string> keys;
    // Only text values from the first column are kept. A NULL or non-text LOGNAME is skipped, so
    // the result can have fewer keys than there are rows.
    for (const auto& row : rows.Rows)
        if (const auto* key = std::get_if<std::u16string>(&row.front()))
            keys.push_back(Platform::Utf16ToUtf8(*key));
    return keys;
}

std::optional<TLogbookChoice> PickLogbook(QWidget* parent, const QString& folder) {
    const QString file = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Open logbook"), folder,
        QStringLiteral("refhost logbooks (*.sqlite *.db);;All files (*)"));
    if (file.isEmpty())
        return std::nullopt;
    std::vector<std::string> keys;
    try {
        // Only EHostError is caught here; any other exception passes to the caller.
        keys = LogKeysOf(file.toStdString());
    } catch (const EHostError& e) {
        QMessageBox::warning(
            parent, QStringLiteral("Open logbook"),
            QStringLiteral("%1 is no refhost logbook: %2").arg(file, QString::fromUtf8(e.what())));
        return std::nullopt;
    }
    // A file whose LOGS table is empty is still accepted as a logbook.
    if (keys.empty())
        return TLogbookChoice{file.toStdString(), DefaultLogKey};
    if (keys.size() == 1)
        return TLogbookChoice{file.toStdString(), keys.front()};
    QStringList names;
    for (const auto& key : keys)
        names << QString::fromStdString(key);
    bool chosen = false;
    // Index 0 preselects the first key in LOGNAME order. Passing false makes the list
    // non-editable, so only an existing key can come back.
    const QString key = QInputDialog::getItem(parent, QStringLiteral("Open logbook"),
                                              QStringLiteral("The logbook holds several logs; "
                                                             "open the log:"),
                                              names, 0, false, &chosen);
    // If the user cancels the log list, no file is opened, even though a file was already chosen.
    if (!chosen)
        return std::nullopt;
    return TLogbookChoice{file.toStdString(), key.toStdString()};
}

} // namespace RefHost
