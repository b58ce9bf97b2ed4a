/*
 * Implements the window and icon services. Each operation runs its body in a lambda inside
 * FCalls.Run under its interface-qualified name, so a thrown error becomes the returned status.
 */
#include "Host/Services/HostWindows.h"

#include "Host/Errors/HostError.h"

namespace RefHost {

HRESULT PLUGIN_STDCALL THostWindows::GetApplicationHandle(HWND* handle) {
    return FCalls.Run("IApplicationWindows.GetApplicationHandle", [&] {
        RequireResultPointer(handle);
        *handle = FHandle ? FHandle() : nullptr;
    });
}

HRESULT PLUGIN_STDCALL THostWindows::BeginModal() {
    return FCalls.Run("IApplicationWindows.BeginModal", [&] {
        // The depth falls again in EndModal, but the count only grows, so it records every modal
        // window ever begun.
        ++FModalDepth;
        ++FModalCount;
    });
}

HRESULT PLUGIN_STDCALL THostWindows::EndModal() {
    return FCalls.Run("IApplicationWindows.EndModal", [&] {
        // A zero depth throws before the decrement, so the depth never goes below zero.
        if (FModalDepth == 0)
            throw EHostError(HostErrorClass, "EndModal without BeginModal");
        --FModalDepth;
    });
}

HRESULT PLUGIN_STDCALL THostIcons::GetSmallIcon(HICON* icon) {
    return FCalls.Run("IApplicationIcons.GetSmallIcon", [&] {
        RequireResultPointer(icon);
        *icon = FSmall;
    });
}

HRESULT PLUGIN_STDCALL THostIcons::GetLargeIcon(HICON* icon) {
    return FCalls.Run("IApplicationIcons.GetLargeIcon", [&] {
        RequireResultPointer(icon);
        *icon = FLarge;
    });
}

} // namespace RefHost
