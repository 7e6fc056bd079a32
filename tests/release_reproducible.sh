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
listed=$(tar -tzf "$tarball" | sed 's|^[^/]*/||' | sort | tr '\n' ' ')
[ "$listed" = " LICENSE README.md quindarvel quindarvel-check quindarvel.cfg " ] ||
    { echo "FAIL: $(basename "$tarball") holds: $listed"; failed=1; }
[ $failed -eq 0 ] && echo "release: two builds in different folders agree:" && cat "$a/SHA256SUMS"
exit $failed
