; The Windows installer of Zenfold, in Simplified Chinese: per user, without
; administrator rights, into %LOCALAPPDATA%\Programs\Zenfold, with a
; Start-menu entry and an uninstaller. Built by scripts/windows/installer.sh:
;
;   makensis -DVERSION=0.1.0-unstable.3 -DBIN_DIR=... -DASSETS_DIR=... -DOUT_FILE=... [-DICON_FILE=...] zenfold.nsi
;
; Ways it runs:
;   (no option)  the pages: welcome, folder, progress, finish (which offers
;                to start the program);
;   /S           silent: no page at all;
;   /UPDATE      how the program's updater starts it: only the progress page,
;                no questions; it waits for the running program to end,
;                replaces it and starts the new version.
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

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define APP_ID "com.zenfold.desktop"
!define APP_NAME "Zenfold · 禅叠馆"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
; The WebView2 runtime's client id, under which its updater records the
; installed version ("pv"), per machine or per user.
!define WEBVIEW2_CLIENT "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

Name "${APP_NAME}"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Zenfold"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
BrandingText "${APP_NAME} ${VERSION}"

Var UpdateMode
Var RuntimeNote

!ifdef ICON_FILE
  !define MUI_ICON "${ICON_FILE}"
  !define MUI_UNICON "${ICON_FILE}"
!endif
!define MUI_ABORTWARNING

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipUnlessAsked
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipUnlessAsked
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipUnlessAsked
!define MUI_FINISHPAGE_TEXT "${APP_NAME} 已安装到这台电脑。$RuntimeNote"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zenfold.exe"
!define MUI_FINISHPAGE_RUN_TEXT "现在启动 ${APP_NAME}"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  StrCpy $UpdateMode 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/UPDATE" $R1
  ${IfNot} ${Errors}
    StrCpy $UpdateMode 1
  ${EndIf}
FunctionEnd

; The pages other than the progress page are left out in update mode.
Function SkipUnlessAsked
  ${If} $UpdateMode == 1
    Abort
  ${EndIf}
FunctionEnd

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

; The window needs the WebView2 runtime; without it the program opens in the
; default browser, so a missing runtime is only a note.
Function CheckWebView2Runtime
  StrCpy $RuntimeNote ""
  SetRegView 64
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKLM "SOFTWARE\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  SetRegView lastused
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    StrCpy $RuntimeNote "$\r$\n$\r$\n注意：这台电脑上没有找到 Microsoft Edge WebView2 运行时。没有它，Zenfold 会在默认浏览器中打开；安装运行时后即可使用 Zenfold 的窗口。"
    DetailPrint "注意：没有找到 Microsoft Edge WebView2 运行时"
  ${Else}
    DetailPrint "WebView2 运行时：$0"
  ${EndIf}
FunctionEnd

Section "Zenfold"
  Call WaitForProgramEnd
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}\zenfold.exe"
  ; Absent only from a build made without the WebView2 SDK (no window).
  File /nonfatal "${BIN_DIR}\WebView2Loader.dll"
  SetOutPath "$INSTDIR\assets"
  File /r "${ASSETS_DIR}\*.*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Zenfold"
  CreateShortcut "$SMPROGRAMS\Zenfold\${APP_NAME}.lnk" "$INSTDIR\zenfold.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Zenfold"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zenfold.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  Call CheckWebView2Runtime
  ${If} $UpdateMode == 1
    ; The new version starts in place of the one that just ended.
    Exec '"$INSTDIR\zenfold.exe"'
    SetAutoClose true
  ${EndIf}
SectionEnd

Section "un.Zenfold" UninstallProgram
  SectionIn RO
  Delete "$INSTDIR\zenfold.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  RMDir /r "$INSTDIR\assets"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Zenfold\${APP_NAME}.lnk"
  RMDir "$SMPROGRAMS\Zenfold"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Offered, not chosen by default: the page's saved settings and the web
; view's storage.
Section /o "un.网页视图的数据（保存的设置）" UninstallData
  RMDir /r "$LOCALAPPDATA\${APP_ID}"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UninstallProgram} "删除 ${APP_NAME} 的程序文件、开始菜单项和卸载信息。"
  !insertmacro MUI_DESCRIPTION_TEXT ${UninstallData} "同时删除 $LOCALAPPDATA\${APP_ID}：窗口里保存的设置和网页视图的缓存。"
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
