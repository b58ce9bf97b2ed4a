// Options: the command line of one refhost command.
//
// "--name value" and "--name=value" options (repeatable ones collect every value), "--flag"
// switches, and the remaining words as positional arguments. "-h" and "--help" are the switch
// "help" of every command. Parse() checks every name against what the command accepts. A
// command line that does not fit the command's form (an unknown option, an option without its
// value, a required option or argument missing) throws ECommandLineError; a value that does not
// read throws std::invalid_argument. Both messages name what is wrong.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace RefHost {

class ECommandLineError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class TOptions {
public:
    // `valued`: names that take a value; `flags`: switches. Names without the leading "--".
    static TOptions Parse(const std::vector<std::string>& words,
                          const std::set<std::string>& valued, const std::set<std::string>& flags);

    std::optional<std::string> Value(const std::string& name) const;
    // The value, or throws ECommandLineError naming the missing option.
    std::string Required(const std::string& name) const;
    std::string ValueOr(const std::string& name, const std::string& fallback) const;
    // The value as a whole number of at least `minimum`, or `fallback` when the option is not
    // given; throws std::invalid_argument saying what the option takes otherwise.
    int Number(const std::string& name, int fallback, int minimum) const;
    std::vector<std::string> Values(const std::string& name) const;
    bool Flag(const std::string& name) const { return FFlags.contains(name); }
    const std::vector<std::string>& Positional() const { return FPositional; }
    // The positional arguments when there are from `least` to `most`; else throws
    // ECommandLineError with `wanted`, which says what they should be.
    const std::vector<std::string>& Arguments(std::size_t least, std::size_t most,
                                              const std::string& wanted) const;

private:
    std::multimap<std::string, std::string> FValues;
    std::set<std::string> FFlags;
    std::vector<std::string> FPositional;
};

} // namespace RefHost
