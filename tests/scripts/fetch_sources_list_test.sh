#!/usr/bin/env bash
# The deb-src list scripts/fetch-windows-sources reads apt's sources into,
# for the layouts apt accepts: one-line entries, deb822 entries, and the
# same archive in both (which must come out once, with one Signed-By).
# apt-config is pointed at a folder of each case's files.
# Usage: fetch_sources_list_test.sh SCRIPT
set -euo pipefail
script=$1
rel=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$rel" ] || { echo "no release codename here" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# check NAME: the case's sources.list and parts/*.sources are in $work/NAME;
# the list made of them must be $work/NAME/want.
check() {
  local dir=$work/$1
  printf 'Dir::Etc::SourceList "%s/sources.list";\nDir::Etc::SourceParts "%s/parts/";\n' \
    "$dir" "$dir" >"$dir/apt.conf"
  if ! APT_CONFIG=$dir/apt.conf bash "$script" --print-list >"$dir/got" 2>&1 ||
    ! diff -u "$dir/want" "$dir/got"; then
    echo "FAILED: $1" >&2
    failed=1
  fi
}
layout() {
  mkdir -p "$work/$1/parts"
  : >"$work/$1/sources.list"
}

layout oneline
cat >"$work/oneline/sources.list" <<LIST
deb http://a.invalid/debian $rel main
# deb http://commented.invalid/debian $rel main
deb http://a.invalid/debian otherrel main
LIST
cat >"$work/oneline/want" <<WANT
Types: deb-src
URIs: http://a.invalid/debian
Suites: $rel
Components: main

WANT
check oneline

layout deb822
cat >"$work/deb822/parts/debian.sources" <<SOURCES
Types: deb
URIs: http://a.invalid/debian
Suites: $rel $rel-updates
Components: main
Signed-By: /k.gpg
SOURCES
cat >"$work/deb822/want" <<WANT
Types: deb-src
URIs: http://a.invalid/debian
Suites: $rel
Components: main
Signed-By: /k.gpg

Types: deb-src
URIs: http://a.invalid/debian
Suites: $rel-updates
Components: main
Signed-By: /k.gpg

WANT
check deb822

# The same archive in both: once, with the components of both and the key
# the deb822 entry names.
layout both
echo "deb http://a.invalid/debian/ $rel main contrib" >"$work/both/sources.list"
cp "$work/deb822/parts/debian.sources" "$work/both/parts/"
cat >"$work/both/want" <<WANT
Types: deb-src
URIs: http://a.invalid/debian
Suites: $rel
Components: main contrib
Signed-By: /k.gpg

Types: deb-src
URIs: http://a.invalid/debian
Suites: $rel-updates
Components: main
Signed-By: /k.gpg

WANT
check both

# Options in brackets, an entry switched off, an inline key kept whole, a
# deb-src entry already there.
layout options
cat >"$work/options/sources.list" <<LIST
deb [ arch=amd64 signed-by=/o.gpg ] http://o.invalid/x $rel main # a note
deb-src [arch=amd64] http://s.invalid/y $rel-security main
LIST
cat >"$work/options/parts/more.sources" <<SOURCES
Types: deb
Enabled: no
URIs: http://off.invalid/debian
Suites: $rel
Components: main

Types: deb deb-src
URIs: http://i.invalid/z
Suites: $rel
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 abc
 -----END PGP PUBLIC KEY BLOCK-----
SOURCES
cat >"$work/options/want" <<WANT
Types: deb-src
URIs: http://i.invalid/z
Suites: $rel
Components: main
Signed-By: 
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 abc
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb-src
URIs: http://o.invalid/x
Suites: $rel
Components: main
Signed-By: /o.gpg

Types: deb-src
URIs: http://s.invalid/y
Suites: $rel-security
Components: main

WANT
check options

exit $failed
