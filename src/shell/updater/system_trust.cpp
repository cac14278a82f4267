#include "shell/updater/system_trust.h"

#ifdef Q_OS_WIN
#include <windows.h>
// windows.h first: the trust headers rely on its types.
#include <softpub.h>
#include <wintrust.h>

#include <string>

namespace hc {

bool systemTrustsSignature(void* fileHandle, const QString& path) {
    const std::wstring name = path.toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = name.c_str();
    fileInfo.hFile = static_cast<HANDLE>(fileHandle);
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);
    const LONG verdict = WinVerifyTrust(noWindow, &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE; // releases what the check held
    WinVerifyTrust(noWindow, &action, &data);
    return verdict == ERROR_SUCCESS;
}

} // namespace hc

#endif
