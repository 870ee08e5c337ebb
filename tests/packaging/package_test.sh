#!/usr/bin/env bash
# usage: package_test.sh BUILD_DIR WITH_PROGRAM(ON|OFF)
# The Debian package that cpack builds: what it holds, what it depends on, and that it installs
# into a scratch root with dpkg and is removed again leaving nothing behind.
set -euo pipefail
build=$1 with_program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} = 1 ] || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}

expected=(
  ./usr/bin/quillmoor-render
  ./usr/lib/clap/Quillmoor.clap
  ./usr/share/doc/quillmoor/LICENSES/BebasNeue.txt
  ./usr/share/doc/quillmoor/LICENSES/DejaVu.txt
  ./usr/share/doc/quillmoor/LICENSES/OSP-DIN.txt
  ./usr/share/doc/quillmoor/LICENSES/README
  ./usr/share/doc/quillmoor/copyright
)
libraries=(libc6 libstdc++6 libsndfile1 libpng16-16 libfreetype6 libfontconfig1 libx11-6)
if [ "$with_program" = ON ]; then
  expected+=(
    ./usr/bin/quillmoor
    ./usr/lib/systemd/user/quillmoor.service
    ./usr/share/applications/quillmoor.desktop
    ./usr/share/icons/hicolor/36x36/apps/quillmoor.png
    ./usr/share/icons/hicolor/72x72/apps/quillmoor.png
  )
  libraries+=(libpipewire-0.3-0)
fi
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/files"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package holds other files than these"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ && $2 != "root/root" { print }' | grep . &&
  fail "files not owned by root"
[ "$(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/quillmoor-render" { print $1 }')" = -rwxr-xr-x ] ||
  fail "quillmoor-render is not executable"

depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/ ([^)]*)//g; s/, /\n/g; s/ | /\n/g' <<<"$depends")
for library in "${libraries[@]}"; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = quillmoor ] || fail "the package is not named quillmoor"

dpkg-deb -x "$deb" "$work/contents"
if [ "$with_program" = ON ]; then
  unit=$work/contents/usr/lib/systemd/user/quillmoor.service
  for line in "ExecStart=/usr/bin/quillmoor --background" "Restart=on-failure" \
    "After=pipewire.service pipewire-session-manager.service" "WantedBy=default.target"; do
    grep -qx "$line" "$unit" || fail "the unit lacks $line"
  done
  desktop=$work/contents/usr/share/applications/quillmoor.desktop
  ! command -v desktop-file-validate >/dev/null || desktop-file-validate "$desktop" ||
    fail "desktop-file-validate refused quillmoor.desktop"
  grep -qx "Exec=quillmoor" "$desktop" || fail "the desktop file does not start quillmoor"
  grep -qx "Icon=quillmoor" "$desktop" || fail "the desktop file names another icon"
fi

# A root of its own with an empty package database. Maintainer scripts run outside a chroot
# (the root has no shell), with a stand-in ldconfig that only notes its calls.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$work/bin"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
printf '#!/bin/sh\necho "ldconfig $*" >>"%s"\n' "$work/ldconfig.log" >"$work/bin/ldconfig"
chmod +x "$work/bin/ldconfig"
dpkg_root() {
  PATH="$work/bin:$PATH" dpkg --root="$root" --force-not-root --force-script-chrootless \
    --log="$work/dpkg.log" "$@"
}
dpkg_root --force-depends -i "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "dpkg -i into the scratch root"; }
dpkg_root -s quillmoor | grep -qx "Status: install ok installed" || fail "not installed"
for file in "${expected[@]}"; do
  [ -f "$root/${file#./}" ] || fail "${file#.} was not installed"
done
[ -z "$(dpkg_root -V quillmoor)" ] || fail "installed files differ from the package's"
# The stripped binaries as installed: the render tool loads the plug-in and lists its parameters.
listed=$("$root/usr/bin/quillmoor-render" --plugin "$root/usr/lib/clap/Quillmoor.clap" --list |
  wc -l) || fail "the installed quillmoor-render did not load the installed plug-in"
[ "$listed" = 61 ] || fail "the installed quillmoor-render listed $listed parameters, not 61"
if [ "$with_program" = ON ]; then
  "$root/usr/bin/quillmoor" --version | grep -q "^quillmoor " || fail "the installed quillmoor"
fi

dpkg_root -P quillmoor >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "dpkg -P"; }
left=$(find "$root" -mindepth 1 ! -path "$root/var" ! -path "$root/var/*")
[ -z "$left" ] || fail "removing the package left $left"
echo "ok: ${#expected[@]} files, Depends: $depends"
