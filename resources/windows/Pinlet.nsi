; The Windows setup program of Pinlet, made by scripts/package-windows.sh with NSIS (makensis):
;   makensis -DVERSION=1.0.0 -DSOURCE=<folder> -DFILES=<files.nsh> -DICON=<pinlet.ico>
;            -DOUTFILE=<setup.exe> Pinlet.nsi
; SOURCE is the program's folder as it is installed; FILES lists its files and folders (made by
; the same script), which are what the setup program copies and what the uninstaller removes,
; and nothing else.
;
; It installs for the user who runs it, with no administrator's rights asked for: the program in
; %LOCALAPPDATA%\Programs\Pinlet, the Start-menu entry, the optional start at log-in and the
; uninstall entry (HKCU) in the user's own places. Started with an administrator's rights ("Run as
; administrator", or /AllUsers on the command line), it offers an install for all users instead:
; Program Files, the all-users Start menu, HKLM. An upgrade goes into the folder recorded at the
; install. The marker file "Pinlet.installed" beside Pinlet.exe makes the program keep its
; settings in %APPDATA%\Pinlet\Pinlet.ini, never in its own folder.
;
; A running note of the user is asked to close (Pinlet.exe --close saves its memo first) before a
; file is replaced or removed; a note that cannot close stops the setup program or the
; uninstaller before it changes anything. A note an upgrade closed is started again, when the
; setup program has the rights the note had.
; /S installs silently, with the start at log-in off; /D=FOLDER (last) chooses the folder. The
; uninstaller of an install for all users started without an administrator's rights asks Windows
; for them once (/Elevated marks the second start).

; A 64-bit setup program for a 64-bit program: Program Files, not Program Files (x86), and the
; 64-bit registry view, without asking.
Target amd64-unicode

!ifndef VERSION | SOURCE | FILES | ICON | OUTFILE
  !error "VERSION, SOURCE, FILES, ICON and OUTFILE must be given (-DVERSION=... and so on)"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pinlet"
!define MARKER "Pinlet.installed"

; The user's own install unless an administrator chooses otherwise; the setup program asks for
; no rights (a user without an administrator's password installs too) and offers all users only
; when it was started with an administrator's. The folder and the kind of install are read back
; from the uninstall entry, so that an upgrade goes where the earlier install went.
!define MULTIUSER_EXECUTIONLEVEL Standard
!define MULTIUSER_EXECUTIONLEVEL_ALLUSERS
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Pinlet"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
; The uninstaller finds its kind of install itself (un.onInit).
!define MULTIUSER_NOUNINSTALL
!include "MultiUser.nsh"
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "${FILES}"

Name "Pinlet"
OutFile "${OUTFILE}"
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Pinlet"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Pinlet setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "The Pinlet project"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Pinlet.exe"
!define MUI_PAGE_CUSTOMFUNCTION_PRE FinishPagePre
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

LangString NoteNotClosed ${LANG_JAPANESE} "動いているPinletを閉じられませんでした(終了コード $0)。何も変更していません。Pinletのメッセージを確かめてから、もう一度お試しください。$\r$\n$\r$\n$1"
LangString NoteNotClosed ${LANG_ENGLISH} "The running Pinlet could not be closed (exit code $0). Nothing was changed. See what Pinlet says, then try again.$\r$\n$\r$\n$1"
LangString FileInUse ${LANG_JAPANESE} "「$0」は他のプログラム(別のユーザーのPinletかもしれません)が使用中です。何も変更していません。閉じてから、もう一度お試しください。"
LangString FileInUse ${LANG_ENGLISH} "$0 is in use by another program (perhaps another user's Pinlet). Nothing was changed. Close it, then try again."
LangString StartAgain ${LANG_JAPANESE} "Pinletを閉じてから更新しました。スタートメニューから起動してください。"
LangString StartAgain ${LANG_ENGLISH} "Pinlet was closed for the upgrade: start it again from the Start menu."
LangString NeedsAdministrator ${LANG_JAPANESE} "すべてのユーザー向けのPinletのアンインストールには管理者の権限が必要です。何も変更していません。"
LangString NeedsAdministrator ${LANG_ENGLISH} "Uninstalling Pinlet for all users needs an administrator's rights. Nothing was changed."

; Whether an upgrade closed a running note, and the rights (the token's elevation type) that
; note had.
Var NoteWasClosed
Var NoteElevation

Function .onInit
  ; /D=FOLDER on the command line has set $INSTDIR already: the user's choice stays.
  StrCpy $R9 $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $R9 != ""
    StrCpy $INSTDIR $R9
  ${EndIf}
FunctionEnd

Function un.onInit
  ; An install for all users is the one HKLM records in this folder; any other is the user's.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      ; Started from Windows' list of programs with the user's rights: Windows is asked once
      ; for an administrator's (the user sees its prompt), and the uninstaller starts anew.
      ${GetParameters} $2
      ClearErrors
      ${GetOptions} $2 "/Elevated" $3
      ${If} ${Errors}
        StrCpy $3 "/Elevated"
        ${If} ${Silent}
          StrCpy $3 "/S /Elevated"
        ${EndIf}
        ExecShell "runas" "$INSTDIR\Uninstall.exe" "$3"
        Quit
      ${EndIf}
      MessageBox MB_OK|MB_ICONSTOP "$(NeedsAdministrator)" /SD IDOK
      SetErrorLevel 5
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

; The elevation type (1 default, 2 raised, 3 limited) of a process's token, or "" when it cannot
; be read. Takes the process handle on the stack.
Function ElevationOf
  Exch $0
  Push $1
  Push $2
  StrCpy $2 ""
  System::Call 'advapi32::OpenProcessToken(p r0, i 8, *p .r1) i .r0'
  ${If} $0 <> 0
    System::Call 'advapi32::GetTokenInformation(p r1, i 18, *i .r2, i 4, *i .r0) i .r0'
    ${If} $0 = 0
      StrCpy $2 ""
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  StrCpy $0 $2
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; The elevation type of a running $INSTDIR\Pinlet.exe (a note of this user, as only those answer
; --close), or "" when none runs or none can be read: an upgrade starts the note again only with
; the rights it had.
Function RunningNoteElevation
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $5 ""
  System::Alloc 16384
  Pop $1
  System::Call 'psapi::EnumProcesses(p r1, i 16384, *i .r2) i .r0'
  ${If} $0 <> 0
    StrCpy $3 0
    ${DoWhile} $3 < $2
      IntPtrOp $4 $1 + $3
      System::Call '*$4(i .r0)'
      ; PROCESS_QUERY_LIMITED_INFORMATION
      System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r0) p .r4'
      ${If} $4 P<> 0
        System::Call 'kernel32::QueryFullProcessImageNameW(p r4, i 0, w .r0, *i ${NSIS_MAX_STRLEN})'
        ${If} $0 == "$INSTDIR\Pinlet.exe"
          Push $4
          Call ElevationOf
          Pop $5
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r4)'
      ${EndIf}
      IntOp $3 $3 + 4
    ${Loop}
  ${EndIf}
  System::Free $1
  StrCpy $0 $5
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

Function OwnElevation
  Push $0
  System::Call 'kernel32::GetCurrentProcess() p .r0'
  Push $0
  Call ElevationOf
  Exch
  Pop $0
FunctionEnd

; A non-empty folder that holds no earlier installed Pinlet is another program's or the user's:
; Pinlet goes into a folder of its own inside it, so that nothing of theirs is overwritten and
; the uninstaller can remove Pinlet's folder whole.
Function ChooseOwnFolder
  ${Do}
    ${If} ${FileExists} "$INSTDIR\${MARKER}"
      ${Break}
    ${EndIf}
    ; 1: the folder holds something.
    ${DirState} $INSTDIR $0
    ${If} $0 <> 1
      ${Break}
    ${EndIf}
    StrCpy $INSTDIR "$INSTDIR\Pinlet"
  ${Loop}
FunctionEnd

; Asks the user's note of this copy to save and close. Aborts, having changed nothing, when a
; note runs and cannot close.
!macro CloseRunningNote UN
Function ${UN}CloseRunningNote
  StrCpy $NoteWasClosed 0
  ${IfNot} ${FileExists} "$INSTDIR\Pinlet.exe"
    Return
  ${EndIf}
  !if "${UN}" == ""
    Call RunningNoteElevation
    Pop $NoteElevation
  !endif
  ; 0: the note saved and ended; 1: no note runs; 3: a note runs but did not answer within
  ; 3 s (a busy machine): asked again twice, 2 s apart, and one that has ended meanwhile was
  ; closed by the first request. 4, a note that could not save, is the user's to see to.
  StrCpy $2 0
  ${Do}
    DetailPrint '"$INSTDIR\Pinlet.exe" --close'
    nsExec::ExecToStack '"$INSTDIR\Pinlet.exe" --close'
    Pop $0
    Pop $1
    ${If} $0 != 3
    ${OrIf} $2 >= 2
      ${Break}
    ${EndIf}
    IntOp $2 $2 + 1
    Sleep 2000
  ${Loop}
  ${If} $0 == 0
    StrCpy $NoteWasClosed 1
  ${ElseIf} $0 == 1
    ${If} $2 > 0
      StrCpy $NoteWasClosed 1
    ${EndIf}
  ${Else}
    DetailPrint "$(NoteNotClosed)"
    MessageBox MB_OK|MB_ICONSTOP "$(NoteNotClosed)" /SD IDOK
    SetErrorLevel 3
    Abort
  ${EndIf}
FunctionEnd
!macroend
!insertmacro CloseRunningNote ""
!insertmacro CloseRunningNote "un."

; Each file of the install that is there already must be free to be replaced or removed: one in
; use (another user's note, say) stops before anything is changed.
!macro CheckFileFree FILE
  ${If} ${FileExists} "$INSTDIR\${FILE}"
    ClearErrors
    FileOpen $1 "$INSTDIR\${FILE}" a
    ${If} ${Errors}
      StrCpy $0 "$INSTDIR\${FILE}"
      Goto file_in_use
    ${EndIf}
    FileClose $1
  ${EndIf}
!macroend
!macro CheckFilesFree UN
Function ${UN}CheckFilesFree
  !insertmacro PINLET_FILES CheckFileFree
  !insertmacro CheckFileFree "${MARKER}"
  !insertmacro CheckFileFree "Uninstall.exe"
  Return
file_in_use:
  DetailPrint "$(FileInUse)"
  MessageBox MB_OK|MB_ICONSTOP "$(FileInUse)" /SD IDOK
  !if "${UN}" == ""
    Call StartNoteAgain
  !endif
  SetErrorLevel 4
  Abort
FunctionEnd
!macroend
!insertmacro CheckFilesFree ""
!insertmacro CheckFilesFree "un."

!macro InstallFile FILE
  File "/oname=$INSTDIR\${FILE}" "${SOURCE}\${FILE}"
!macroend
!macro MakeFolder FOLDER
  CreateDirectory "$INSTDIR\${FOLDER}"
!macroend
!macro RemoveFile FILE
  Delete "$INSTDIR\${FILE}"
!macroend
!macro RemoveFolder FOLDER
  RMDir "$INSTDIR\${FOLDER}"
!macroend

; Started again only with the rights the note had, so that it keeps its memo where it did and is
; never run with rights its user did not start it with.
Function StartNoteAgain
  ${If} $NoteWasClosed = 1
    Call OwnElevation
    Pop $0
    ${If} $0 == $NoteElevation
    ${AndIf} $0 != ""
      Exec '"$INSTDIR\Pinlet.exe"'
    ${Else}
      DetailPrint "$(StartAgain)"
      MessageBox MB_OK|MB_ICONINFORMATION "$(StartAgain)" /SD IDOK
    ${EndIf}
  ${EndIf}
FunctionEnd

; The finish page offers to start the note only to a setup program running with the user's own
; rights (not raised by an administrator's), and not when an upgrade has started it again.
Function FinishPagePre
  Call OwnElevation
  Pop $0
  ${If} $0 == 2
  ${OrIf} $NoteWasClosed = 1
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

Section "Pinlet" SecProgram
  SectionIn RO
  Call ChooseOwnFolder
  Call CloseRunningNote
  Call CheckFilesFree
  SetOutPath "$INSTDIR"
  !insertmacro PINLET_FOLDERS MakeFolder
  !insertmacro PINLET_FILES InstallFile
  FileOpen $0 "$INSTDIR\${MARKER}" w
  FileWrite $0 "Installed by the setup program: Pinlet keeps its settings in %APPDATA%\Pinlet\Pinlet.ini.$\r$\n"
  FileClose $0
  CreateShortcut "$SMPROGRAMS\Pinlet.lnk" "$INSTDIR\Pinlet.exe"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; SHCTX is HKCU for the user's install, HKLM for all users' (MultiUser.nsh).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Pinlet"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Pinlet.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  Call StartNoteAgain
SectionEnd

; Off unless chosen: a note that starts with every log-in is the user's choice.
Section /o "Start Pinlet at log-in" SecStartup
  CreateShortcut "$SMSTARTUP\Pinlet.lnk" "$INSTDIR\Pinlet.exe"
SectionEnd

Section "Uninstall"
  ; The settings in each user's %APPDATA%\Pinlet hold their memo: they stay.
  Call un.CloseRunningNote
  Call un.CheckFilesFree
  Delete "$SMSTARTUP\Pinlet.lnk"
  Delete "$SMPROGRAMS\Pinlet.lnk"
  !insertmacro PINLET_FILES RemoveFile
  Delete "$INSTDIR\${MARKER}"
  Delete "$INSTDIR\Uninstall.exe"
  !insertmacro PINLET_FOLDERS_DEEPEST_FIRST RemoveFolder
  ; Only when empty: what others put there stays.
  RMDir "$INSTDIR"
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
