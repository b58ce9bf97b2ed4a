// FaultPlan: the test bench's scheduled faults in host operations.
//
// A fault names one host operation ("IHostServer.ExecuteSQL"), which of its calls it strikes
// (the Nth, counted from 1 over the host's life) and what happens there: the call fails with a
// status and error information, or the process kills itself with SIGKILL as the call begins,
// with no cleanup, exactly like a kill from outside. A fault fires once. Calls are counted where
// they cross into the host (HostCall.h), and the plan is asked with each call's number. Text
// forms, as on the command line:
//   --fail OPERATION:N:STATUS[:DESCRIPTION]   (ParseFault)
//   --kill OPERATION:N                        (ParseKill)
// STATUS is a number (0x80004005, -2147467259) or an exception class name, which stands for its
// class-name code (EDatabaseError, EConvertError, ...). Invalid text throws
// std::invalid_argument with a readable message. A fault whose call never comes stays unfired;
// a bench can ask which. One thread at a time.
#pragma once

#include "Host/TestBench/CallCounts.h"
#include "Platform/PlatformTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RefHost {

enum class TFaultAction { Fail, Kill };

struct TFault {
    std::string Operation;
    int Call = 1;
    HRESULT Status = 0; // of a failure
    std::string Description;
    TFaultAction Action = TFaultAction::Fail;
};

TFault ParseFault(const std::string& text);
TFault ParseKill(const std::string& text);

class TFaultPlan {
public:
    void Add(TFault fault) { FFaults.push_back(std::move(fault)); }

    // The fault scheduled for call `call` (counted from 1) of `operation`, if any.
    std::optional<TFault> FaultAt(std::string_view operation, int call) const;
    // The faults whose call has not come (yet) by the counts of `calls`: the operation was
    // called fewer times, or its name is misspelt and it never is.
    std::vector<TFault> Unfired(const TCallCounter& calls) const;

private:
    std::vector<TFault> FFaults;
};

} // namespace RefHost
