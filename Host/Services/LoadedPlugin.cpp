/*
 * Starts and stops one plug-in: the constructor loads its library and calls the entry function,
 * and Unload undoes those steps in reverse order. DescribeFailure turns a failing status and the
 * thread's error information into readable text.
 */
#include "Host/Services/LoadedPlugin.h"

#include "Platform/ErrorInfo.h"
#include "Platform/Locale.h"
#include "Platform/SysString.h"

#include <cstdio>

namespace RefHost {

std::string DescribeFailure(HRESULT status) {
    char code[16];
    // Ten characters and the terminator fit in the 16 bytes.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return code;
    TSysString source;
    TSysString description;
    info->GetSource(source.Out());
    info->GetDescription(description.Out());
    info->Release();
    return std::string(code) + " (" + Platform::Utf16ToUtf8(source.Text()) + ": " +
           Platform::Utf16ToUtf8(description.Text()) + ")";
}

TLoadedPlugin::TLoadedPlugin(const std::string& path, ICore* core)
    : FLibrary(std::make_unique<TPluginLibrary>(path)) {
    const HRESULT status = FLibrary->Entry()(core, &FPlugin);
    if (status < 0 || FPlugin == nullptr) {
        const std::string reason = "The plug-in \"" + path + "\" refused to start: " +
                                   (status < 0 ? DescribeFailure(status) : "no IPlugin");
        // A failed entry call may still have handed out an IPlugin, so it is released before the
        // library goes.
        if (FPlugin)
            FPlugin->Release();
        FPlugin = nullptr;
        // The done function runs while the library is still loaded; the library is unloaded when
        // FLibrary is destroyed as the exception leaves the constructor.
        FLibrary->Done()();
        throw EPluginRefused(status < 0 ? status : E_NOINTERFACE, reason);
    }
}

TLoadedPlugin::~TLoadedPlugin() {
    Unload();
}

std::u16string TLoadedPlugin::Name() const {
    TSysString name;
    if (FPlugin == nullptr || FPlugin->GetName(name.Out()) < 0)
        return {};
    return name.Text();
}

HRESULT TLoadedPlugin::Unload() {
    // A second Unload, such as the destructor's after an explicit one, finds no library and
    // returns S_OK.
    if (!FLibrary)
        return S_OK;
    HRESULT status = S_OK;
    if (FPlugin) {
        IDestroyNotify* notify = nullptr;
        if (FPlugin->QueryInterface(IID_IDestroyNotify, reinterpret_cast<void**>(&notify)) >= 0 &&
            notify) {
            // Shutdown comes before the final Release, and the done function comes before the
            // library is unloaded, so the plug-in's code is still loaded when each of them runs.
            status = notify->Shutdown();
            notify->Release();
        }
        FPlugin->Release();
        FPlugin = nullptr;
    }
    FLibrary->Done()();
    FLibrary.reset();
    return status;
}

} // namespace RefHost
