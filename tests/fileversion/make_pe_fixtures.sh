#!/bin/sh
# Builds the small Windows executables under fixtures/ that the file version
# tests read. The outputs are committed, so the tests need no mingw tools;
# regenerate them after changing this script with
#     tests/fileversion/make_pe_fixtures.sh
# (needs binutils-mingw-w64-x86-64 for x86_64-w64-mingw32-windres, -as, -ld,
# and binutils for the 32-bit link).
# No C compiler is involved: a resource script with numeric constants and a
# one-instruction entry point are linked into a PE image.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out="$here/fixtures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

tool=x86_64-w64-mingw32

# The scripts hold no directives, so windres gets a "preprocessor" that
# passes its input (the last argument) through unchanged.
printf '#!/bin/sh\nfor last; do :; done\nexec cat "$last"\n' > "$work/passthrough"
chmod +x "$work/passthrough"

printf '.globl start\nstart:\n ret\n' > "$work/stub.s"
"$tool-as" -o "$work/stub64.o" "$work/stub.s"
"$tool-as" --32 -o "$work/stub32.o" "$work/stub.s"

# version_block FILEVERSION PRODUCTVERSION: a version resource whose product
# version differs from its file version, so that mixing them up shows.
version_block() {
    cat <<RC
1 VERSIONINFO
FILEVERSION $1
PRODUCTVERSION $2
FILEFLAGSMASK 0x3f
FILEFLAGS 0
FILEOS 0x40004
FILETYPE 1
FILESUBTYPE 0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904b0"
    BEGIN
      VALUE "FileVersion", "$(echo "$1" | tr , .)"
      VALUE "ProductName", "Fixture"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
RC
}

# Other resources before the version: a named type and raw data (type 10),
# so that the reader has to pick type 16 out of several.
other_resources() {
    cat <<'RC'
7 RCDATA { "not a version" }
NOTES FIXTUREDATA { "named type" }
RC
}

# link NAME BITS: links $work/NAME.rc (if any) into fixtures/NAME.exe.
link() {
    name=$1
    bits=$2
    # The mingw linker ships no script for 32-bit PE; Debian's own ld
    # (package binutils) links that format as well.
    if [ "$bits" = 64 ]; then
        target=pe-x86-64 emulation=i386pep linker="$tool-ld"
    else
        target=pe-i386 emulation=i386pe linker=ld
    fi
    objects="$work/stub$bits.o"
    if [ -f "$work/$name.rc" ]; then
        "$tool-windres" --preprocessor="$work/passthrough" --target=$target -i "$work/$name.rc" -o "$work/$name.res.o"
        objects="$objects $work/$name.res.o"
    fi
    # --no-insert-timestamp keeps the output the same on every run.
    "$linker" -m $emulation --no-insert-timestamp -e start -o "$out/$name.exe" $objects
}

{ other_resources; version_block "3,1,4,27" "9,8,7,6"; } > "$work/version-3.1.4.27-pe32plus.rc"
link version-3.1.4.27-pe32plus 64

version_block "1,4,0,0" "2,0,0,0" > "$work/version-1.4.0.0-pe32.rc"
link version-1.4.0.0-pe32 32

# Every half at its limit: catches sign and shift mistakes.
version_block "65535,65534,65533,65532" "1,1,1,1" > "$work/version-max-pe32.rc"
link version-max-pe32 32

other_resources > "$work/no-version-resource-pe32plus.rc"
link no-version-resource-pe32plus 64

link no-resources-pe32plus 64

ls -l "$out"/*.exe
