#!/usr/bin/env bash
# The desktop files and the Debian package of a build:
#   check_package.sh BUILD_DIR
# validates the menu entry and the software-centre entry, builds the package
# with CPack into a temporary folder, runs lintian on it (errors fail, the
# rest is printed), and compares the package's files with what the install
# rules lay out and with the layout a desktop expects.
set -euo pipefail
build=$(cd "$1" && pwd)

for tool in desktop-file-validate appstreamcli cpack dpkg-deb lintian; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== menu entry"
desktop=$build/packaging/vorlo.desktop
desktop-file-validate "$desktop"
for line in 'Exec=vorlo' 'Icon=vorlo' 'StartupWMClass=Vorlo' 'StartupNotify=true' \
            'Categories=Game;CardGame;' 'Name=Vorlo (13)'; do
    grep -qxF "$line" "$desktop" || { echo "vorlo.desktop lacks: $line" >&2; exit 1; }
done

echo "== software-centre entry"
appstreamcli validate --no-net --pedantic "$build/packaging/vorlo.metainfo.xml"

echo "== package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/out/vorlo_*.deb)
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Section|Installed-Size|Depends):'

echo "== lintian"
status=0
report=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1) || status=$?
grep -v '^running with root' <<<"$report" || true
[ "$status" -eq 0 ] || { echo "lintian reports errors" >&2; exit 1; }

echo "== files"
# Files and links as the package holds them, and as the install rules lay
# them out below /usr (with the link moved to /usr/games, where Debian
# keeps games).
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort >"$work/package"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr --component vorlo >/dev/null
(cd "$work/root" && find . ! -type d | sed 's|^\./||' | sed 's|^usr/bin/vorlo$|usr/games/vorlo|' |
    sort) >"$work/installed"
diff -u "$work/installed" "$work/package"

expected="usr/games/vorlo
usr/lib/vorlo/Vorlo
usr/lib/vorlo/libSkalo.so
usr/lib/vorlo/libvorlo_audio.so
usr/lib/vorlo/libvorlo_program.so
usr/share/applications/vorlo.desktop
usr/share/doc/vorlo/changelog.gz
usr/share/doc/vorlo/copyright
usr/share/icons/hicolor/scalable/apps/vorlo.svg
usr/share/man/man6/vorlo.6.gz
usr/share/metainfo/vorlo.metainfo.xml"
for size in 16 24 32 48 64 128 256; do
    expected+=$'\n'"usr/share/icons/hicolor/${size}x${size}/apps/vorlo.png"
done
diff -u <(sort <<<"$expected") "$work/package"

link=$(dpkg-deb --contents "$deb" | awk '$6 == "./usr/games/vorlo" { print $8 }')
[ "$link" = "../lib/vorlo/Vorlo" ] || { echo "usr/games/vorlo points to '$link'" >&2; exit 1; }
echo "package ok: $(basename "$deb")"
