; The Windows setup program of Pinlet, made by scripts/package-windows.sh with NSIS (makensis):
;   makensis -DVERSION=1.0.0 -DSOURCE=<portable folder> -DICON=<pinlet.ico> -DOUTFILE=<setup.exe>
;            Pinlet.nsi
; It copies the portable folder into Program Files, adds a Start-menu entry, optionally a start at
; log-in, and an uninstaller in Windows' list of programs. The marker file "Pinlet.installed" it
; leaves beside Pinlet.exe makes the program keep its settings in %APPDATA%\Pinlet\Pinlet.ini:
; Program Files belongs to every user of the machine and is not theirs to write.
; /S installs silently, with the start at log-in off.

; A 64-bit setup program for a 64-bit program: Program Files, not Program Files (x86), and the
; 64-bit registry view, without asking.
Target amd64-unicode
!include "MUI2.nsh"

!ifndef VERSION | SOURCE | ICON | OUTFILE
  !error "VERSION, SOURCE, ICON and OUTFILE must be given (-DVERSION=... and so on)"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pinlet"

Name "Pinlet"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Pinlet"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Pinlet"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Pinlet setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "The Pinlet project"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Pinlet.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

; For every user of the machine: the Start-menu entry and the start at log-in too.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Pinlet" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  FileOpen $0 "$INSTDIR\Pinlet.installed" w
  FileWrite $0 "Installed by the setup program: Pinlet keeps its settings in %APPDATA%\Pinlet\Pinlet.ini.$\r$\n"
  FileClose $0
  CreateShortcut "$SMPROGRAMS\Pinlet.lnk" "$INSTDIR\Pinlet.exe"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Pinlet"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Pinlet.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Off unless chosen: a note that starts with every log-in is the user's choice.
Section /o "Start Pinlet at log-in" SecStartup
  CreateShortcut "$SMSTARTUP\Pinlet.lnk" "$INSTDIR\Pinlet.exe"
SectionEnd

Section "Uninstall"
  ; The settings in each user's %APPDATA%\Pinlet hold their memo: they stay.
  Delete "$SMSTARTUP\Pinlet.lnk"
  Delete "$SMPROGRAMS\Pinlet.lnk"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\Pinlet.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\Pinlet.installed"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
