; The Windows installer of Zenfold, in Simplified Chinese: per user, without
; administrator rights, into %LOCALAPPDATA%\Programs\Zenfold, with a
; Start-menu entry and an uninstaller. Built by scripts/windows/installer.sh:
;
;   makensis -DVERSION=0.1.0-unstable.3 -DBIN_DIR=... -DASSETS_DIR=... -DOUT_FILE=... [-DICON_FILE=...] [-DWEBVIEW2] zenfold.nsi
;
; WEBVIEW2: the build has the window, so BIN_DIR holds WebView2Loader.dll and
; WebView2-LICENSE.txt (the SDK package's licence), which are then required.
;
; Ways it runs:
;   (no option)  the pages: welcome, folder, progress, finish (which offers
;                to start the program);
;   /S           silent: no page at all;
;   /UPDATE      how the program's updater starts it: only the progress page,
;                no questions; it waits for the running program to end (up to
;                five minutes), replaces it and starts the new version. When
;                the program does not end, it replaces nothing and ends with
;                status 2, as /S does.
;   /WAIT=N      how many seconds to wait for a running program (default 60,
;                300 with /UPDATE).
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
Var WaitSeconds
Var ProgramEnded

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
  ; The updater starts this installer and leaves about two seconds later;
  ; it may take longer to end on a busy machine.
  ${If} $UpdateMode == 1
    StrCpy $WaitSeconds 300
  ${Else}
    StrCpy $WaitSeconds 60
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/WAIT=" $R1
  ${IfNot} ${Errors}
    IntOp $R1 $R1 + 0
    ${If} $R1 > 0
      StrCpy $WaitSeconds $R1
    ${EndIf}
  ${EndIf}
FunctionEnd

; The pages other than the progress page are left out in update mode.
Function SkipUnlessAsked
  ${If} $UpdateMode == 1
    Abort
  ${EndIf}
FunctionEnd

; Waits up to $WaitSeconds for a running zenfold.exe to end (a running
; program cannot be written to); $ProgramEnded is 1 when it is writable or
; absent, else 0.
Function WaitForProgramEnd
  StrCpy $ProgramEnded 0
  IntOp $0 $WaitSeconds * 2
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\zenfold.exe"
      StrCpy $ProgramEnded 1
      ${Break}
    ${EndIf}
    ClearErrors
    FileOpen $1 "$INSTDIR\zenfold.exe" a
    ${IfNot} ${Errors}
      FileClose $1
      StrCpy $ProgramEnded 1
      ${Break}
    ${EndIf}
    ${If} $0 <= 0
      ${Break}
    ${EndIf}
    IntOp $0 $0 - 1
    Sleep 500
  ${Loop}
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
  DetailPrint "正在等待运行中的 Zenfold 退出…"
  ${Do}
    Call WaitForProgramEnd
    ${If} $ProgramEnded == 1
      ${Break}
    ${EndIf}
    ; Nobody to ask in update mode or a silent install: nothing is
    ; replaced, and the exit status says why.
    ${If} $UpdateMode == 1
    ${OrIf} ${Silent}
      DetailPrint "Zenfold 仍在运行，无法替换 $INSTDIR\zenfold.exe"
      SetErrorLevel 2
      Quit
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${APP_NAME} 仍在运行。请先关闭它，然后点“重试”。" IDRETRY wait_again
    SetErrorLevel 2
    Quit
    wait_again:
  ${Loop}
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}\zenfold.exe"
!ifdef WEBVIEW2
  File "${BIN_DIR}\WebView2Loader.dll"
  File "${BIN_DIR}\WebView2-LICENSE.txt"
!endif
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
  Delete "$INSTDIR\WebView2-LICENSE.txt"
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
