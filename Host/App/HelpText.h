// HelpText: what refhost prints when asked for help ("refhost --help", "refhost help TOPIC",
// "refhost COMMAND --help"): the overview of the commands for the operator, each command's
// options, and the test bench's options, which no operator needs, as a topic of their own. The
// manual page (refhost.1.in beside this file) says the same at length. Pure; thread-safe.
#pragma once

#include <optional>
#include <string_view>

namespace RefHost {

// The overview: the commands, the options every command takes, the exit statuses.
std::string_view OverviewHelp();

// The help of `topic`: a command's name or "testbench"; nothing for another word.
std::optional<std::string_view> TopicHelp(std::string_view topic);

} // namespace RefHost
