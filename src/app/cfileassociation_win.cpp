#include "app/cfileassociation.h"

#include <QDir>

#include <windows.h>

#include <shlobj.h>

#include <string>

namespace tessaro {

namespace {

std::wstring Wide(const QString& str) {
    return str.toStdWString();
}

// The default value of a key, empty when the key or the value is missing or
// is no string.
std::wstring DefaultValue(HKEY hRoot, const std::wstring& strKey) {
    wchar_t szValue[1024] = {};
    DWORD nSize = sizeof(szValue) - sizeof(wchar_t);
    if (::RegGetValueW(hRoot, strKey.c_str(), nullptr,
                       RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, szValue,
                       &nSize) != ERROR_SUCCESS)
        return {};
    return szValue;
}

// Sets the default value of a key (created when missing) to strValue, a
// plain string: nothing in it is expanded. True when it changed.
bool SetDefaultValue(HKEY hRoot, const std::wstring& strKey, const std::wstring& strValue) {
    if (DefaultValue(hRoot, strKey) == strValue)
        return false;
    HKEY hKey = nullptr;
    if (::RegCreateKeyExW(hRoot, strKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                          nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS nStatus =
        ::RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                         static_cast<DWORD>((strValue.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(hKey);
    return nStatus == ERROR_SUCCESS;
}

std::wstring Below(const std::wstring& strKey, const std::wstring& strName) {
    return strKey.empty() ? strName : strKey + L"\\" + strName;
}

// Writes the class and the extensions below hRoot\strClasses; an extension
// that names another class there or below hOther\strOther keeps it.
void Write(const QString& strProgramPath, HKEY hRoot, const std::wstring& strClasses, HKEY hOther,
           const std::wstring& strOther) {
    const QString strCommand = CFileAssociation::OpenCommand(strProgramPath);
    if (strCommand.isEmpty())
        return;
    const std::wstring strProgId = CFileAssociation::kProgId;
    const std::wstring strClass = Below(strClasses, strProgId);
    bool bChanged = SetDefaultValue(hRoot, strClass + L"\\shell\\open\\command", Wide(strCommand));
    const QString strIcon = '"' + QDir::toNativeSeparators(strProgramPath) + "\",0";
    bChanged = SetDefaultValue(hRoot, strClass + L"\\DefaultIcon", Wide(strIcon)) || bChanged;
    for (const wchar_t* pszExtension : CFileAssociation::kExtensions) {
        const std::wstring strOwn = DefaultValue(hRoot, Below(strClasses, pszExtension));
        const std::wstring strSeen = DefaultValue(hOther, Below(strOther, pszExtension));
        const bool bTaken =
            (!strOwn.empty() && strOwn != strProgId) || (!strSeen.empty() && strSeen != strProgId);
        if (!bTaken)
            bChanged =
                SetDefaultValue(hRoot, Below(strClasses, pszExtension), strProgId) || bChanged;
    }
    // Explorer caches the associations: tell it when ours changed.
    if (bChanged)
        ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

} // namespace

void CFileAssociation::Register(const QString& strProgramPath, int) {
    // HKEY_CLASSES_ROOT shows the user's classes over the machine's: an
    // extension another program registered for all users counts too.
    Write(strProgramPath, HKEY_CURRENT_USER, kUserClasses, HKEY_CLASSES_ROOT, L"");
}

void CFileAssociation::RegisterBelow(const QString& strProgramPath, const QString& strClassesKey,
                                     const QString& strOtherClassesKey) {
    Write(strProgramPath, HKEY_CURRENT_USER, Wide(strClassesKey), HKEY_CURRENT_USER,
          Wide(strOtherClassesKey));
}

QString CFileAssociation::OpenCommand(const QString& strProgramPath) {
    const QString strNative = QDir::toNativeSeparators(strProgramPath);
    // "C:\..." or "\\server\share\...": a path relative to the current
    // folder or drive would start another program from elsewhere.
    const bool bAbsolute = (strNative.size() > 3 && strNative[0].isLetter() &&
                            strNative[1] == ':' && strNative[2] == '\\') ||
                           strNative.startsWith("\\\\");
    if (!bAbsolute)
        return {};
    for (const QChar ch : strNative)
        if (ch == '"' || ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return {};
    return '"' + strNative + "\" \"%1\"";
}

} // namespace tessaro
