; The Windows installer of Zenfold: per user, without administrator rights,
; into %LOCALAPPDATA%\Programs\Zenfold, with a Start-menu entry and an
; uninstaller. Built by scripts/windows/installer.sh:
;
;   makensis -DVERSION=0.1.0-unstable.3 -DBIN_DIR=... -DASSETS_DIR=... -DOUT_FILE=... zenfold.nsi
;
; The updater starts it with /S (silent) after downloading and checking it,
; and the running program then ends; the installer waits for that before it
; replaces zenfold.exe.
Unicode true
Target amd64-unicode
ManifestDPIAware true

!ifndef VERSION
  !error "VERSION must be defined"
!endif
!ifndef BIN_DIR
  !error "BIN_DIR must be defined"
!endif
!ifndef ASSETS_DIR
  !error "ASSETS_DIR must be defined"
!endif
!ifndef OUT_FILE
  !error "OUT_FILE must be defined"
!endif

!define APP_ID "com.zenfold.desktop"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"

Name "Zenfold · 禅叠馆"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Zenfold"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Waits up to a minute for a running zenfold.exe to end: a running program
; cannot be written to.
Function WaitForProgramEnd
  StrCpy $0 0
  retry:
    IfFileExists "$INSTDIR\zenfold.exe" 0 done
    ClearErrors
    FileOpen $1 "$INSTDIR\zenfold.exe" a
    IfErrors 0 writable
    IntOp $0 $0 + 1
    IntCmp $0 120 done
    Sleep 500
    Goto retry
  writable:
    FileClose $1
  done:
FunctionEnd

Section "Zenfold"
  Call WaitForProgramEnd
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}\zenfold.exe"
  SetOutPath "$INSTDIR\assets"
  File /r "${ASSETS_DIR}\*.*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Zenfold"
  CreateShortcut "$SMPROGRAMS\Zenfold\Zenfold · 禅叠馆.lnk" "$INSTDIR\zenfold.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Zenfold · 禅叠馆"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Zenfold"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zenfold.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\zenfold.exe"
  RMDir /r "$INSTDIR\assets"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Zenfold\Zenfold · 禅叠馆.lnk"
  RMDir "$SMPROGRAMS\Zenfold"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
