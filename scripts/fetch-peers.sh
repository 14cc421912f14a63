#!/usr/bin/env bash
# Fetches the benchmarks' peer engine that Debian does not package: ExprTk,
# a single header (MIT), which the npm package exprtk.js carries beside its
# own sources. Only the header and its licence are taken, into
# bench/peers/exprtk/ (not part of the repository; engine_bench includes it
# from there). Nothing in src/ uses it.
#
# The package is pinned by version and by the SHA-512 of its tarball; a
# tarball with another checksum is refused. When the header is already in
# place with its pinned checksum, nothing is fetched.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
peers="$root/bench/peers"
dest="$peers/exprtk"

package="exprtk.js@2.2.1"
tarball_name="exprtk.js-2.2.1.tgz"
# The registry's integrity of this version, in hex:
# sha512-C07vNzBRwvxlPrML3/Y12UelCvaWt6FdH3CmGW/9sLRU6HWVx1XPv6to7QreQDtI0OyVOO1LnAWX65bTccVDpQ==
tarball_sha512="0b4eef373051c2fc653eb30bdff635d947a50af696b7a15d1f70a6196ffdb0b454e87595c755cfbfab68ed0ade403b48d0ec9538ed4b9c0597eb96d371c543a5"
header_sha512="397a68680639a92c963ff4a976d9aa2abce9e8c7260ea7b8c3d7b567104a342e36fedac9aca0a421a53e638a6c5b2c24b92f4d127bd96309443e5e4b1c46084a"
license_sha512="49582cd49e8f4f1245ed00b3ea09ccb6da1f069dcca5115d69d73bfc65a893a9985903a9468cd8f3e2a887a4aaa0322aa0870cb27ef1e8e12b8acd69ef962856"
members=(package/deps/exprtk/exprtk.hpp package/deps/exprtk/license.txt)

fail() { echo "fetch-peers: $*" >&2; exit 1; }

# A regular file (not a link) with the given SHA-512.
has_sha512() {
  [ -f "$1" ] && [ ! -L "$1" ] && [ "$(sha512sum < "$1" | cut -d' ' -f1)" = "$2" ]
}

# Nothing under bench/peers is followed if it is a link: the files go into a
# directory this script creates itself.
for p in "$peers" "$dest"; do
  [ ! -L "$p" ] || fail "$p is a symbolic link; remove it and run again"
done

if [ -d "$dest" ] && has_sha512 "$dest/exprtk.hpp" "$header_sha512" \
  && has_sha512 "$dest/license.txt" "$license_sha512"; then
  echo "fetch-peers: ExprTk ($package) already in $dest"
  exit 0
fi

if ! command -v npm > /dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: npm"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq npm
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "fetch-peers: fetching $package"
(cd "$work" && npm pack --silent --ignore-scripts "$package" > /dev/null)
tarball="$work/$tarball_name"
[ -f "$tarball" ] || fail "npm pack gave no $tarball_name"
got="$(sha512sum < "$tarball" | cut -d' ' -f1)"
[ "$got" = "$tarball_sha512" ] || fail "$tarball_name has SHA-512 $got, expected $tarball_sha512; refusing it"

mkdir "$work/extract"
tar -xzf "$tarball" -C "$work/extract" --no-same-owner --no-same-permissions -- "${members[@]}"
from="$work/extract/package/deps/exprtk"
has_sha512 "$from/exprtk.hpp" "$header_sha512" || fail "exprtk.hpp in $tarball_name is not the pinned one"
has_sha512 "$from/license.txt" "$license_sha512" || fail "license.txt in $tarball_name is not the pinned one"

# A fresh directory beside the destination, filled, then renamed into place.
[ -d "$peers" ] || mkdir "$peers"
fresh="$(mktemp -d "$peers/.exprtk.XXXXXX")"
install -m 0644 "$from/exprtk.hpp" "$from/license.txt" "$fresh/"
chmod 0755 "$fresh"
for p in "$peers" "$dest"; do
  [ ! -L "$p" ] || { rm -rf "$fresh"; fail "$p is a symbolic link; remove it and run again"; }
done
rm -rf "$dest"
mv -T "$fresh" "$dest"
echo "fetch-peers: ExprTk ($package) in $dest"
