#!/bin/bash
# Configures, builds and installs pixtape into a scratch DESTDIR and packages it as a .deb, as a
# packager would, then checks what a user gets: the files, a working binary, a clean man page, a
# valid desktop entry and metainfo, and a package that Debian's lintian accepts.
# See LICENSE file for copyright and license details.
# usage: install_test.sh SOURCE_DIR BUILD_DIR [CMAKE_ARGUMENT...]
set -euo pipefail
src=$1 build=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

contact="pixtape test suite <pixtape-tests@example.org>"
cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DPIXTAPE_PACKAGE_CONTACT="$contact" "$@" >/dev/null
cmake --build "$work/build" -j "$(nproc)" >/dev/null

files="bin/pixtape
share/applications/pixtape.desktop
share/doc/pixtape/changelog.gz
share/doc/pixtape/copyright
share/icons/hicolor/scalable/apps/pixtape.svg
share/man/man1/pixtape.1.gz
share/metainfo/org.pixtape.pixtape.metainfo.xml"

DESTDIR="$work/root" cmake --install "$work/build" --prefix /opt/pt >/dev/null
got=$(cd "$work/root/opt/pt" && find . -type f | sed 's|^\./||' | sort)
[ "$got" = "$files" ] || fail "installed files differ:"$'\n'"$got"

# the installed binary answers -h exactly as the one under test does
"$build/pixtape" -h 2>"$work/built" && fail "built -h exited 0" || [ $? = 1 ] || fail "built -h status"
"$work/root/opt/pt/bin/pixtape" -h 2>"$work/installed" && fail "installed -h exited 0" ||
  [ $? = 1 ] || fail "installed -h status"
cmp -s "$work/built" "$work/installed" || fail "installed -h differs from built -h"

# the hardening distributions build with: PIE, stack protector, fortified calls, RELRO, BIND_NOW,
# stack-clash and control-flow protection. Control-flow protection is marked on a program only
# when every object linked into it has it, the C library's start files too; Debian 12's and 13's
# do not, so there no program can carry it, and it is not asked for.
cfi=""
echo 'int main() { return 0; }' | c++ -x c++ -fcf-protection -o "$work/cet" - 2>/dev/null &&
  readelf -n "$work/cet" | grep -q 'x86 feature: IBT, SHSTK' || cfi=--nocfprotection
hardening-check $cfi "$work/build/pixtape" >"$work/hardening" 2>&1 || true
missing=$(grep -E '^ [A-Za-z ]+: ' "$work/hardening" | grep -v -E ': (yes|unknown)|\(ignored\)' || true)
# Newer hardening-checks also ask for branch protection, which only arm64 programs have.
[ "$(uname -m)" = aarch64 ] || missing=$(grep -v '^ Branch Protection:' <<<"$missing" || true)
grep -q 'Position Independent Executable: yes' "$work/hardening" && [ -z "$missing" ] ||
  fail "hardening-check:"$'\n'"$(cat "$work/hardening")"

man=$work/root/opt/pt/share/man/man1/pixtape.1.gz
warnings=$(zcat "$man" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
zcat "$man" | grep -q '^\.TH PIXTAPE 1 "" "pixtape 1\.05"' || fail "man page not stamped with 1.05"

desktop-file-validate "$work/root/opt/pt/share/applications/pixtape.desktop" ||
  fail "desktop-file-validate"

# No error and no warning but the missing home page (pixtape has none yet, and names none rather
# than invent one), which appstream 1.0 warns of; notes may stand (appstream 0.16 does not know
# the <developer> element yet).
metainfo=$work/root/opt/pt/share/metainfo/org.pixtape.pixtape.metainfo.xml
report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || true
grep -q -E 'Validation (was successful|failed)' <<<"$report" &&
  ! grep -E '^[EW]: ' <<<"$report" | grep -q -v ': url-homepage-missing$' ||
  fail "appstreamcli validate: $report"

(cd "$work/build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack -G DEB"
deb=$(ls "$work"/deb/pixtape_*.deb)
debfiles=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort)
[ "$debfiles" = "$files" ] || fail "package files differ:"$'\n'"$debfiles"
dpkg-deb -f "$deb" Depends | grep -q 'libfltk1\.[34]' || fail "no libfltk dependency"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$contact" ] ||
  fail "Maintainer is not PIXTAPE_PACKAGE_CONTACT"
# lintian passes on appstreamcli's word: the missing home page, and that alone, is let stand
suppress=()
! grep -q url-homepage-missing <<<"$report" ||
  suppress=(--suppress-tags appstream-metadata-validation-failed)
TMPDIR=$work lintian --fail-on error,warning "${suppress[@]}" "$deb" >"$work/lintian" 2>&1 ||
  fail "lintian:"$'\n'"$(cat "$work/lintian")"

[ "$failures" = 0 ] && echo "install: all checks passed"
exit "$failures"
