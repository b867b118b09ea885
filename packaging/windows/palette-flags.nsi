; The Windows installer: both programs under Program Files, a Start-menu
; entry for the window, an entry in installed programs with its uninstaller,
; and, when chosen, the command line's folder on the system's PATH.
; Built by scripts/package-windows.sh, which passes on the command line:
;   VERSION    the project's version (x.y.z)
;   PUBLISHER  the copyright holder named in LICENSE
;   STAGE      the folder holding what is installed, and the lists of its
;              files, install-files.nsh and uninstall-files.nsh
;   ICON       the programs' icon
;   OUTFILE    the installer to write
; Silent: setup.exe /S [/PATH] [/D=FOLDER] (/D last, as NSIS wants it).
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Palette flags"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PaletteFlags"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; The longest PATH read and written whole: one character short of the
; strings' size, since a value of exactly that size is read cut short.
!define /math PATH_MAX_LENGTH ${NSIS_MAX_STRLEN} - 1

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "${PRODUCT}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "${PRODUCT} ${VERSION} setup"
VIAddVersionKey CompanyName "${PUBLISHER}"
VIAddVersionKey LegalCopyright "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

Section "${PRODUCT} (the window and the command line)" SectionPrograms
  SectionIn RO
  ; The outermost folder this install makes, $INSTDIR or one of its parents,
  ; or none when $INSTDIR is there already: the uninstaller takes off the
  ; folders up to it that it leaves empty, and no folder it found.
  StrCpy $9 ""
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $9 "$INSTDIR"
    ${Do}
      ${GetParent} "$9" $8
      ${IfThen} $8 == "" ${|} ${ExitDo} ${|}
      ${IfThen} ${FileExists} "$8\*.*" ${|} ${ExitDo} ${|}
      StrCpy $9 $8
    ${Loop}
  ${EndIf}
  SetOutPath "$INSTDIR"
  !include "${STAGE}/install-files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\palette-flags.exe" "" "$INSTDIR\palette-flags.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayName "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\palette-flags.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" MadeFolder $9
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoRepair 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" EstimatedSize $0
SectionEnd

Section /o "Put the command line's folder on PATH" SectionPath
  ; The installer's strings hold at most NSIS_MAX_STRLEN - 1 characters, and
  ; a longer value is read cut short: a PATH that could be cut, or that would
  ; be with the folder added, is left as it is.
  ClearErrors
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" Path
  StrLen $1 $0
  StrLen $2 $INSTDIR
  IntOp $1 $1 + $2
  IntOp $1 $1 + 1
  ${If} ${Errors}
  ${OrIf} $1 >= ${PATH_MAX_LENGTH}
    MessageBox MB_OK|MB_ICONEXCLAMATION "PATH is too long for the installer to change; $INSTDIR was not added to it." /SD IDOK
    Return
  ${EndIf}
  Call HasPathEntry
  ${If} $1 == 1
    DetailPrint "$INSTDIR is on PATH already."
    Return
  ${EndIf}
  ; Appended as ";FOLDER" whatever PATH ends with, so that taking off exactly
  ; that text on uninstall gives back the PATH as it was.
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" Path "$0;$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" AddedToPath 1
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

; $1 = 1 when $INSTDIR is one of the entries of the PATH in $0, else 0. Names
; compare without case, as Windows' do.
Function HasPathEntry
  StrCpy $2 ";$0;"
  StrLen $3 ";$INSTDIR;"
  StrCpy $4 0
  StrCpy $1 0
  ${Do}
    StrCpy $5 $2 $3 $4
    ${IfThen} $5 == "" ${|} ${Break} ${|}
    ${If} $5 == ";$INSTDIR;"
      StrCpy $1 1
      ${Break}
    ${EndIf}
    IntOp $4 $4 + 1
  ${Loop}
FunctionEnd

Function .onInit
  SetShellVarContext all
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SectionPath} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section Uninstall
  ReadRegStr $9 HKLM "${UNINSTALL_KEY}" MadeFolder
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" AddedToPath
  ${If} $0 == 1
    Call un.RemovePathEntry
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "${SHORTCUT}"
  ; Only what the installer put there; a folder that holds anything else stays.
  !include "${STAGE}/uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  ${If} $9 != ""
    StrCpy $0 "$INSTDIR"
    RMDir "$0"
    ${DoWhile} $0 != $9
      ${GetParent} "$0" $0
      ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
      RMDir "$0"
    ${Loop}
  ${EndIf}
SectionEnd

; Takes off the last ";FOLDER" that ends an entry of PATH, the text the
; installer appended; every other character of PATH stays.
Function un.RemovePathEntry
  ClearErrors
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" Path
  StrLen $1 $0
  ${If} ${Errors}
  ${OrIf} $1 >= ${PATH_MAX_LENGTH}
    MessageBox MB_OK|MB_ICONEXCLAMATION "PATH is too long for the uninstaller to change; take $INSTDIR off it by hand." /SD IDOK
    Return
  ${EndIf}
  StrCpy $2 ";$INSTDIR"
  StrLen $3 $2
  IntOp $4 $1 - $3  ; where the entry would start, from the end backwards
  ${Do}
    ${If} $4 < 0
      DetailPrint "$INSTDIR is no longer on PATH."
      Return
    ${EndIf}
    StrCpy $5 $0 $3 $4
    IntOp $6 $4 + $3
    StrCpy $7 $0 1 $6  ; the character after it: ";" or none
    ${If} $5 == $2
      ${IfThen} $7 == "" ${|} ${Break} ${|}
      ${IfThen} $7 == ";" ${|} ${Break} ${|}
    ${EndIf}
    IntOp $4 $4 - 1
  ${Loop}
  StrCpy $5 $0 $4
  StrCpy $7 $0 "" $6
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" Path "$5$7"
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd
