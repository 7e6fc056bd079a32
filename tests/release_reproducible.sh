#!/usr/bin/env bash
# Builds the release of the committed HEAD twice, in two fresh clones in different
# folders, and checks that both give the same archives, that SHA256SUMS verifies, and
# what each archive holds.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for where in first "second place"; do
    git clone -q "$PWD" "$scratch/$where"
    (cd "$scratch/$where" && scripts/release.sh >/dev/null)
done
a="$scratch/first/build/release" b="$scratch/second place/build/release"
if ! cmp -s "$a/SHA256SUMS" "$b/SHA256SUMS"; then
    echo "FAIL: two builds of the same commit differ:"
    diff "$a/SHA256SUMS" "$b/SHA256SUMS"
    exit 1
fi
(cd "$a" && sha256sum --quiet -c SHA256SUMS)
failed=0
for zip in "$a"/*-win32.zip "$a"/*-win64.zip; do
    listed=$(unzip -Z1 "$zip" | tr '\n' ' ')
    [ "$listed" = "quindarvel.exe quindarvel-check.exe quindarvel.cfg README.txt LICENSE.txt " ] ||
        { echo "FAIL: $(basename "$zip") holds: $listed"; failed=1; }
    for text in quindarvel.cfg README.txt LICENSE.txt; do
        lone=$(unzip -p "$zip" "$text" | tr -d '\n' | tr '\r' '\n' | wc -l)
        lines=$(unzip -p "$zip" "$text" | wc -l)
        [ "$lone" -eq "$lines" ] || { echo "FAIL: $text in $(basename "$zip") is not CR LF"; failed=1; }
    done
done
# The archives hold no pictures, so their READMEs link none.
for zip in "$a"/*-win32.zip "$a"/*-win64.zip; do
    ! unzip -p "$zip" README.txt | grep -q '](docs/' || { echo "FAIL: README.txt in $(basename "$zip") links docs/"; failed=1; }
done
tarball=$(ls "$a"/*-linux.tar.gz)
! tar -xzOf "$tarball" --wildcards '*/README.md' | grep -q '](docs/' ||
    { echo "FAIL: README.md in $(basename "$tarball") links docs/"; failed=1; }
# The Windows READMEs keep none of the marks that pick the Linux README's sections.
for zip in "$a"/*-win32.zip "$a"/*-win64.zip; do
    ! unzip -p "$zip" README.txt | grep -q '<!--' || { echo "FAIL: README.txt in $(basename "$zip") holds a mark"; failed=1; }
done
# The tarball's README is the one for Linux, complete: no mark left, none of this
# machine's scripts, and every link within it leads to one of its headings.
linux_readme=$(tar -xzOf "$tarball" --wildcards '*/README.md')
[ "$(head -n 1 <<<"$linux_readme")" = "# quindarvel for Linux" ] ||
    { echo "FAIL: README.md in $(basename "$tarball") is not the README for Linux"; failed=1; }
! grep -nE '<!--|scripts/|quindarvel\.exe|@VERSION@' <<<"$linux_readme" ||
    { echo "FAIL: README.md in $(basename "$tarball") holds the lines above"; failed=1; }
for section in "The configuration file" "Checking a configuration" "Which windows a Linux desktop lists" "sway"; do
    heading=$(grep -n -A2 -x "##* $section" <<<"$linux_readme" | sed -n 3p)
    [ -n "$heading" ] || { echo "FAIL: README.md in $(basename "$tarball") has nothing under \"$section\""; failed=1; }
done
anchors=$(sed -n 's/^#\{1,6\} //p' <<<"$linux_readme" | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g')
for link in $(grep -o '](#[^)]*)' <<<"$linux_readme" | sed 's/^](#//; s/)$//' | sort -u); do
    grep -qx -- "$link" <<<"$anchors" || { echo "FAIL: README.md in $(basename "$tarball") links #$link, which it lacks"; failed=1; }
done
lone=$(tar -xzOf "$tarball" --wildcards '*/quindarvel.cfg' | tr -d '\n' | tr '\r' '\n' | wc -l)
lines=$(tar -xzOf "$tarball" --wildcards '*/quindarvel.cfg' | wc -l)
[ "$lone" -eq "$lines" ] || { echo "FAIL: quindarvel.cfg in $(basename "$tarball") is not CR LF"; failed=1; }
listed=$(tar -tzf "$tarball" | sed 's|^[^/]*/||' | sort | tr '\n' ' ')
[ "$listed" = " LICENSE README.md quindarvel quindarvel-check quindarvel-gnome43.shell-extension.zip quindarvel-gnome45.shell-extension.zip quindarvel.cfg quindarvel.desktop " ] ||
    { echo "FAIL: $(basename "$tarball") holds: $listed"; failed=1; }
# Each GNOME Shell package is what `gnome-extensions install` takes: the two files at
# its top, naming the extension quindarvel's README tells users to enable.
unpacked=$(mktemp -d)
tar -xzf "$tarball" -C "$unpacked"
for package in "$unpacked"/*/quindarvel-gnome*.shell-extension.zip; do
    [ "$(unzip -Z1 "$package" | sort | tr '\n' ' ')" = "extension.js metadata.json " ] &&
        unzip -p "$package" metadata.json | grep -q '"uuid": "quindarvel@quindarvel"' ||
        { echo "FAIL: $(basename "$package") is no GNOME Shell package of quindarvel's"; failed=1; }
done
grep -q '^Exec=sh -c "sleep 30; exec /path/to/quindarvel"$' "$unpacked"/*/quindarvel.desktop ||
    { echo "FAIL: quindarvel.desktop doesn't run quindarvel from the path its README fills in"; failed=1; }
rm -rf "$unpacked"
[ $failed -eq 0 ] && echo "release: two builds in different folders agree:" && cat "$a/SHA256SUMS"
exit $failed
