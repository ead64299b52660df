#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and checks what a user gets: the layout, the desktop
# entry, the icons and the AppStream metadata, then runs the INSTALLED program headless to a
# screenshot with the build's own asset folder hidden, so it can only work from its prefix. Also
# builds the .deb, checks that it declares its library dependencies, and runs its program unpacked.
#
#   tools/install-check.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
stage="$build/install-check"
hidden="$build/assets.hidden-by-install-check"
# A run killed while the build's assets were hidden put them back first.
if [ -d "$hidden" ] && [ ! -e "$build/assets" ]; then mv "$hidden" "$build/assets"; fi
rm -rf "$stage"
mkdir -p "$stage"
# Installing needs no more than the game target: the icons it copies are drawn again by that alone.
rm -rf "$build/icons"
cmake --build "$build" --target bingo > "$stage/build.log" ||
  { cat "$stage/build.log"; echo "install-check: building the game target failed" >&2; exit 1; }
cmake --install "$build" --prefix "$stage/prefix" > "$stage/install.log"
p="$stage/prefix"

fail() { echo "install-check: $*" >&2; exit 1; }
app=$(basename "$(ls "$p"/share/applications/*.desktop)" .desktop)
for f in bin/bingo \
         share/bingo/assets/UI/HomePanel.json share/bingo/assets/Prefab/guide.json \
         share/bingo/assets/sprites/manifest.json share/bingo/assets/Configs/AwardConfig.bytes \
         share/bingo/assets/Music/bgm.wav share/bingo/assets/Music/click.wav \
         share/bingo/assets/Music/1.wav share/bingo/assets/Music/75.wav \
         share/bingo/assets/Fonts/DroidSansFallback.ttf share/bingo/assets/Fonts/DroidSansFallback.LICENSE \
         "share/applications/$app.desktop" "share/metainfo/$app.metainfo.xml"; do
  [ -e "$p/$f" ] || fail "missing $f"
done
for n in 16 22 24 32 48 64 128 256; do
  icon="$p/share/icons/hicolor/${n}x${n}/apps/$app.png"
  [ -s "$icon" ] || fail "missing icon $icon"
  file "$icon" | grep -q "PNG image data, $n x $n" || fail "$icon is not a $n x $n PNG"
done
[ ! -e "$p/share/bingo/assets/Music/.generated" ] || fail "the build's marker file was installed"
desktop-file-validate "$p/share/applications/$app.desktop"
appstreamcli validate --no-net "$p/share/metainfo/$app.metainfo.xml" > "$stage/appstream.log" ||
  { cat "$stage/appstream.log"; fail "metainfo does not validate"; }

# The package: built by CPack, with dpkg-shlibdeps' dependencies, unpacked into the scratch folder.
(cd "$build" && cpack -G DEB > "$stage/cpack.log" 2>&1) || { cat "$stage/cpack.log"; fail "cpack failed"; }
deb=$(ls -t "$build"/bingo_*.deb | head -n1)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libsdl2-mixer libsdl2-ttf libsdl2-image libsqlite3 libcurl fonts-dejavu-core; do
  echo "$depends" | grep -q "$lib" || fail "$deb does not depend on $lib (Depends: $depends)"
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/bingo ./usr/share/bingo/assets/sprites/manifest.json \
         ./usr/share/bingo/assets/Fonts/DroidSansFallback.ttf "./usr/share/applications/$app.desktop"; do
  grep -q " $f\$" <<< "$contents" || fail "$deb has no ${f#.}"
done
dpkg-deb -x "$deb" "$stage/deb"

# The installed and the packaged program, from elsewhere, with the build's assets out of reach and
# the player's data under scratch XDG folders: their first screen must be the build's, pixel for pixel,
# in English and in Chinese (whose letters come from the font in the assets).
run() {
  local exe=$1 name=$2 locale=${3:-en_US.UTF-8}
  (cd "$stage" && env -u BINGO_ASSETS -u LC_ALL -u LC_MESSAGES LANG="$locale" HOME="$stage/home-$name" \
     XDG_DATA_HOME="$stage/xdg-data-$name" XDG_CONFIG_HOME="$stage/xdg-config-$name" "$exe" --headless \
     --seed 1 --now "2026-01-02 10:00:00" --seconds 5 --screenshot "$stage/$name.png") > "$stage/$name.log" 2>&1 ||
    { cat "$stage/$name.log"; fail "$exe failed"; }
}
run "$build/bingo" build
run "$build/bingo" build-cn zh_CN.UTF-8
# (Nothing else may use this build folder meanwhile: the Release build is not tested in place.)
mv "$build/assets" "$hidden"
trap 'mv "$hidden" "$build/assets"' EXIT
for name in installed packaged; do
  if [ $name = installed ]; then exe="$p/bin/bingo"; else exe="$stage/deb/usr/bin/bingo"; fi
  run "$exe" $name
  run "$exe" $name-cn zh_CN.UTF-8
  for shot in $name $name-cn; do
    file "$stage/$shot.png" | grep -q "PNG image data" || fail "no screenshot from $exe"
    cmp -s "$stage/build${shot#$name}.png" "$stage/$shot.png" ||
      fail "$exe draws another first screen than the build ($stage/$shot.png)"
    if grep -q "No sprite manifest\|No font at" "$stage/$shot.log"; then
      cat "$stage/$shot.log"; fail "$exe did not find its assets or fonts"
    fi
  done
  [ -d "$stage/xdg-data-$name/Bingo" ] || fail "$exe keeps the player's data elsewhere than XDG_DATA_HOME"
done
mv "$hidden" "$build/assets"
trap - EXIT
echo "install-check: $p and $(basename "$deb") are good"
