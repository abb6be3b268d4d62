; The Windows installer of Tesmara Fenrowtool: both programs, the Windows
; README and the licence texts, per machine under Program Files, with a
; Start-menu entry for the desktop program and an uninstaller listed in
; "Apps" / "Programs and Features". Built on Linux by scripts/pack-windows.sh:
;
;   makensis -DVERSION=2.0.0.17 -DVERSION_QUAD=2.0.0.17 -DSIZE_KIB=<n> \
;            -DSTAGE=<folder> -DOUTFILE=<setup.exe> fenrowtool.nsi
;
; STAGE holds fenrowtool.exe, fenrowtool-cli.exe, fenrowtool.ico, README.txt
; and licenses\*.txt; SIZE_KIB is what they take installed.
; Silent: setup.exe /S [/D=C:\Some\Folder]  (/D last, without quotes);
; uninstall.exe /S.

!ifndef VERSION | VERSION_QUAD | SIZE_KIB | STAGE | OUTFILE
  !error "Define VERSION, VERSION_QUAD, SIZE_KIB, STAGE and OUTFILE"
!endif

Unicode true
; A 64-bit installer for 64-bit programs: Program Files and the registry
; are the 64-bit ones without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "Tesmara Fenrowtool"
!define PUBLISHER "Tesmara"
; The key under ...\CurrentVersion\Uninstall; kept across versions so that
; a newer installer replaces the older entry.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TesmaraFenrowtool"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tesmara\Fenrowtool"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

; The version resource of setup.exe: four numbers, padded by the caller.
VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 Tesmara"

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${STAGE}\fenrowtool.ico"
!define MUI_UNICON "${STAGE}\fenrowtool.ico"
!define MUI_ABORTWARNING
; The program shows its own licence agreement at first start; the
; installer asks nothing but the folder.
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; No "run now" on the last page: it would start the program with the
; installer's administrator rights.
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Program Files and the machine's Start menu need an administrator, also
; where the manifest's request is ignored (UAC off, a standard user's
; silent run).
!macro RequireAdmin
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "Installing ${PRODUCT} needs administrator rights." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro RequireAdmin
  SetShellVarContext all
FunctionEnd

Function un.onInit
  !insertmacro RequireAdmin
  SetShellVarContext all
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "${STAGE}\fenrowtool.exe"
  File "${STAGE}\fenrowtool-cli.exe"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\licenses"
  File "${STAGE}\licenses\*.txt"
  SetOutPath "$INSTDIR"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\fenrowtool.exe" "" "$INSTDIR\fenrowtool.exe" 0 \
    SW_SHOWNORMAL "" "${PRODUCT}"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\fenrowtool.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as "Apps" shows it.
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KIB}
SectionEnd

; Only what the installer put there: the user's settings under
; HKEY_CURRENT_USER, camera lists and logs stay.
Section "Uninstall"
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\fenrowtool.exe"
  Delete "$INSTDIR\fenrowtool-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\licenses\*.txt"
  RMDir "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The publisher's folder of the default place, where no other program of
  ; it is left; never the parent of a folder the user chose.
  ${If} "$INSTDIR" == "$PROGRAMFILES64\Tesmara\Fenrowtool"
    RMDir "$PROGRAMFILES64\Tesmara"
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
