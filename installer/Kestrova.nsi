; KestrovaSetup.exe: installs Kestrova for the whole machine. The screen saver goes into the
; system folder, where the display settings list it; its two companions and the help page go into
; Program Files\Tavrenith\Kestrova. For the installing user it records that folder and the setup's
; own file name (whose trailing digits carry an affiliate number), and can make Kestrova the
; current screen saver. Uninstall takes back everything the setup made and nothing of the user's
; own settings. Both run silently with /S and end with a non-zero status when they fail.
;
; makensis -DPROGRAMS=<folder of Kestrova.scr, weblaunch.exe, saverconfig.exe>
;          -DHELP_PAGE=<help.htm> -DVERSION=<major.minor> -DOUTFILE=<KestrovaSetup.exe> Kestrova.nsi

; A 64-bit setup: it writes the 64-bit system folder and registry view directly, without the
; redirection a 32-bit program meets.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Kestrova"
!define PUBLISHER "Tavrenith"
!define SETTINGS_KEY "Software\Tavrenith\Kestrova"
!define MAKER_KEY "Software\Tavrenith"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SAVER_FILE "Kestrova.scr"
!define UNINSTALLER "Uninstall Kestrova.exe"
!define SETTINGS_LINK "$SMPROGRAMS\Kestrova Settings.lnk"
; In the program's folder, where every account may open it: the screen saver settings with
; Kestrova chosen, as the system's own Install command of a screen saver file opens them.
!define CHOOSE_LINK "Choose Kestrova as Screen Saver.lnk"
!define WEB_LINK "$SMPROGRAMS\Kestrova on the Web.lnk"
; The exit status of a setup or uninstall that had to stop.
!define FAILED 2

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tavrenith\Kestrova"
; A second install goes where the first one went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PUBLISHER} ${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 ProductName "${PRODUCT}"
VIAddVersionKey /LANG=1033 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=1033 FileDescription "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 FileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 LegalCopyright "Copyright (C) 2025 ${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_WELCOMEPAGE_TEXT "Setup will install ${PRODUCT}, a space screen saver, on your \
computer.$\r$\n$\r$\nIf ${PRODUCT} is running, close it first.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE skipFolderOnUpdate
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} has been installed on your computer.$\r$\n$\r$\n\
Its settings open from ${PRODUCT} Settings in the Start menu, or from the screen saver settings \
of Windows."
; For the user at the desktop, also when another account approved the setup: ticked then, as that
; user's screen saver was left for them to choose.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the screen saver settings to choose ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_RUN_FUNCTION openScreenSaverSettings
!define MUI_PAGE_CUSTOMFUNCTION_SHOW finishShown
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} has been removed from your computer.$\r$\n$\r$\n\
Your own ${PRODUCT} settings were left in place: the three boxes of its settings and its start \
counts (HKEY_CURRENT_USER\${SETTINGS_KEY}). They come back into use if you install ${PRODUCT} \
again."
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "English"

; The folder of an earlier install that this setup moves away from; empty otherwise (always in the
; uninstaller).
Var previousFolder
; 1 when the setup runs under another account than the user's at the desktop: a standard user gave
; an administrator's password when Windows asked for approval. The per-user values then stay out
; of that account's profile, which is not the user's.
Var otherAccount

; ---------------------------------------------------------------------------------------------
; Shared by setup and uninstall: one macro, expanded once for each side (NSIS keeps the two apart).

; Stops while a Kestrova program holds one of its files (a running saver, preview or settings
; sheet): a program file in use can be neither replaced nor removed. Asks the user to close it and
; tries again; Cancel, or any silent run, ends with the failure status and changes nothing.
!macro KEEP_IF_IN_USE path
    ${If} ${FileExists} "${path}"
        ClearErrors
        FileOpen $1 "${path}" a
        ${If} ${Errors}
            StrCpy $0 "${path}"
        ${Else}
            FileClose $1
        ${EndIf}
    ${EndIf}
!macroend
!macro WAIT_FOR_CLOSED_PROGRAMS un
Function ${un}waitForClosedPrograms
    ${Do}
        StrCpy $0 ""
        !insertmacro KEEP_IF_IN_USE "$SYSDIR\${SAVER_FILE}"
        !insertmacro KEEP_IF_IN_USE "$INSTDIR\weblaunch.exe"
        !insertmacro KEEP_IF_IN_USE "$INSTDIR\saverconfig.exe"
        ${If} $previousFolder != ""
            !insertmacro KEEP_IF_IN_USE "$previousFolder\weblaunch.exe"
            !insertmacro KEEP_IF_IN_USE "$previousFolder\saverconfig.exe"
        ${EndIf}
        ${If} $0 == ""
            Return
        ${EndIf}
        DetailPrint "In use: $0"
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is running: its screen saver, \
its preview or its settings are open.$\r$\n$\r$\nClose them, then choose Retry." /SD IDCANCEL \
            IDRETRY retry
        SetErrorLevel ${FAILED}
        Abort "${PRODUCT} is running; nothing was changed."
      retry:
    ${Loop}
FunctionEnd
!macroend
!insertmacro WAIT_FOR_CLOSED_PROGRAMS ""
!insertmacro WAIT_FOR_CLOSED_PROGRAMS "un."

; Sets otherAccount: compares this process's account with the user of the session it runs in (the
; user at the desktop). When the session's user cannot be read, the two are taken to be the same.
!macro FIND_OTHER_ACCOUNT un
Function ${un}findOtherAccount
    StrCpy $otherAccount 0
    ; WTSQuerySessionInformation on this server (0) and session (-1): user name (5), domain (7).
    System::Call 'wtsapi32::WTSQuerySessionInformationW(p 0, i -1, i 5, *p .r0, *i .r1) i .r2'
    ${If} $2 == 0
        Return
    ${EndIf}
    System::Call 'kernel32::lstrcpynW(w .r3, p r0, i ${NSIS_MAX_STRLEN})'
    System::Call 'wtsapi32::WTSFreeMemory(p r0)'
    StrCpy $4 ""
    System::Call 'wtsapi32::WTSQuerySessionInformationW(p 0, i -1, i 7, *p .r0, *i .r1) i .r2'
    ${If} $2 != 0
        System::Call 'kernel32::lstrcpynW(w .r4, p r0, i ${NSIS_MAX_STRLEN})'
        System::Call 'wtsapi32::WTSFreeMemory(p r0)'
    ${EndIf}
    StrCpy $6 ${NSIS_MAX_STRLEN}
    System::Call 'advapi32::GetUserNameW(w .r5, *i r6) i .r2'
    ${If} $2 == 0
        Return
    ${EndIf}
    ReadEnvStr $6 USERDOMAIN
    ${If} $3 != $5
        StrCpy $otherAccount 1
    ${ElseIf} $4 != ""
    ${AndIf} $6 != ""
    ${AndIf} $4 != $6
        StrCpy $otherAccount 1
    ${EndIf}
FunctionEnd
!macroend
!insertmacro FIND_OTHER_ACCOUNT ""
!insertmacro FIND_OTHER_ACCOUNT "un."

; Whether a screen saver path ($0) names Kestrova's installed saver, in any form Windows stores it:
; long or short, with environment variables such as %SystemRoot%, in any case. Both sides are
; brought to their expanded short form and compared without regard to case (StrCmp); a path whose
; file is missing has no short form and names nothing.
!macro NAMES_KESTROVA un
Function ${un}namesKestrova
    ExpandEnvStrings $1 $0
    GetFullPathName /SHORT $1 $1
    GetFullPathName /SHORT $2 "$SYSDIR\${SAVER_FILE}"
    ${If} $1 != ""
    ${AndIf} $1 == $2
        Push 1
    ${Else}
        Push 0
    ${EndIf}
FunctionEnd
!macroend
!insertmacro NAMES_KESTROVA ""
!insertmacro NAMES_KESTROVA "un."

; ---------------------------------------------------------------------------------------------
; Setup

Function .onInit
    SetShellVarContext all
    SetRegView 64
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        MessageBox MB_OK|MB_ICONSTOP "Installing ${PRODUCT} needs administrator rights.$\r$\n\
Start the setup again and allow it to make changes." /SD IDOK
        SetErrorLevel 740 ; what Windows reports for a program that needs elevation
        Quit
    ${EndIf}
    Call findOtherAccount
FunctionEnd

Function finishShown
    ${If} $otherAccount == 1
        SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_CHECKED} 0
    ${EndIf}
FunctionEnd

; Through the desktop's shell, which runs unelevated as the user at the desktop: explorer.exe
; hands what it is given to the shell that is running and ends. This setup itself may run as the
; account that approved it, whose screen saver is not the user's.
Function openScreenSaverSettings
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\${CHOOSE_LINK}"'
FunctionEnd

; An update keeps the folder of the first install: no folder to choose.
Function skipFolderOnUpdate
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        Abort
    ${EndIf}
FunctionEnd

Function failed
    Pop $0
    DetailPrint $0
    MessageBox MB_OK|MB_ICONSTOP "$0" /SD IDOK
    SetErrorLevel ${FAILED}
    Abort
FunctionEnd

; Whether a folder ($0) may take Kestrova's files, so that nothing of another program is
; overwritten or later removed: it does not exist yet, is empty, or holds Kestrova (its
; uninstaller, or it is the recorded folder of the earlier install). Pushes 1 or 0.
Function folderTakesKestrova
    ${IfNot} ${FileExists} "$0\*.*"
    ${OrIf} ${FileExists} "$0\${UNINSTALLER}"
        Push 1
        Return
    ${EndIf}
    ${If} $previousFolder != ""
        GetFullPathName /SHORT $1 $0
        GetFullPathName /SHORT $2 $previousFolder
        ${If} $1 == $2
            Push 1
            Return
        ${EndIf}
    ${EndIf}
    FindFirst $1 $2 "$0\*.*"
    ${DoWhile} $2 != ""
        ${If} $2 != "."
        ${AndIf} $2 != ".."
            FindClose $1
            Push 0
            Return
        ${EndIf}
        FindNext $1 $2
    ${Loop}
    FindClose $1
    Push 1
FunctionEnd

; A chosen folder that holds files of its own gets a Kestrova folder inside it, as the folder page
; does when the user browses to a folder.
Function chooseInstallFolder
    StrCpy $0 $INSTDIR
    Call folderTakesKestrova
    Pop $1
    ${If} $1 == 0
        StrCpy $INSTDIR "$INSTDIR\${PRODUCT}"
        StrCpy $0 $INSTDIR
        Call folderTakesKestrova
        Pop $1
        ${If} $1 == 0
            Push "$INSTDIR holds files of another program. Choose another folder for ${PRODUCT}."
            Call failed
        ${EndIf}
    ${EndIf}
    DetailPrint "Installing into $INSTDIR"
FunctionEnd

; After a move to another folder: the earlier folder's files of the setup go, and the folder with
; its Tavrenith parent when that leaves them empty.
Function removePreviousFolder
    ${If} $previousFolder == ""
        Return
    ${EndIf}
    GetFullPathName /SHORT $1 $previousFolder
    GetFullPathName /SHORT $2 $INSTDIR
    ${If} $1 == $2
    ${OrIf} $1 == ""
        Return
    ${EndIf}
    Delete "$previousFolder\weblaunch.exe"
    Delete "$previousFolder\saverconfig.exe"
    Delete "$previousFolder\help.htm"
    Delete "$previousFolder\${UNINSTALLER}"
    Delete "$previousFolder\${CHOOSE_LINK}"
    RMDir "$previousFolder"
    ${GetParent} "$previousFolder" $0
    ${GetFileName} $0 $1
    ${If} $1 == "${PUBLISHER}"
        RMDir $0
    ${EndIf}
    DetailPrint "Moved from $previousFolder"
    ClearErrors ; what could not go stays, as with any file the user put there
FunctionEnd

Section "${PRODUCT} (required)" secProgram
    SectionIn RO
    ReadRegStr $previousFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
    Call chooseInstallFolder
    Call waitForClosedPrograms

    ; The uninstaller and its entry come first, so that a setup that stops half-way can be undone
    ; from the list.
    ClearErrors
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\${SAVER_FILE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${If} ${Errors}
        Push "${PRODUCT} could not be added to the installed programs."
        Call failed
    ${EndIf}

    SetOutPath "$SYSDIR"
    File "${PROGRAMS}\${SAVER_FILE}"
    SetOutPath "$INSTDIR"
    File "${PROGRAMS}\weblaunch.exe"
    File "${PROGRAMS}\saverconfig.exe"
    File "${HELP_PAGE}"
    ${If} ${Errors}
        Push "The files of ${PRODUCT} could not be written."
        Call failed
    ${EndIf}
    Call removePreviousFolder

    ; The user's own values in this key are left as they are. The machine-wide copy serves every
    ; user whose own key lacks the two values, the user at the desktop among them when another
    ; account approved the setup: that account's profile gets nothing.
    WriteRegStr HKLM "${SETTINGS_KEY}" "AppDir" "$INSTDIR"
    WriteRegStr HKLM "${SETTINGS_KEY}" "InstallerFilename" "$EXEFILE"
    ${If} $otherAccount == 0
        WriteRegStr HKCU "${SETTINGS_KEY}" "AppDir" "$INSTDIR"
        WriteRegStr HKCU "${SETTINGS_KEY}" "InstallerFilename" "$EXEFILE"
    ${EndIf}
    CreateShortcut "${SETTINGS_LINK}" "$INSTDIR\saverconfig.exe" "" "$SYSDIR\${SAVER_FILE}" 0
    CreateShortcut "${WEB_LINK}" "$INSTDIR\weblaunch.exe" "-homepage"
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "$SYSDIR" "/M=${SAVER_FILE} /S=0K /G=0" $3 $1 $2
    IntOp $0 $0 + $3
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    CreateShortcut "$INSTDIR\${CHOOSE_LINK}" "$SYSDIR\rundll32.exe" \
        "desk.cpl,InstallScreenSaver $SYSDIR\${SAVER_FILE}"
    ${If} ${Errors}
        Push "The settings or Start menu links of ${PRODUCT} could not be written."
        Call failed
    ${EndIf}
SectionEnd

; What was chosen before is kept in the uninstall entry, so that uninstall can give it back.
Section "Make ${PRODUCT} the current screen saver" secSelect
    ${If} $otherAccount == 1
        ; Not this account's choice to make: the finish page opens the user's own settings.
        DetailPrint "The screen saver is left for the user at the desktop to choose."
        Return
    ${EndIf}
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    Call namesKestrova
    Pop $1
    ${If} $1 == 0
        DeleteRegValue HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver"
        DeleteRegValue HKLM "${UNINSTALL_KEY}" "PreviousScreenSaveActive"
        ClearErrors
        ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
        ${IfNot} ${Errors}
            WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver" $0
        ${EndIf}
        ClearErrors
        ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
        ${IfNot} ${Errors}
            WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousScreenSaveActive" $0
        ${EndIf}
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "SelectedScreenSaver" 1
    ${EndIf}
    ClearErrors
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\${SAVER_FILE}"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
    ${If} ${Errors}
        Push "${PRODUCT} could not be made the current screen saver."
        Call failed
    ${EndIf}
    ; Tell the running session, not only the next logon.
    System::Call "user32::SystemParametersInfoW(i 17, i 1, p 0, i 3)" ; SPI_SETSCREENSAVEACTIVE
SectionEnd

; ---------------------------------------------------------------------------------------------
; Uninstall

Function un.onInit
    SetShellVarContext all
    SetRegView 64
    Call un.findOtherAccount
FunctionEnd

Section "Uninstall"
    Call un.waitForClosedPrograms

    ; Whether the user's screen saver is still Kestrova, asked while its file is there.
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    Call un.namesKestrova
    Pop $R0

    ClearErrors
    Delete "$SYSDIR\${SAVER_FILE}"
    Delete "$INSTDIR\weblaunch.exe"
    Delete "$INSTDIR\saverconfig.exe"
    Delete "$INSTDIR\help.htm"
    Delete "$INSTDIR\${UNINSTALLER}"
    Delete "$INSTDIR\${CHOOSE_LINK}"
    Delete "${SETTINGS_LINK}"
    Delete "${WEB_LINK}"
    ${If} ${Errors}
        DetailPrint "Some files of ${PRODUCT} could not be removed."
        MessageBox MB_OK|MB_ICONSTOP "Some files of ${PRODUCT} could not be removed." /SD IDOK
        SetErrorLevel ${FAILED}
        Abort
    ${EndIf}
    ; Folders go only when empty: what else the user put there stays.
    RMDir "$INSTDIR"
    ${GetParent} "$INSTDIR" $0
    ${GetFileName} $0 $1
    ${If} $1 == "${PUBLISHER}"
        RMDir $0
    ${EndIf}

    ; The screen saver choice goes back to what it was, but only while it still names Kestrova, and
    ; only in the profile of the user at the desktop.
    ${If} $R0 == 1
    ${AndIf} $otherAccount == 0
        ReadRegDWORD $2 HKLM "${UNINSTALL_KEY}" "SelectedScreenSaver"
        ClearErrors
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver"
        ${If} ${Errors}
            DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
        ${Else}
            WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $0
        ${EndIf}
        ${If} $2 == 1
            ClearErrors
            ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "PreviousScreenSaveActive"
            ${If} ${Errors}
                DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
            ${Else}
                WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" $0
            ${EndIf}
        ${EndIf}
    ${EndIf}

    ; Only the setup's two values go: the key stays while the user's own settings are in it.
    DeleteRegValue HKLM "${SETTINGS_KEY}" "AppDir"
    DeleteRegValue HKLM "${SETTINGS_KEY}" "InstallerFilename"
    DeleteRegKey /ifempty HKLM "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKLM "${MAKER_KEY}"
    ${If} $otherAccount == 0
        DeleteRegValue HKCU "${SETTINGS_KEY}" "AppDir"
        DeleteRegValue HKCU "${SETTINGS_KEY}" "InstallerFilename"
        DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}"
        DeleteRegKey /ifempty HKCU "${MAKER_KEY}"
    ${EndIf}

    ; This uninstaller runs from a copy in a folder of the temporary folder, which Windows removes
    ; at its next start: the copy first, then (asked for here, after it) the emptied folder.
    ${GetFileName} "$EXEDIR" $0
    StrCpy $0 $0 4
    ${If} $0 == "~nsu"
        RMDir /REBOOTOK "$EXEDIR"
        SetRebootFlag false
    ${EndIf}

    ; Last, so that an uninstall that stopped early can be run again from the list.
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
