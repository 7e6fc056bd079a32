#!/usr/bin/env bash
# Builds a release of this commit and writes build/release/:
#   quindarvel-VERSION-win32.zip, quindarvel-VERSION-win64.zip (quindarvel.exe,
#   quindarvel-check.exe, a sample quindarvel.cfg, README.txt, LICENSE.txt; text files
#   with CR LF line ends), quindarvel-VERSION-linux.tar.gz (the Linux builds of both,
#   the GNOME Shell extension's two packages, the sample, an XDG autostart file,
#   README.md: the README for Linux that dist/README-linux.md and sections of README.md
#   make, LICENSE), and SHA256SUMS.
# The archives are reproducible: the same commit gives the same bytes in any folder
# at any time (no time stamps or build paths in the binaries; entries in a fixed
# order, with the commit's time and fixed modes). VERSION is CMake's project version.
# Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "$(git status --porcelain)" ]; then
    echo "release.sh: the work tree has uncommitted changes; a release is built from a commit" >&2
    exit 1
fi
scripts/install-deps.sh zip

export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export TZ=UTC LC_ALL=C
umask 022

work=build/release-work
out=build/release
rm -rf "$work" "$out"
mkdir -p "$work" "$out"

for preset in win32 win64 linux; do
    echo "== build $preset"
    cmake --preset "$preset" -B "$work/$preset" -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_EXE_LINKER_FLAGS=-s >/dev/null
    targets=(quindarvel quindarvel-check)
    [ "$preset" = linux ] && targets+=(gnome_extension)
    cmake --build "$work/$preset" --target "${targets[@]}" -j"$(nproc)" >/dev/null
done
version=$(cat "$work/win32/version.txt")

# Files with the commit's time and fixed modes, and text with the line ends asked for.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
# The README as the Windows archives hold it: they hold no pictures, so each picture
# is replaced by its description; the marks of the Linux README's sections go.
readme() {
    perl -0pe 's/^[ \t]*<!-- linux readme: [^\n]*-->[ \t]*\n//gm;
               s/!\[(.*?)\]\(docs\/[^)]*\)/(Picture: $1)/gs' README.md
}
# The README of the Linux tarball: dist/README-linux.md, each of its lines
# "<!-- from README.md: NAME -->" replaced by the section of README.md between
# "<!-- linux readme: NAME -->" and "<!-- linux readme: end NAME -->", less the parts
# between "<!-- linux readme: skip -->" and "<!-- linux readme: end skip -->", so that
# the text both READMEs need is written once. A mark out of place stops the release.
linux_readme() {
    perl -e '
        use strict;
        use warnings;
        my ($readme, $template, $version) = @ARGV;
        my (%section, $name, $skip);
        open my $in, "<", $readme or die "$readme: $!\n";
        while (<$in>) {
            if (/^\s*<!-- linux readme: (end )?(\S+) -->\s*$/) {
                my ($end, $what) = (defined $1 ? 1 : 0, $2);
                if (!defined $name) {
                    die "$readme:$.: a mark outside a section\n" if $end || $what eq "skip";
                    die "$readme:$.: the section $what comes twice\n" if exists $section{$what};
                    ($name, $skip, $section{$what}) = ($what, 0, "");
                } elsif ($what eq "skip") {
                    die "$readme:$.: skip marks out of order\n" if $end != $skip;
                    $skip = 1 - $end;
                } elsif ($end && $what eq $name && !$skip) {
                    undef $name;
                } else {
                    die "$readme:$.: a mark out of place in the section $name\n";
                }
                next;
            }
            $section{$name} .= $_ if defined $name && !$skip;
        }
        die "$readme: the section $name does not end\n" if defined $name;
        die "$readme: no sections for the Linux README\n" unless %section;
        local $/;
        open my $t, "<", $template or die "$template: $!\n";
        my $text = <$t>;
        $text =~ s/\A<!--.*?-->\n//s;
        $text =~ s{^<!-- from README\.md: (\S+) -->\n}{
            exists $section{$1} ? $section{$1} : die "$readme has no section $1\n"
        }gme;
        $text =~ s/\@VERSION\@/$version/g;
        $text =~ s/\n{3,}/\n\n/g;
        die "$template: a mark is left: $1\n" if $text =~ /(<!--[^\n]*)/;
        print $text;
    ' README.md dist/README-linux.md "$version"
}
settle() {
    chmod 644 "$@"
    touch -d "@$SOURCE_DATE_EPOCH" "$@"
}

for arch in win32 win64; do
    stage="$work/stage-$arch"
    mkdir -p "$stage"
    cp "$work/$arch/quindarvel.exe" "$work/$arch/quindarvel-check.exe" "$stage/"
    crlf dist/quindarvel.cfg "$stage/quindarvel.cfg"
    readme >"$work/README.md"
    crlf "$work/README.md" "$stage/README.txt"
    crlf LICENSE "$stage/LICENSE.txt"
    settle "$stage"/*
    chmod 755 "$stage/quindarvel.exe" "$stage/quindarvel-check.exe"
    (cd "$stage" && zip -X -q "../../release/quindarvel-$version-$arch.zip" \
        quindarvel.exe quindarvel-check.exe quindarvel.cfg README.txt LICENSE.txt)
done

name="quindarvel-$version-linux"
stage="$work/stage-x11/$name"
mkdir -p "$stage"
cp "$work/linux/quindarvel" "$work/linux/quindarvel-check" dist/quindarvel.desktop \
    "$work"/linux/gnome-extensions/quindarvel-*.shell-extension.zip "$stage/"
crlf dist/quindarvel.cfg "$stage/quindarvel.cfg"  # the reader's line ends, on any system
linux_readme >"$stage/README.md"
cp LICENSE "$stage/LICENSE"
settle "$stage" "$stage"/*
chmod 755 "$stage" "$stage/quindarvel" "$stage/quindarvel-check"
tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --format=gnu -C "$work/stage-x11" -cf - "$name" | gzip -n -9 >"$out/$name.tar.gz"

(cd "$out" && sha256sum -- *.zip *.tar.gz >SHA256SUMS)
echo "== build/release ($version, commit $(git rev-parse --short HEAD))"
cat "$out/SHA256SUMS"
