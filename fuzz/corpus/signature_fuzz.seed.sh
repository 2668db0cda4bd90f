#!/bin/sh
# Writes seeds for signature_fuzz into the folder given as $1: a fresh
# minisign key's line, a signature of each algorithm and the message
# signed, as the target reads them (NUL between the parts). Made at run
# time with minisign, not committed.
set -eu
dest=${1:?usage: signature_fuzz.seed.sh DEST_FOLDER}
mkdir -p "$dest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
minisign -G -W -p "$work/key.pub" -s "$work/key.key" >/dev/null
printf 'release bytes\n' >"$work/release.zip"
minisign -S -s "$work/key.key" -m "$work/release.zip" -x "$work/prehashed.minisig" >/dev/null
minisign -S -l -s "$work/key.key" -m "$work/release.zip" -x "$work/legacy.minisig" >/dev/null
for kind in prehashed legacy; do
    { sed -n 2p "$work/key.pub"; printf '\000'; cat "$work/$kind.minisig"; printf '\000'; cat "$work/release.zip"; } \
        >"$dest/$kind"
    # The .pub file whole in place of the key line.
    { cat "$work/key.pub"; printf '\000'; cat "$work/$kind.minisig"; printf '\000'; cat "$work/release.zip"; } \
        >"$dest/$kind-pub-file"
done
