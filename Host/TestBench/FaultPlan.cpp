/*
 * Turns command-line fault texts into TFault values and answers the plan's queries by linear scans
 * over the faults in the order added. ParseFault and ParseKill share ParseTarget for the
 * OPERATION:N part; only ParseFault reads a status, through ParseStatus. FaultAt returns the first
 * matching fault, so a later duplicate is never returned.
 */
#include "Host/TestBench/FaultPlan.h"

#include "Host/TestBench/NumberText.h"
#include "PluginAPI/StatusCodes.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace RefHost {

namespace {

HRESULT ParseStatus(const std::string& text) {
    // A leading E or T marks a class name; other text must be a 32-bit number such as 0x80004005.
    if (!text.empty() && (text[0] == 'E' || text[0] == 'T'))
        return ClassErrorCode(text);
    if (const std::optional<std::int32_t> status = ParseBits32(text))
        return *status;
    throw std::invalid_argument("not a status or class name: \"" + text + "\"");
}

// The operation and call number of "OPERATION:N".
TFault ParseTarget(const std::string& text) {
    const auto colon = text.find(':');
    TFault fault;
    fault.Operation = text.substr(0, colon);
    const std::string call = text.substr(colon + 1);
    try {
        std::size_t used = 0;
        fault.Call = std::stoi(call, &used);
        // stoi accepts a prefix such as "3x" with used 1; the size check rejects the rest, and the
        // catch gives stoi's own errors the same message.
        if (used != call.size() || fault.Call < 1)
            throw std::invalid_argument(call);
    } catch (const std::exception&) {
        throw std::invalid_argument("the call number of a fault counts from 1, not \"" + call +
                                    "\"");
    }
    return fault;
}

} // namespace

TFault ParseFault(const std::string& text) {
    const auto first = text.find(':');
    const auto second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
        throw std::invalid_argument("a fault reads OPERATION:N:STATUS[:DESCRIPTION], not \"" +
                                    text + "\"");
    const auto third = text.find(':', second + 1);
    TFault fault = ParseTarget(text.substr(0, second));
    // Without a third colon, third is npos and the length wraps, so the status runs to the end:
    // "Op:2:-1" gives status -1 and no description.
    fault.Status = ParseStatus(text.substr(second + 1, third - second - 1));
    if (third != std::string::npos)
        fault.Description = text.substr(third + 1);
    return fault;
}

TFault ParseKill(const std::string& text) {
    if (std::count(text.begin(), text.end(), ':') != 1)
        throw std::invalid_argument("a kill reads OPERATION:N, not \"" + text + "\"");
    TFault fault = ParseTarget(text);
    fault.Action = TFaultAction::Kill;
    return fault;
}

std::optional<TFault> TFaultPlan::FaultAt(std::string_view operation, int call) const {
    for (const auto& fault : FFaults)
        if (fault.Operation == operation && fault.Call == call)
            return fault;
    return std::nullopt;
}

std::vector<TFault> TFaultPlan::Unfired(const TCallCounter& calls) const {
    std::vector<TFault> unfired;
    std::copy_if(
        FFaults.begin(), FFaults.end(), std::back_inserter(unfired),
        [&calls](const TFault& fault) { return calls.Calls(fault.Operation) < fault.Call; });
    return unfired;
}

} // namespace RefHost
