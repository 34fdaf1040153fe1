#!/usr/bin/env bash
# The libraries the Windows program links, cross-built with MinGW-w64 from
# Debian's source packages of the versions this machine has installed for the
# Linux build: hidapi's Windows backend, SQLite and libpq (the PostgreSQL
# client library alone). They are built once into a cache folder, named by
# those versions, that later runs reuse:
#   ${LUMIVEX_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumivex-windows}/deps-<versions>
# Prints that folder (include/, lib/, lib/pkgconfig/, bin/) on standard output;
# everything else goes to standard error.
#   scripts/windows-deps.sh            (scripts/setup.sh windows first)
set -euo pipefail
recipe=1  # raise when the recipe below changes, so that old caches are not reused
triple=x86_64-w64-mingw32
cc=$triple-gcc-posix
cache=${LUMIVEX_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumivex-windows}
jobs=${JOBS:-2}

version() { dpkg-query -W -f='${source:Version}' "$1"; }
hidapi_v=$(version libhidapi-dev)
sqlite_v=$(version libsqlite3-dev)
pq_v=$(version libpq-dev)
pq_source=$(dpkg-query -W -f='${source:Package}' libpq-dev)
prefix=$cache/deps-r$recipe-hidapi_$hidapi_v-sqlite3_$sqlite_v-${pq_source}_$pq_v
if [[ -f $prefix/complete ]]; then
  echo "$prefix"
  exit 0
fi

log() { echo "windows-deps: $*" >&2; }
work=$cache/work
rm -rf "$prefix" && mkdir -p "$prefix"/{include,lib/pkgconfig,bin} "$work"

# Debian's source index, kept in the cache folder, not in the system's apt
# configuration: the system's own package sources, read as source-package sources.
src=$work/apt
mkdir -p "$src/parts" "$src/lists/partial"
: >"$src/parts/src.sources"
for f in /etc/apt/sources.list.d/*.sources; do
  [[ -f $f ]] || continue
  sed 's/^Types:.*/Types: deb-src/' "$f" >>"$src/parts/src.sources"
  echo >>"$src/parts/src.sources"
done
: >"$src/parts/src.list"
if [[ -f /etc/apt/sources.list ]]; then
  grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$src/parts/src.list" || true
fi
aptsrc=(apt-get -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$src/parts"
  -o Dir::State::Lists="$src/lists" -o APT::Sandbox::User=root)
cd "$work"
fetched=0
fetch() {  # fetch PACKAGE VERSION: Debian's source tree of that version in ./PACKAGE-VERSION
  local dir=$work/$1-$2
  if [[ ! -d $dir ]]; then
    if ((!fetched)); then
      log "reading Debian's source index"
      "${aptsrc[@]}" update -qq >&2 || true  # a source without a source index is only a warning
      fetched=1
    fi
    log "fetching the source of $1 $2"
    rm -rf "$work/dl" && mkdir -p "$work/dl"
    (cd "$work/dl" && "${aptsrc[@]}" source --download-only "$1=$2" >&2)
    dpkg-source --no-check -x "$work"/dl/*.dsc "$dir" >&2
    rm -rf "$work/dl"
  fi
}

# hidapi: the Windows backend is one C file over SetupAPI, cfgmgr32 and hid.dll
# (the last loaded at run time). A static library.
fetch hidapi "$hidapi_v"
log "building hidapi $hidapi_v"
h=$work/hidapi-$hidapi_v
mkdir -p "$work/hidapi-build" "$prefix/include/hidapi"
$cc -O2 -DNDEBUG -I"$h/hidapi" -I"$h/windows" -c "$h/windows/hid.c" -o "$work/hidapi-build/hid.o"
$triple-ar rcs "$prefix/lib/libhidapi.a" "$work/hidapi-build/hid.o"
cp "$h/hidapi/hidapi.h" "$h/windows/hidapi_winapi.h" "$prefix/include/hidapi/"
cat >"$prefix/lib/pkgconfig/hidapi.pc" <<EOF
prefix=$prefix
Name: hidapi
Description: hidapi's Windows backend (Debian source $hidapi_v)
Version: ${hidapi_v%%-*}
Cflags: -I\${prefix}/include/hidapi
Libs: -L\${prefix}/lib -lhidapi -lsetupapi -lcfgmgr32
EOF

# SQLite: the one-file form made from the source tree with the host's tclsh,
# then compiled for Windows into a static library.
fetch sqlite3 "$sqlite_v"
log "building SQLite $sqlite_v"
s=$work/sqlite3-$sqlite_v
mkdir -p "$work/sqlite-build"
if [[ ! -f $work/sqlite-build/sqlite3.c ]]; then
  (cd "$work/sqlite-build" && "$s/configure" --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
fi
sqlite_flags=(-DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_JSON1
  -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_DEFAULT_FOREIGN_KEYS=0 -DSQLITE_OMIT_LOAD_EXTENSION)
$cc -O2 -DNDEBUG "${sqlite_flags[@]}" -c "$work/sqlite-build/sqlite3.c" -o "$work/sqlite-build/sqlite3.o"
$triple-ar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite-build/sqlite3.o"
cp "$work/sqlite-build/sqlite3.h" "$work/sqlite-build/sqlite3ext.h" "$prefix/include/"
cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
Name: SQLite
Description: SQLite (Debian source $sqlite_v)
Version: $(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$work/sqlite-build/sqlite3.h")
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -lsqlite3
EOF

# libpq: PostgreSQL configured for Windows, then the client library alone
# (with the parts of src/port and src/common it needs). A DLL, as on Windows
# PostgreSQL builds it, with its import library. No TLS, GSSAPI or zlib.
fetch "$pq_source" "$pq_v"
log "building libpq $pq_v"
p=$work/$pq_source-$pq_v
b=$work/pq-build
if [[ ! -f $b/config.status ]]; then
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$p/configure" --host=$triple CC=$cc --without-readline --without-zlib \
    --without-icu --without-openssl --without-gssapi --without-ldap --disable-nls \
    --prefix="$prefix" >"$b/configure.log" 2>&1) || {
    tail -30 "$b/configure.log" >&2
    exit 1
  }
fi
make -C "$b/src/interfaces/libpq" -j"$jobs" >"$b/make.log" 2>&1 || {
  tail -30 "$b/make.log" >&2
  exit 1
}
cp "$b/src/interfaces/libpq/libpq.dll" "$prefix/bin/"
cp "$b/src/interfaces/libpq/libpq.a" "$prefix/lib/libpq.dll.a"
cp "$p/src/interfaces/libpq/libpq-fe.h" "$p/src/include/postgres_ext.h" "$prefix/include/"
cp "$b/src/include/pg_config_ext.h" "$prefix/include/"
cat >"$prefix/lib/pkgconfig/libpq.pc" <<EOF
prefix=$prefix
Name: libpq
Description: PostgreSQL client library (Debian source $pq_source $pq_v)
Version: ${pq_v%%-*}
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -lpq
EOF

rm -rf "$work"  # the sources and build folders; the result is in $prefix
touch "$prefix/complete"
log "built into $prefix"
echo "$prefix"
