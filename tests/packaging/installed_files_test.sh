#!/usr/bin/env bash
# Checks the files a user gets, as `cmake --install` puts them under a prefix (install) or as the
# Debian package unpacks them (deb): exactly the expected files, a desktop entry and metainfo that
# Debian's validators pass, an entry offered for Game Boy cartridge files, clean man pages, and
# programs that run from there and report the version the metainfo releases.
# Usage: installed_files_test.sh install|deb BUILD_DIR SCRATCH_DIR APP_ID
set -euo pipefail
way=$1 build=$2 scratch=$3 app_id=$4

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$scratch"
mkdir -p "$scratch"
case $way in
  install)
    prefix=$scratch/prefix
    cmake --install "$build" --prefix "$prefix" >/dev/null
    ;;
  deb)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >/dev/null
    debs=("$scratch"/tandra_*.deb)
    [[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack made no single package: ${debs[*]}" >&2; exit 1; }
    deb=${debs[0]}
    echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
    dpkg-deb -f "$deb" Package Version Architecture Depends
    [[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] || fail "the package's architecture"
    # dpkg-shlibdeps found the libraries the programs link, each with the least version they need.
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
      [[ $depends == *"$library ("* ]] || fail "Depends does not name $library: $depends"
    done
    dpkg -x "$deb" "$scratch/root"
    prefix=$scratch/root/usr
    ;;
  *)
    echo "usage: $0 install|deb BUILD_DIR SCRATCH_DIR APP_ID" >&2
    exit 2
    ;;
esac

desktop=share/applications/$app_id.desktop
metainfo=share/metainfo/$app_id.metainfo.xml
expected=(
  bin/tandra
  bin/tandra-headless
  "$desktop"
  "$metainfo"
  "share/icons/hicolor/scalable/apps/$app_id.svg"
  share/man/man1/tandra.1.gz
  share/man/man1/tandra-headless.1.gz
  share/doc/tandra/copyright
)
found=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ $found == "$wanted" ]] || fail "the installed files differ from those expected:
$(diff <(echo "$wanted") <(echo "$found") || true)"
for program in tandra tandra-headless; do
  [[ -x $prefix/bin/$program ]] || fail "bin/$program is not executable"
done

# The desktop entry: valid, starting an installed program with an installed icon.
if ! report=$(desktop-file-validate "$prefix/$desktop" 2>&1) || [[ -n $report ]]; then
  fail "desktop-file-validate: $report"
fi
entry_value() { sed -n "s/^$1=//p" "$prefix/$desktop"; }
exec_line=$(entry_value Exec)
[[ -x $prefix/bin/${exec_line%% *} ]] || fail "Exec=$exec_line names no installed program"
[[ -f $prefix/share/icons/hicolor/scalable/apps/$(entry_value Icon).svg ]] || fail "Icon=$(entry_value Icon) is not installed"

# The file manager offers the entry for cartridge files: the system's MIME database knows each
# type the entry names, and the desktop database lists the entry for it.
update-desktop-database "$prefix/share/applications"
IFS=';' read -r -a types <<<"$(entry_value MimeType)"
((${#types[@]})) || fail "the desktop entry names no file type"
for type in "${types[@]}"; do
  grep -qx "$type" /usr/share/mime/types || fail "the MIME database does not know $type"
  grep -q "^$type=.*$app_id.desktop" "$prefix/share/applications/mimeinfo.cache" ||
    fail "the desktop database does not offer the entry for $type"
done

# The metainfo: no errors and no warnings, launching the installed entry.
report=$(appstreamcli validate --no-net "$prefix/$metainfo" 2>&1) || fail "appstreamcli validate: $report"
if grep -E '^(E|W):' <<<"$report"; then fail "appstreamcli validate has errors or warnings"; fi
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$prefix/$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"

# The programs run from where they were installed; the version needs no display.
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$prefix/$metainfo" | head -n 1)
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/tandra" --version) || fail "tandra --version"
[[ $version == "tandra $release" ]] || fail "tandra --version says \"$version\", the metainfo releases $release"
"$prefix/bin/tandra-headless" --help >/dev/null || fail "tandra-headless --help"

for page in tandra tandra-headless; do
  report=$(mandoc -T lint -W warning "$prefix/share/man/man1/$page.1.gz" 2>&1) || fail "man page of $page: $report"
done

if ((failures)); then
  echo "$failures checks failed ($way)" >&2
  exit 1
fi
echo "all checks passed ($way)"
