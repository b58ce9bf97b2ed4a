// VersionInfoProbe: the version resource of a module as Windows reads it (GetFileVersionInfoW,
// VerQueryValueW), for version-resource-test.sh, which runs it under Wine on the built DLL and
// on the one in the Windows package.
//
// Usage: VersionInfoProbe FILE. Prints the fixed file and product versions and the file type,
// then each string value of the U.S. English Unicode table, one "Name=value" a line; a value the
// table lacks prints as "Name: missing". Exits 0 when the file has a version resource, 1 when
// it has none, 2 on a usage error.
#include "Platform/Locale.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The string values every version resource of ours holds.
constexpr const wchar_t* StringNames[] = {L"CompanyName",  L"FileDescription", L"FileVersion",
                                          L"InternalName", L"LegalCopyright",  L"OriginalFilename",
                                          L"ProductName",  L"ProductVersion"};

std::string Utf8(const std::wstring& text) {
    return Platform::Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

void PrintVersion(const char* name, DWORD high, DWORD low) {
    std::printf("%s %u.%u.%u.%u\n", name, unsigned{HIWORD(high)}, unsigned{LOWORD(high)},
                unsigned{HIWORD(low)}, unsigned{LOWORD(low)});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: VersionInfoProbe FILE\n", stderr);
        return 2;
    }
    const std::u16string path16 = Platform::FromAnsiCodePage(argv[1]);
    const std::wstring path(path16.begin(), path16.end());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<BYTE> data(size);
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
        std::printf("no version resource (error %lu)\n", GetLastError());
        return 1;
    }
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        std::puts("no fixed file information");
        return 1;
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    PrintVersion("FILEVERSION", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    PrintVersion("PRODUCTVERSION", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    std::printf("FILETYPE %s\n", fixed->dwFileType == VFT_DLL ? "DLL" : "not a DLL");
    for (const wchar_t* name : StringNames) {
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (VerQueryValueW(data.data(), key.c_str(), &value, &length) && length > 0)
            std::printf("%s=%s\n", Utf8(name).c_str(),
                        Utf8(static_cast<const wchar_t*>(value)).c_str());
        else
            std::printf("%s: missing\n", Utf8(name).c_str());
    }
    return 0;
}
