// HostCall: the boundary wrapper around the body of every host operation.
//
// THostCalls::Run(operation, body) counts the call (the counts are the host's, over its life) and
// asks the fault plan whether a fault is scheduled for it: a failure returns its status with its
// error information without running the body; a kill ends the process there with SIGKILL (POSIX
// only, as is the host). Otherwise it runs the body and returns S_OK, or turns what the body throws
// into a failing status with error information set through the platform (CreateErrorInfo,
// SetErrorInfo):
//   EHostError            -> the class-name code of its class, its message as description;
//   std::bad_alloc        -> E_OUTOFMEMORY;
//   any other exception   -> E_FAIL (with its message when it has one).
// The error information's source is "refhost"; nothing ever escapes to the caller. Every call
// is also reported to the observer (HostEvents.h), on entry and on return. Host thread only.
#pragma once

#include "Host/Services/HostEvents.h"
#include "Host/TestBench/CallCounts.h"
#include "Host/TestBench/FaultPlan.h"

#include "Platform/PlatformTypes.h"

#include <string>
#include <string_view>

namespace RefHost {

class THostCalls {
public:
    THostCalls(TFaultPlan& faults, THostEvents& events) : FFaults(faults), FEvents(events) {}

    template <class TBody> HRESULT Run(const char* operation, TBody&& body) noexcept {
        try {
            FEvents.Called(operation);
            const TReturnNotice notice{FEvents, operation};
            if (auto fault = FFaults.FaultAt(operation, FCounts.Count(operation))) {
                if (fault->Action == TFaultAction::Kill)
                    Kill();
                return Fail(fault->Status, fault->Description);
            }
            body();
            return S_OK;
        } catch (...) {
            return Failed();
        }
    }

    THostEvents& Events() const { return FEvents; }
    // How often each host operation has been called.
    const TCallCounter& Counts() const { return FCounts; }

    // Makes `description` the thread's error information and returns `status`.
    static HRESULT Fail(HRESULT status, std::string_view description);

private:
    struct TReturnNotice {
        THostEvents& Events;
        const char* Operation;
        ~TReturnNotice() { Events.Returned(Operation); }
    };

    // Ends the process at once, as SIGKILL from outside would: no handler, no cleanup.
    [[noreturn]] static void Kill() noexcept;
    // Translates the exception in flight.
    static HRESULT Failed() noexcept;

    TFaultPlan& FFaults;
    THostEvents& FEvents;
    TCallCounter FCounts;
};

} // namespace RefHost
