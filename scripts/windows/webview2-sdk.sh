#!/usr/bin/env bash
# Restores the WebView2 SDK, the NuGet package Microsoft.Web.WebView2 at the
# version pinned in scripts/windows/webview2/webview2-sdk.csproj, with the
# machine's own NuGet configuration, into the Windows dependency cache beside
# the libraries of deps.sh, and prints the SDK's folder as the last line:
#
#   FOLDER/include/WebView2.h          the interfaces (compiled against)
#   FOLDER/x64/WebView2Loader.dll      loaded at run time, shipped beside zenfold.exe
#
# Nothing of it is linked. A later run with the same version restores nothing.
# Exit status 3 (with the reason on standard error) when dotnet is not
# installed: the Windows build is then made without its window. Any other
# failure (a restore that fails) is status 1.
#
# Environment: ZF_WIN_DEPS_CACHE as for deps.sh (the SDK goes beside it).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${ZF_WIN_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zenfold/win-deps}
project="$here/webview2/webview2-sdk.csproj"
version=$(sed -nE 's/.*Include="Microsoft.Web.WebView2" Version="([^"]+)".*/\1/p' "$project")
[ -n "$version" ] || { echo "webview2-sdk: no version pinned in $project" >&2; exit 1; }

if ! command -v dotnet >/dev/null 2>&1; then
  echo "webview2-sdk: dotnet is not installed, so the WebView2 SDK cannot be restored (the Windows build has no window)" >&2
  exit 3
fi

folder="$(dirname "$cache")/webview2/$version"
if [ -f "$folder/.complete" ]; then
  echo "$folder"
  exit 0
fi

# The project is restored in a scratch folder (restore writes obj/ beside
# the project), into a package folder of its own inside the cache.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$project" "$work/"
# The target framework of the installed SDK (net10.0 for SDK 10.0.x): the
# project is never built, any framework the SDK knows will do.
framework="net$(dotnet --version | cut -d. -f1).0"
if ! DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 dotnet restore "$work/webview2-sdk.csproj" \
    -p:TargetFramework="$framework" --packages "$work/packages" >"$work/restore.log" 2>&1; then
  tail -n 20 "$work/restore.log" >&2
  echo "webview2-sdk: restoring Microsoft.Web.WebView2 $version failed" >&2
  exit 1
fi
package="$work/packages/microsoft.web.webview2/$version"
for file in build/native/include/WebView2.h build/native/x64/WebView2Loader.dll LICENSE.txt; do
  [ -f "$package/$file" ] || { echo "webview2-sdk: the package has no $file" >&2; exit 1; }
done
rm -rf "$folder"
mkdir -p "$folder/include" "$folder/x64"
cp "$package/build/native/include/WebView2.h" "$folder/include/"
cp "$package/build/native/x64/WebView2Loader.dll" "$folder/x64/"
cp "$package/LICENSE.txt" "$folder/"
echo "$version" >"$folder/VERSION"
touch "$folder/.complete"
echo "$folder"
