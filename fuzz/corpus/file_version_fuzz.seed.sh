#!/bin/sh
# Writes seeds for file_version_fuzz into the folder given as $1: the first
# kilobytes of a few system executables and libraries (ELF headers, program
# headers and early notes), taken at run time instead of being committed.
set -eu
dest=${1:?usage: file_version_fuzz.seed.sh DEST_FOLDER}
mkdir -p "$dest"
for file in /bin/sh /bin/ls /usr/bin/env /lib64/ld-linux-x86-64.so.2 \
            /lib/x86_64-linux-gnu/libc.so.6 /lib/x86_64-linux-gnu/libelf.so.1; do
    [ -r "$file" ] || continue
    name=$(basename "$file")
    for kib in 1 4 16; do
        head -c $((kib * 1024)) "$file" > "$dest/$name.$kib"k
    done
done
