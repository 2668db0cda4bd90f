#!/bin/sh
# Builds the ELF files under fixtures/ whose class or byte order differs from
# the machine's, each carrying a package metadata note. The outputs are
# committed; regenerate them after changing this script with
#     tests/fileversion/make_elf_fixtures.sh
# (needs only binutils). The native 64-bit case is linked by the build
# itself (see CMakeLists.txt).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out="$here/fixtures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# A 32-bit little-endian executable, linked the way the wizard itself is.
printf '.globl _start\n_start:\n ret\n' > "$work/stub.s"
as --32 -o "$work/stub32.o" "$work/stub.s"
ld -m elf_i386 -e _start --build-id=none \
    --package-metadata='{"type":"test","name":"fixture","version":"2.7.1"}' \
    -o "$out/note-2.7.1-elf32-lsb" "$work/stub32.o"

# big_endian_note BFD_TARGET JSON FILE: objcopy cannot turn a little-endian
# executable into a big-endian one, so the note is written out byte by byte
# (namesz, descsz, type, "FDO", the JSON with its NUL, padding to 4) and
# wrapped into a relocatable object whose section is named as a note.
big_endian_note() {
    /usr/bin/python3 - "$2" "$work/note.bin" <<'PY'
import struct, sys
descriptor = sys.argv[1].encode() + b"\0"
descriptor += b"\0" * (-len(descriptor) % 4)
with open(sys.argv[2], "wb") as out:
    out.write(struct.pack(">III", 4, len(sys.argv[1]) + 1, 0xcafe1a7e) + b"FDO\0" + descriptor)
PY
    objcopy -I binary -O "$1" \
        --rename-section .data=.note.package,alloc,load,readonly,data,contents \
        "$work/note.bin" "$out/$3"
}

big_endian_note elf32-big '{"type":"test","version":"5.6.7.8"}' note-5.6.7.8-elf32-msb
big_endian_note elf64-big '{"type":"test","version":"10.20"}' note-10.20-elf64-msb

ls -l "$out"/note-*
