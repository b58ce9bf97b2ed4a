// The user's locale comes from the environment (LC_ALL, LC_TIME, LANG) as on any POSIX
// program; the ANSI code page is UTF-8.
#include "Platform/Locale.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace Platform {
namespace {

// The user's time conventions; falls back to the "C" locale when the environment names an
// unknown one. The locale is made once per thread and made anew when the variables that choose
// it have changed since: making one reads the locale's files, and a run formats a date for
// every QSO it cannot match.
class TUserTimeLocale {
public:
    static const TUserTimeLocale& Current() {
        thread_local TUserTimeLocale current;
        current.Follow(EnvironmentChoice());
        return current;
    }
    ~TUserTimeLocale() { Release(); }
    TUserTimeLocale(const TUserTimeLocale&) = delete;
    TUserTimeLocale& operator=(const TUserTimeLocale&) = delete;

    std::string Info(nl_item item) const {
        const char* text = FLocale != nullptr ? nl_langinfo_l(item, FLocale) : nullptr;
        return text != nullptr ? text : "";
    }
    // The locale's own formats are the point here, so the format cannot be a literal.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::string Format(const char* format, const std::tm& time) const {
        if (FLocale == nullptr)
            return {};
        char buffer[256];
        const std::size_t length = strftime_l(buffer, sizeof buffer, format, &time, FLocale);
        return std::string(buffer, length);
    }
#pragma GCC diagnostic pop

private:
    TUserTimeLocale() = default;

    // The values of the variables that choose the time locale and where its files are.
    static std::string EnvironmentChoice() {
        std::string choice;
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG", "LOCPATH"}) {
            const char* value = std::getenv(name);
            choice += value != nullptr ? value : "";
            choice += '\0';
        }
        return choice;
    }

    void Follow(const std::string& choice) {
        if (FLocale != nullptr && choice == FChoice)
            return;
        Release();
        FLocale = newlocale(LC_TIME_MASK, "", nullptr);
        if (FLocale == nullptr)
            FLocale = newlocale(LC_TIME_MASK, "C", nullptr);
        FChoice = choice;
    }

    void Release() {
        if (FLocale != nullptr)
            freelocale(FLocale);
        FLocale = nullptr;
    }

    locale_t FLocale = nullptr;
    std::string FChoice;
};

} // namespace

std::u16string FormatShortDate(int year, unsigned month, unsigned day) {
    const TUserTimeLocale& locale = TUserTimeLocale::Current();
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = static_cast<int>(month) - 1;
    time.tm_mday = static_cast<int>(day);
    return Utf8ToUtf16(locale.Format(locale.Info(D_FMT).c_str(), time));
}

std::u16string TimeSeparator() {
    const TUserTimeLocale& locale = TUserTimeLocale::Current();
    const std::string format = locale.Info(T_FMT);
    // The separator is what the locale's time format writes right after the hour.
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        const char conversion = format[i + 1];
        if (conversion == 'T' || conversion == 'R')
            return u":";
        if (conversion == 'H' || conversion == 'I' || conversion == 'k' || conversion == 'l') {
            const std::size_t start = i + 2;
            const std::size_t end = format.find('%', start);
            const std::string separator = format.substr(start, end - start);
            return separator.empty() ? u":" : Utf8ToUtf16(separator);
        }
        ++i;
    }
    return u":";
}

std::string ToAnsiCodePage(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

std::u16string FromAnsiCodePage(std::string_view bytes) {
    return Utf8ToUtf16(bytes);
}

} // namespace Platform
