/*
 * Parses one command's words into flags, repeatable valued options and positional arguments, then
 * answers typed queries over them. Parse walks the words once and checks each option name against
 * the command's valued and flags sets. The accessors then read FValues, FFlags and FPositional,
 * and throw when a required piece is absent or does not fit.
 */
#include "Host/App/Options.h"

#include <charconv>

namespace RefHost {

TOptions TOptions::Parse(const std::vector<std::string>& words, const std::set<std::string>& valued,
                         const std::set<std::string>& flags) {
    TOptions options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Help is recognized before any other check, even when "help" is not among the command's
        // flags.
        if (word == "-h" || word == "--help") {
            options.FFlags.insert("help");
            continue;
        }
        // A word not starting with '-', or a lone "-", is positional and keeps its place in order.
        if (!word.starts_with("-") || word == "-") {
            options.FPositional.push_back(word);
            continue;
        }
        const auto equals = word.find('=');
        const std::string option = word.substr(0, equals);
        // Only "--" names are looked up. A single-dash word other than -h gets an empty name and
        // ends as an unknown option, unless a set holds the empty name.
        const std::string name = word.starts_with("--") ? option.substr(2) : std::string();
        // A flag given with "=value" fails this test and reaches the takes-no-value error below,
        // unless the name is also valued.
        if (flags.contains(name) && equals == std::string::npos) {
            options.FFlags.insert(name);
        } else if (valued.contains(name)) {
            if (equals != std::string::npos)
                options.FValues.emplace(name, word.substr(equals + 1));
            else if (i + 1 < words.size())
                options.FValues.emplace(name, words[++i]);
            else
                throw ECommandLineError("the option " + word + " needs a value");
        } else if (flags.contains(name)) {
            throw ECommandLineError("the option " + option + " takes no value");
        } else {
            throw ECommandLineError("unknown option " + option);
        }
    }
    return options;
}

std::optional<std::string> TOptions::Value(const std::string& name) const {
    auto range = FValues.equal_range(name);
    if (range.first == range.second)
        return std::nullopt;
    // A multimap keeps equal keys in insertion order, so the last entry in the range is the one
    // given last.
    return std::prev(range.second)->second; // the last one given wins
}

std::string TOptions::Required(const std::string& name) const {
    auto value = Value(name);
    if (!value)
        throw ECommandLineError("the option --" + name + " is required");
    return *value;
}

std::string TOptions::ValueOr(const std::string& name, const std::string& fallback) const {
    return Value(name).value_or(fallback);
}

int TOptions::Number(const std::string& name, int fallback, int minimum) const {
    const auto text = Value(name);
    if (!text)
        return fallback;
    int number = 0;
    // Example: "--retries=3" with minimum 1 gives 3. Values "3x", "" and "0" all throw, and
    // from_chars also rejects a leading '+' or space.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    if (error != std::errc() || end != text->data() + text->size() || number < minimum)
        throw std::invalid_argument("--" + name + " takes a number from " +
                                    std::to_string(minimum) + ", not " + *text);
    return number;
}

std::vector<std::string> TOptions::Values(const std::string& name) const {
    std::vector<std::string> values;
    auto range = FValues.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        values.push_back(it->second);
    return values;
}

const std::vector<std::string>& TOptions::Arguments(std::size_t least, std::size_t most,
                                                    const std::string& wanted) const {
    // Positional words are never checked against any expected form; only their count is checked.
    if (FPositional.size() < least || FPositional.size() > most)
        throw ECommandLineError(wanted);
    return FPositional;
}

} // namespace RefHost
