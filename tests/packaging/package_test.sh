#!/usr/bin/env bash
# The built Debian package, unpacked with dpkg -x into a scratch root (never
# installed): its programs run from there, its desktop entry, AppStream
# metadata and manual pages pass Debian's checks, and lintian finds nothing
# that is not explained in the package's overrides.
#   package_test.sh BUILD_DIR SCRATCH_DIR VERSION
set -euo pipefail
build=$1
scratch=$2
version=$3
deb=$build/lumivex_${version}-1_$(dpkg --print-architecture).deb
fail() { echo "package test: $*" >&2; exit 1; }

[[ -f $deb ]] || fail "no package $deb"
rm -rf "$scratch"
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
root=$scratch/root
dpkg -x "$deb" "$root"

# Dependencies come from the shared-library scan, not from a hand-made list.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libqt6widgets6 libhidapi-hidraw0 libasound2; do
  [[ $depends == *"$lib "* || $depends == *"$lib," || $depends == *"$lib" ]] ||
    fail "Depends lacks $lib"
done

# Qt's translations make its dialogs speak the interface language.
recommends=$(dpkg-deb --field "$deb" Recommends)
[[ $recommends == *qt6-translations-l10n* ]] || fail "Recommends lacks qt6-translations-l10n"

app=org.lumivex.Lumivex
for file in usr/bin/lumivex usr/bin/lumivex-cli usr/lib/udev/rules.d/70-lumivex.rules \
    usr/share/applications/$app.desktop usr/share/metainfo/$app.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$app.svg usr/share/icons/hicolor/48x48/apps/$app.png \
    usr/share/icons/hicolor/256x256/apps/$app.png usr/share/lumivex/languages/de.json \
    usr/share/man/man1/lumivex.1.gz usr/share/man/man1/lumivex-cli.1.gz \
    usr/share/doc/lumivex/copyright usr/share/doc/lumivex/changelog.Debian.gz; do
  [[ -f $root/$file ]] || fail "the package lacks /$file"
done
for script in postinst postrm; do
  dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx "./$script" || fail "no $script"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postinst | grep -q 'udevadm control --reload-rules' ||
  fail "postinst does not reload the udev rules"
# The rules give the user at the seat the box's hidraw node and the Linux IR
# devices, and the new rules are applied to devices already present.
rules=$root/usr/lib/udev/rules.d/70-lumivex.rules
grep -qx 'SUBSYSTEM=="hidraw", ATTRS{product}=="Lumivex\*", TAG+="uaccess"' "$rules" ||
  fail "the udev rules lack the capture box"
grep -qx 'SUBSYSTEM=="lirc", TAG+="uaccess"' "$rules" || fail "the udev rules lack the lirc devices"
for subsystem in hidraw lirc; do
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postinst |
    grep -q "udevadm trigger --subsystem-match=$subsystem" ||
    fail "postinst does not apply the rules to $subsystem devices"
done
# The maintainer scripts succeed where udev is not running, as in a chroot.
if [[ ! -d /run/udev ]]; then
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postinst | sh -s configure ||
    fail "postinst fails without udev"
fi

# The command line, installed: help, and a capture encoded and framed back.
cli=$root/usr/bin/lumivex-cli
"$cli" --help | grep -q '^  frame ' || fail "lumivex-cli --help lists no frame command"
line='1H_9000 2L_4500 3H_560 4L_1690 5H_560 6L_560 '
framed=$(printf '%s\n' "$line" | "$cli" encode | "$cli" frame)
[[ $framed == "$line" ]] || fail "encode | frame gave '$framed' for '$line'"

# The program, installed: starts, paints its window, closes and writes its
# settings where it is told to.
settings=$scratch/home/IR_SET.txt
HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_RUNTIME_DIR=$scratch/run \
  QT_QPA_PLATFORM=offscreen \
  LUMIVEX_SETTINGS=$settings "$root/usr/bin/lumivex" --exit-after-start
grep -q '^LANGUAGE=' "$settings" || fail "lumivex --exit-after-start wrote no settings"

# The desktop entry and the AppStream metadata.
desktop-file-validate "$root/usr/share/applications/$app.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app.metainfo.xml"

# The manual pages: every command documented, no complaint from groff.
for page in lumivex lumivex-cli; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" \
             2>&1 >/dev/null || true)
  [[ -z $warnings ]] || fail "man $page: $warnings"
done
manual=$(zcat "$root/usr/share/man/man1/lumivex-cli.1.gz")
for command in frame encode decode judge convert; do
  grep -q "^\.SH \"LUMIVEX\\\\-CLI ${command^^}\"" <<<"$manual" ||
    fail "lumivex-cli(1) has no section for $command"
done
zcat "$root/usr/share/man/man1/lumivex.1.gz" | grep -q 'exit\\-after\\-start' ||
  fail "lumivex(1) lacks --exit-after-start"

# lintian: errors and warnings fail; overrides ship in the package.
lintian --fail-on error,warning --display-info "$deb"
echo "package test: $deb passed"
