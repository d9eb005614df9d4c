#!/bin/sh
# install_test.sh SOURCE BUILD: installs the built program the way make install does, into a
# temporary folder whose name holds a blank, with HOME in a temporary folder too; installs again
# over it and uninstalls, and checks that the settings and data files survive both.
set -eu
source=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
unset XDG_DATA_HOME
prefix="$scratch/my programs/kanadex"
apps="$HOME/.local/share/applications"
icons="$HOME/.local/share/icons/hicolor"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

"$source/scripts/install" "$build" "$prefix" > /dev/null

[ -x "$prefix/kanadex" ] || fail "no program in $prefix"
cmp -s "$build/kanadex" "$prefix/kanadex" || fail "the installed program differs from the built one"
for sample in tel.csv train.csv; do
  cmp -s "$source/data/$sample" "$prefix/$sample" || fail "$sample is not the sample"
done
for size in 32x32 128x128; do
  found=$(identify -format '%wx%h' "$icons/$size/apps/kanadex.png") || fail "no $size icon"
  [ "$found" = "$size" ] || fail "the $size icon is $found"
done

entry="$apps/kanadex.desktop"
problems=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $problems"
[ -z "$problems" ] || fail "desktop-file-validate: $problems"
grep -qxF "Exec=\"$prefix/kanadex\" %F" "$entry" || fail "Exec does not start $prefix/kanadex: $(grep ^Exec "$entry")"
for line in Name=Kanadex Icon=kanadex "Categories=Office;ContactManagement;" \
  "MimeType=text/vcard;text/x-vcard;"; do
  grep -qxF "$line" "$entry" || fail "the entry has no $line"
done
grep -q '^Name\[ja\]=.' "$entry" || fail "the entry has no Japanese name"
grep -q '^Comment\[ja\]=.' "$entry" || fail "the entry has no Japanese comment"

# What the program and the user wrote since: settings, a changed and a new data file.
printf '[Pos]\r\nLeft=321\r\nTop=45\r\n' > "$prefix/kanadex.INI"
printf '1,Mine,,,,,\r\n' > "$prefix/tel.csv"
printf '1,Other,,,,,\r\n' > "$prefix/other.csv"
cp "$prefix/kanadex.INI" "$prefix/tel.csv" "$prefix/other.csv" "$scratch/"

"$source/scripts/install" "$build" "$prefix" > /dev/null
for kept in kanadex.INI tel.csv other.csv; do
  cmp -s "$scratch/$kept" "$prefix/$kept" || fail "installing again changed $kept"
done

"$source/scripts/uninstall" "$prefix" > /dev/null
[ ! -e "$prefix/kanadex" ] || fail "uninstall left the program"
[ ! -e "$entry" ] || fail "uninstall left the desktop entry"
for size in 32x32 128x128; do
  [ ! -e "$icons/$size/apps/kanadex.png" ] || fail "uninstall left the $size icon"
done
for kept in kanadex.INI tel.csv other.csv; do
  cmp -s "$scratch/$kept" "$prefix/$kept" || fail "uninstall removed or changed $kept"
done
cmp -s "$source/data/train.csv" "$prefix/train.csv" || fail "uninstall removed train.csv"

# A folder with "%" in its name would give an entry that the menu cannot start: refused, with
# nothing installed.
rm -rf "$HOME"
percent="$scratch/100% mine"
if "$source/scripts/install" "$build" "$percent" > /dev/null 2> "$scratch/refused"; then
  fail "a folder named with % was installed into"
fi
grep -q '"%"' "$scratch/refused" || fail "the refusal does not name the %: $(cat "$scratch/refused")"
[ ! -e "$percent" ] || fail "the refused folder was made"
[ ! -e "$entry" ] || fail "a refused install wrote a desktop entry"
echo "install, install again and uninstall, refusing %: passed"
