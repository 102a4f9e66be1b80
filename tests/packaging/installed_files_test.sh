#!/usr/bin/env bash
# Checks the files a user gets, as `cmake --install` puts them under a prefix (install) or as the
# Debian package unpacks them (deb): exactly the expected files, a desktop entry and metainfo that
# Debian's validators pass, an entry offered for Game Boy cartridge files with an action that
# plays the installed demo, icons in PNG sizes, clean man pages, programs that run from there and
# report the version the metainfo releases, a first start from an empty folder that lists the
# demo, and a Debian package on which lintian has nothing to say.
# Usage: installed_files_test.sh install|deb BUILD_DIR SCRATCH_DIR APP_ID START_FOLDER_PROBE DEMO.gb
set -euo pipefail
way=$1 build=$2 scratch=$3 app_id=$4 probe=$5 demo=$6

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
    # The paths the installed files name.
    named_prefix=$prefix
    ;;
  deb)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >/dev/null
    debs=("$scratch"/tandra_*.deb)
    [[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack made no single package: ${debs[*]}" >&2; exit 1; }
    deb=${debs[0]}
    echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
    dpkg-deb -f "$deb" Package Version Architecture Depends
    [[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] || fail "the package's architecture"
    # dpkg-shlibdeps found the libraries the programs link, each with the least version they need,
    # and SDL, which the program opens itself, is named beside them.
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libsdl2-2.0-0 libssl3; do
      [[ $depends == *"$library ("* ]] || fail "Depends does not name $library: $depends"
    done
    dpkg -x "$deb" "$scratch/root"
    prefix=$scratch/root/usr
    named_prefix=/usr

    # Debian's own judge of a package: not an error, warning, note or pedantic remark.
    # (Run as root, as in a container, it first says that root is not recommended.)
    report=$(lintian --pedantic --no-cfg "$deb" 2>&1) || fail "lintian failed: $report"
    report=$(grep -vx 'running with root privileges is not recommended!' <<<"$report" || true)
    [[ -z $report ]] || fail "lintian --pedantic reports:
$report"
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
  share/doc/tandra/changelog.gz
  share/tandra/demo.gb
  share/tandra/demo.sym
)
icon_sides=(16 22 24 32 48 64 128 256)
for side in "${icon_sides[@]}"; do
  expected+=("share/icons/hicolor/${side}x$side/apps/$app_id.png")
done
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

# The PNG icons are square at their folder's size (a PNG's width and height are the big-endian
# numbers at bytes 16 and 20).
for side in "${icon_sides[@]}"; do
  png=$prefix/share/icons/hicolor/${side}x$side/apps/$app_id.png
  [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is not a PNG file"
  read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [[ $width == "$side" && $height == "$side" ]] || fail "$png is ${width}x$height"
done

# The demo and its labels are installed as built, and the entry's action plays that demo.
cmp -s "$demo" "$prefix/share/tandra/demo.gb" || fail "share/tandra/demo.gb is not the demo built"
cmp -s "${demo%.gb}.sym" "$prefix/share/tandra/demo.sym" || fail "share/tandra/demo.sym is not the demo's labels"
grep -qx 'Actions=PlayDemo;' "$prefix/$desktop" || fail "the desktop entry has no demo action"
action=$(sed -n '/^\[Desktop Action PlayDemo\]/,/^\[/p' "$prefix/$desktop")
grep -qx 'Name=Play the demo cartridge' <<<"$action" || fail "the demo action's name: $action"
grep -qxF "Exec=tandra \"$named_prefix/share/tandra/demo.gb\"" <<<"$action" ||
  fail "the demo action does not start $named_prefix/share/tandra/demo.gb: $action"

# A first start with no argument in a folder without cartridges lists the installed demo's
# folder; a folder with a cartridge is listed itself.
mkdir -p "$scratch/empty" "$scratch/games"
touch "$scratch/games/mine.gb"
listed=$(cd "$scratch/empty" && "$probe" "$prefix/bin")
[[ $listed == "$(cd "$prefix/share/tandra" && pwd)" ]] || fail "a start in an empty folder lists $listed"
listed=$(cd "$scratch/games" && "$probe" "$prefix/bin")
[[ $listed == "$(cd "$scratch/games" && pwd)" ]] || fail "a start in a folder of cartridges lists $listed"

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
  zgrep -q '^\.SH FILES$' "$prefix/share/man/man1/$page.1.gz" || fail "the man page of $page has no FILES section"
done

# The changelog and the copyright file are in Debian's forms, the copyright file's licence
# being the project's.
gzip -dc "$prefix/share/doc/tandra/changelog.gz" >"$scratch/changelog"
changes=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version 2>&1) || fail "dpkg-parsechangelog: $changes"
[[ $changes == "$release" ]] || fail "the changelog's version is $changes, the metainfo releases $release"
head -n 1 "$prefix/share/doc/tandra/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable form"

if ((failures)); then
  echo "$failures checks failed ($way)" >&2
  exit 1
fi
echo "all checks passed ($way)"
