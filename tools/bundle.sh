#!/usr/bin/env bash
# Makes the self-contained bundle an author unpacks beside a program:
# build-bundle/quilvern-<version>-linux-x86_64.tar.xz, one folder
# quilvern-<version>/ with both programs, the window module where the wizard
# looks for it, the translations, the licences, and every library and Qt
# plugin they need except the desktop baseline below. Run paths are relative
# ($ORIGIN) and bin/qt.conf points Qt at the bundle's plugins and
# translations, so the folder works wherever it is unpacked, with no wrapper
# script and no environment variable. Prints the tarball's path last.
#   tools/bundle.sh [cmake options...]   extra options go to the configure
#                                        step (e.g. loopback addresses)
#   BUNDLE_BUILD_DIR=folder              instead of build-bundle/
# Needs no .git: it works from an exported source tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="${BUNDLE_BUILD_DIR:-$root/build-bundle}"
fail() { echo "bundle: $*" >&2; exit 1; }
for tool in patchelf xz ldd readelf; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh installs it)"
done

tree="$out/tree"
cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DQUILVERN_TESTS=OFF "$@" >/dev/null
cmake --build "$tree" -j"${BUNDLE_JOBS:-8}" --target quilvern quilvern-padcheck quilvern_compressed_docs >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $tree/CMakeCache.txt"
multiarch=$(sed -n 's/^CMAKE_LIBRARY_ARCHITECTURE:INTERNAL=//p' "$tree/CMakeCache.txt")
name="quilvern-$version"
stage="$out/stage"
rm -rf "$stage"
cmake --install "$tree" --prefix "$stage/install" --strip >/dev/null
top="$stage/$name"
mkdir -p "$top/bin" "$top/lib" "$top/share/doc/quilvern"
cp "$stage/install/bin/quilvern" "$stage/install/bin/quilvern-padcheck" "$top/bin/"
# The window module where the wizard looks for it, relative to bin/.
module_dir=$(cd "$stage/install" && find lib -name quilvern-window.so -printf '%h\n')
[ -n "$module_dir" ] || fail "the install tree has no window module"
mkdir -p "$top/$module_dir"
cp "$stage/install/$module_dir/quilvern-window.so" "$top/$module_dir/"
cp -r "$stage/install/share/locale" "$top/share/"
cp "$stage/install/share/doc/quilvern/"{LICENSE,LICENSE.font,copyright,authors.md} "$top/share/doc/quilvern/"

# The Qt plugins the wizard loads: the platforms (X11, Wayland, offscreen),
# the Wayland shell and title-bar decorations, and compose-key input. It
# draws its icon itself and shows no images, so no image format plugin.
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo "/usr/lib/$multiarch/qt6/plugins")
plugins=(platforms/libqxcb.so platforms/libqwayland-generic.so platforms/libqwayland-egl.so
         platforms/libqoffscreen.so wayland-shell-integration/libxdg-shell.so
         wayland-decoration-client/libbradient.so
         wayland-graphics-integration-client/libqt-plugin-wayland-egl.so
         platforminputcontexts/libcomposeplatforminputcontextplugin.so)
for plugin in "${plugins[@]}"; do
  [ -f "$qt_plugins/$plugin" ] || fail "Qt plugin $plugin is missing in $qt_plugins"
  mkdir -p "$top/lib/qt6/plugins/$(dirname "$plugin")"
  cp "$qt_plugins/$plugin" "$top/lib/qt6/plugins/$plugin"
done
# Qt's own texts for the languages the wizard speaks.
qt_translations=$(qtpaths6 --query QT_INSTALL_TRANSLATIONS 2>/dev/null || echo /usr/share/qt6/translations)
mkdir -p "$top/share/qt6/translations"
for catalogue in "$top"/share/locale/*/LC_MESSAGES/quilvern.mo; do
  language=$(basename "$(dirname "$(dirname "$catalogue")")")
  if [ -f "$qt_translations/qtbase_$language.qm" ]; then
    cp "$qt_translations/qtbase_$language.qm" "$top/share/qt6/translations/"
  fi
done
cat >"$top/bin/qt.conf" <<'CONF'
[Paths]
Prefix = ..
Plugins = lib/qt6/plugins
Translations = share/qt6/translations
CONF

# What every Linux desktop has, taken from the system: the C library and
# loader; the C++ runtime (apt and every GL driver need it, and a bundled
# older one would shadow the newer one those drivers need); the X11/xcb
# client libraries, GL/EGL, fontconfig, freetype, D-Bus, xkbcommon, glib,
# zlib, and what those libraries themselves are built with. The system's GL
# driver (Mesa) brings libwayland-client and a few xcb extensions: bundled,
# older copies of them would shadow the ones the driver needs.
baseline="ld-linux-x86-64.so.2 libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 libresolv.so.2
  libstdc++.so.6 libgcc_s.so.1 libatomic.so.1
  libX11.so.6 libX11-xcb.so.1 libXau.so.6 libXdmcp.so.6 libXrender.so.1 libXext.so.6 libXi.so.6
  libXfixes.so.3 libXcursor.so.1 libICE.so.6 libSM.so.6 libxcb.so.1 libbsd.so.0 libmd.so.0 libuuid.so.1
  libGL.so.1 libGLX.so.0 libGLdispatch.so.0 libEGL.so.1
  libwayland-client.so.0 libwayland-server.so.0 libdrm.so.2 libgbm.so.1 libxcb-randr.so.0 libxcb-shm.so.0
  libxcb-sync.so.1 libxcb-xfixes.so.0 libxcb-present.so.0 libxcb-dri3.so.0 libxcb-glx.so.0 libxshmfence.so.1
  libXxf86vm.so.1
  libfontconfig.so.1 libfreetype.so.6 libexpat.so.1 libpng16.so.16 libbrotlidec.so.1 libbrotlicommon.so.1
  libbz2.so.1.0 libz.so.1
  libdbus-1.so.3 libsystemd.so.0 libcap.so.2 libgcrypt.so.20 libgpg-error.so.0 liblz4.so.1 liblzma.so.5
  libzstd.so.1
  libxkbcommon.so.0 libxkbcommon-x11.so.0 libxcb-xkb.so.1
  libglib-2.0.so.0 libgobject-2.0.so.0 libgio-2.0.so.0 libgmodule-2.0.so.0 libpcre2-8.so.0 libffi.so.8
  libmount.so.1 libblkid.so.1 libselinux.so.1"
# Every library of the programs, the module, the plugins and of libcurl,
# which the wizard opens by name at its first transfer.
# awk reads to the end: leaving early would end ldconfig with SIGPIPE,
# which pipefail makes this script's failure.
curl=$(ldconfig -p | awk '$1 == "libcurl.so.4" && /x86-64/ && !found { print $NF; found = 1 }')
[ -n "$curl" ] || fail "libcurl.so.4 is not installed"
roots=("$top/bin/quilvern" "$top/bin/quilvern-padcheck" "$top/$module_dir/quilvern-window.so" "$curl")
for plugin in "${plugins[@]}"; do roots+=("$top/lib/qt6/plugins/$plugin"); done
declare -A from_system=()
for soname in $baseline; do from_system[$soname]=1; done
declare -A taken=()
while read -r soname path; do
  [ -n "${from_system[$soname]:-}" ] && continue
  [ -n "${taken[$soname]:-}" ] && continue
  [ -f "$path" ] || fail "$soname is not found on this system"
  cp -L "$path" "$top/lib/$soname"
  taken[$soname]=$path
done < <(ldd "${roots[@]}" | awk '$2 == "=>" { print $1, ($3 == "not" ? "(missing)" : $3) }' | sort -u)
[ -n "${taken[libcurl.so.4]:-}" ] || { cp -L "$curl" "$top/lib/libcurl.so.4"; taken[libcurl.so.4]=$curl; }

# Relative run paths: each file finds the bundle's lib/ from its own place.
patchelf --set-rpath '$ORIGIN/../lib' "$top/bin/quilvern" "$top/bin/quilvern-padcheck"
patchelf --set-rpath "\$ORIGIN/$(realpath --relative-to="$top/$module_dir" "$top/lib")" "$top/$module_dir/quilvern-window.so"
for soname in "${!taken[@]}"; do patchelf --set-rpath '$ORIGIN' "$top/lib/$soname"; done
for plugin in "${plugins[@]}"; do
  patchelf --set-rpath '$ORIGIN/../../..' "$top/lib/qt6/plugins/$plugin"
done
strip --strip-unneeded "$top"/lib/*.so* "$top"/lib/qt6/plugins/*/*.so

# The licences of what is bundled, from the packages they came from.
licences="$top/share/doc/licences"
mkdir -p "$licences"
for soname in "${!taken[@]}"; do
  path=$(realpath "${taken[$soname]}")
  package=$(dpkg -S "$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null || true)
  package=${package%%:*}
  [ -n "$package" ] || fail "no package owns $path (its licence is unknown)"
  [ -f "$licences/$package/copyright" ] && continue
  mkdir -p "$licences/$package"
  cp "/usr/share/doc/$package/copyright" "$licences/$package/copyright"
done
for plugin in "${plugins[@]}"; do
  package=$(dpkg -S "$qt_plugins/$plugin" 2>/dev/null | cut -d: -f1)
  [ -n "$package" ] || fail "no package owns $qt_plugins/$plugin (its licence is unknown)"
  if [ ! -f "$licences/$package/copyright" ]; then
    mkdir -p "$licences/$package"
    cp "/usr/share/doc/$package/copyright" "$licences/$package/copyright"
  fi
done

glibc=$(ldd --version | sed -n '1s/.* \([0-9][0-9.]*\)$/\1/p')
cat >"$top/README" <<README
Quilvern $version, a self-contained bundle for Linux on x86-64

Unpack this folder beside your program and call bin/quilvern from it; put
your quilvern.ini next to bin/quilvern or name it with -f:. The author's
guide is share/doc/quilvern/authors.md; bin/quilvern-padcheck checks a PAD
file before you publish it.

Runs on: Linux x86-64 with the GNU C library $glibc or newer (Debian 12
and later; tested on bare Debian 12 and 13 systems). On an older C library
the loader refuses to start it with its own message. From the system it takes only
what every desktop has: the C and C++ runtime, the X11/xcb client
libraries, GL/EGL, fontconfig, freetype, D-Bus, xkbcommon, glib, zlib and
fonts. Qt, libcurl, libsodium, libidn2, libproxy and ICU are inside lib/,
with their licences in share/doc/licences/.

Proxies: libproxy's built-in modules read the environment (http_proxy,
https_proxy, no_proxy). None of its plugin modules is bundled: the GNOME
one needs a helper program at a fixed place, the others KDE, NetworkManager
or a JavaScript engine for PAC files. Where the system has libproxy 0.4.18's
plugins (Debian 12), libproxy loads them from their own folder.

Libraries taken from the system:
README
printf '%s\n' $baseline | fmt -w 72 >>"$top/README"

tarball="$out/$name-linux-x86_64.tar.xz"
rm -f "$tarball"
tar -C "$stage" --owner=0 --group=0 --sort=name -cf - "$name" | xz -q -T4 -9 >"$tarball"
printf '%s\n' "$tarball"
