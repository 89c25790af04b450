; The Windows installer: Plumvane for the current user, without administrator rights.
; makensis is given VERSION, COPYRIGHT, STAGE (a folder holding plumvane.exe, README.txt,
; LICENSE.txt and THIRD-PARTY.txt), ICON, BITMAP (the welcome and finish pages' picture) and
; OUTFILE by the build (packaging/windows/windows.cmake).
Unicode true
; The game is 64-bit only, and so the installer can run where only 64-bit Windows programs do.
Target amd64-unicode
SetCompressor /SOLID lzma
; Files take the time they are installed, not their time on the machine that built this: the
; same commit then gives the same installer wherever it is built.
SetDateSave off
RequestExecutionLevel user

!include MUI2.nsh
!include FileFunc.nsh

!define PRODUCT "Plumvane"
!define PUBLISHER "The Plumvane developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Plumvane"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; A second install goes where the first one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ManifestDPIAware true
; In place of the NSIS version at the foot of every page.
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT} installer"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Installs ${PRODUCT} ${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${BITMAP}"

!define MUI_WELCOMEPAGE_TITLE "Plumvane ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "A small one-button arcade game: keep the bird in the air by \
flapping, and steer it through the gaps of the pipes.$\r$\n$\r$\n\
Plumvane installs for you alone, in your own folder, and needs no administrator rights. It adds \
itself to the Start menu, and Settings > Apps removes it again.$\r$\n$\r$\n\
Click Next to continue."
!insertmacro MUI_PAGE_WELCOME

; The licence is there to read: MIT asks nothing of a player, so there is nothing to agree to.
!define MUI_PAGE_HEADER_TEXT "Licence"
!define MUI_PAGE_HEADER_SUBTEXT "Plumvane's licence, to read before you install it."
!define MUI_LICENSEPAGE_TEXT_TOP "Plumvane is free software, under the MIT licence."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You need not accept anything to install or play \
Plumvane. The licences of the parts of other projects in it are in THIRD-PARTY.txt, \
installed beside the game."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES

!define MUI_FINISHPAGE_TITLE "Plumvane is installed"
!define MUI_FINISHPAGE_TEXT "Start it from the Start menu at any time. Press any key or click \
to flap; the first flap starts a round."
!define MUI_FINISHPAGE_RUN "$INSTDIR\plumvane.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run Plumvane"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Plumvane"
  SetOutPath "$INSTDIR"
  File "${STAGE}\plumvane.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut's icon is the exe's own, the bird.
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\plumvane.exe" "" "$INSTDIR\plumvane.exe" 0

  ; The entry in the installed-apps list.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\plumvane.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as the list expects.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: the player's own files in the folder stay, and the folder
  ; with them.
  Delete "$INSTDIR\plumvane.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; Programs is made by the first per-user install; RMDir removes it only when empty.
  RMDir "$LOCALAPPDATA\Programs"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; This runs as a copy of the uninstaller in a folder of Temp, which NSIS asks Windows to delete
  ; at the next start before it deletes the copy, so the folder, not yet empty, would stay. Asked
  ; again here, it goes after the copy. RMDir leaves a folder that is not empty.
  RMDir /REBOOTOK "$EXEDIR"
SectionEnd
