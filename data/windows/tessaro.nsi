; The installer of Tessaro for Windows: per user, without administrator
; rights, into %LOCALAPPDATA%\Programs\Tessaro. It installs the program, the
; command-line tool, Qt's DLLs (which the user may replace, as the LGPL
; allows), the compiler's runtime DLLs and the licences, a start-menu entry,
; the file association of .01S and .VSIA (where no other program has them)
; and an uninstaller, which takes all of it away again, with the program's
; settings and its private temporary folder.
;
; scripts/test-windows.sh builds it:
;   makensis -DVERSION=1.0 -DSTAGE=FOLDER -DFILES=files.nsh -DOUTFILE=setup.exe tessaro.nsi
; STAGE holds the files to install; FILES lists them for the uninstaller
; (lines "Delete ..." and "RMDir ..."), so that it removes only what was
; installed, whatever else the user put into the folder.

Unicode true
; wine64 and 64-bit Windows run a 64-bit installer; the program is 64-bit.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "LogicLib.nsh"

!define PRODUCT "Tessaro"
!define COMPANY "Varnhold Informatik AG"
!define PROGID "Tessaro.Document"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaro"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Names the class for an extension, unless the system already opens the
; extension with another program.
!macro AssociateIfFree EXTENSION
    ReadRegStr $0 HKCR "${EXTENSION}" ""
    ${If} $0 == ""
    ${OrIf} $0 == "${PROGID}"
        WriteRegStr HKCU "Software\Classes\${EXTENSION}" "" "${PROGID}"
    ${EndIf}
!macroend

; Takes the extension back only where it names our class.
!macro DissociateIfOurs EXTENSION
    ReadRegStr $0 HKCU "Software\Classes\${EXTENSION}" ""
    ${If} $0 == "${PROGID}"
        DeleteRegValue HKCU "Software\Classes\${EXTENSION}" ""
        DeleteRegKey /ifempty HKCU "Software\Classes\${EXTENSION}"
    ${EndIf}
!macroend

Section "Tessaro"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\tessaro.exe" "" "$INSTDIR\tessaro.exe" 0

    ; The same association the program writes at every start.
    WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\tessaro.exe" "%1"'
    WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" '"$INSTDIR\tessaro.exe",0'
    !insertmacro AssociateIfFree ".01S"
    !insertmacro AssociateIfFree ".VSIA"
    ; SHCNE_ASSOCCHANGED: Explorer shows the new icons at once.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\tessaro.exe",0'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"

    DeleteRegKey HKCU "Software\Classes\${PROGID}"
    !insertmacro DissociateIfOurs ".01S"
    !insertmacro DissociateIfOurs ".VSIA"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    ; The settings of each language, and the company's key once empty.
    DeleteRegKey HKCU "Software\${COMPANY}\Tessaro"
    DeleteRegKey HKCU "Software\${COMPANY}\Tessaron"
    DeleteRegKey HKCU "Software\${COMPANY}\Tessarino"
    DeleteRegKey /ifempty HKCU "Software\${COMPANY}"
    ; The private temporary folder: the copies for the mail and of the
    ; hierarchy files read.
    ReadEnvStr $0 "USERNAME"
    ${If} $0 != ""
        RMDir /r "$TEMP\tessaro-$0"
    ${EndIf}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
