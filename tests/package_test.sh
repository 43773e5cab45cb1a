#!/usr/bin/env bash
# Builds the Debian package as tools/build-deb does, in a build tree of its own, and
# checks what it holds: every file with its owner and mode, stripped programs whose
# store is /var/lib/vornbrd, the maintainer script and the configuration files, the
# changelog's version; and lintian's verdict where lintian is installed.
# Arguments: source directory, work directory, compiler launcher (may be empty).
set -euo pipefail
source_dir=$1
work=$2
launcher=${3:-}

for tool in dpkg-deb cpack ninja gzip readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed, so the Debian package is not built"
    exit 77
  fi
done

extra=()
if [ -n "$launcher" ]; then extra+=("-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher"); fi
mkdir -p "$work"
rm -f "$work"/vornwire_*.deb
if ! nice -n 10 "$source_dir/tools/build-deb" "$work" "${extra[@]}" >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  echo "FAILED: the package did not build"
  exit 1
fi
deb=$(ls "$work"/vornwire_*.deb)
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The files, their owners and modes.
expected=$(cat <<'LIST'
drwxr-xr-x root/root ./etc/
drwxr-xr-x root/root ./etc/default/
-rw-r--r-- root/root ./etc/default/vornbrd-publish
drwxr-xr-x root/root ./etc/profile.d/
-rw-r--r-- root/root ./etc/profile.d/vornwire.sh
drwxr-xr-x root/root ./lib/
drwxr-xr-x root/root ./lib/systemd/
drwxr-xr-x root/root ./lib/systemd/system/
-rw-r--r-- root/root ./lib/systemd/system/vornbrd-condense.service
-rw-r--r-- root/root ./lib/systemd/system/vornbrd-condense.timer
-rw-r--r-- root/root ./lib/systemd/system/vornbrd-publish.path
-rw-r--r-- root/root ./lib/systemd/system/vornbrd-publish.service
-rw-r--r-- root/root ./lib/systemd/system/vornbrd-publish.timer
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/vornbrd
drwxr-xr-x root/root ./usr/sbin/
-rwxr-xr-x root/root ./usr/sbin/vornset
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/vornwire/
-rw-r--r-- root/root ./usr/share/doc/vornwire/admin-guide.md
-rw-r--r-- root/root ./usr/share/doc/vornwire/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/vornwire/copyright
-rw-r--r-- root/root ./usr/share/doc/vornwire/installer.md
-rw-r--r-- root/root ./usr/share/doc/vornwire/news-sheet.md
-rw-r--r-- root/root ./usr/share/doc/vornwire/seen-state-file.md
-rw-r--r-- root/root ./usr/share/doc/vornwire/sharing.md
-rw-r--r-- root/root ./usr/share/doc/vornwire/store-format.md
-rw-r--r-- root/root ./usr/share/doc/vornwire/text-file.md
-rw-r--r-- root/root ./usr/share/doc/vornwire/user-guide.md
-rw-r--r-- root/root ./usr/share/doc/vornwire/web-pages.md
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/vornbrd.1.gz
drwxr-xr-x root/root ./usr/share/man/man8/
-rw-r--r-- root/root ./usr/share/man/man8/vornset.8.gz
LIST
)
actual=$(dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' | sort -k3)
if [ "$actual" != "$expected" ]; then
  fail "the package's files differ from the list (expected < > found):"
  diff <(echo "$expected") <(echo "$actual") || true
fi

# The programs: stripped, and the board's store built in.
tree="$work/unpacked"
rm -rf "$tree"
dpkg-deb -x "$deb" "$tree"
for program in usr/bin/vornbrd usr/sbin/vornset; do
  if readelf -S "$tree/$program" | grep -q '\.symtab'; then fail "$program is not stripped"; fi
done
help=$(env -u VORNBRD_DIR "$tree/usr/bin/vornbrd" --help)
case $help in
  *"Here: /var/lib/vornbrd"*) ;;
  *) fail "the packaged board does not keep its store in /var/lib/vornbrd: $help" ;;
esac

# The control part: fields, the maintainer script and its mode, the configuration files.
control="$work/control"
rm -rf "$control"
dpkg-deb -e "$deb" "$control"
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$deb" Package)" = vornwire ] || fail "package name"
case $(dpkg-deb -f "$deb" Depends) in *libncursesw6*) ;; *) fail "Depends lacks ncurses" ;; esac
for script in postinst postrm; do
  [ "$(stat -c %a "$control/$script")" = 755 ] || fail "$script is not mode 755"
  sh -n "$control/$script" || fail "$script is no valid shell script"
done

# The maintainer scripts, run against stand-ins for the system's tools that note
# each call: what they do on a fresh system and where an administrator's override
# of the program's mode exists.
stubs="$work/stubs"
rm -rf "$stubs"
mkdir -p "$stubs"
for tool in getent groupadd install dpkg-statoverride; do
  cat >"$stubs/$tool" <<STUB
#!/bin/sh
echo "$tool \$*" >>"$stubs/calls"
case "$tool \$*" in
  "dpkg-statoverride --list "*) [ -e "$stubs/override" ] ;;
  "getent "*) false ;;
esac
STUB
  chmod +x "$stubs/$tool"
done
run_script() { # script, argument...
  rm -f "$stubs/calls"
  PATH="$stubs:$PATH" sh "$control/$1" "${@:2}" || fail "$1 $* failed"
  cat "$stubs/calls" 2>/dev/null || true
}
calls=$(run_script postinst configure)
for call in 'groupadd --system vornbrd' 'dpkg-statoverride --update --add root vornbrd 2755 /usr/bin/vornbrd'; do
  case $calls in *"$call"*) ;; *) fail "postinst on a fresh system does not call: $call" ;; esac
done
if [ ! -d /var/lib/vornbrd ]; then
  case $calls in *'install -d -o root -g vornbrd -m 2770 /var/lib/vornbrd'*) ;;
    *) fail "postinst makes no closed set-group-ID /var/lib/vornbrd" ;; esac
fi
touch "$stubs/override"
calls=$(run_script postinst configure)
case $calls in *"--add"*) fail "postinst replaces the administrator's own override: $calls" ;; esac
case $(run_script postrm remove) in *"--remove"*) fail "postrm drops the override before a purge" ;; esac
case $(run_script postrm purge) in *"dpkg-statoverride --remove /usr/bin/vornbrd"*) ;;
  *) fail "postrm purge leaves the override of /usr/bin/vornbrd" ;; esac
[ "$(sort "$control/conffiles")" = "$(printf '%s\n' /etc/default/vornbrd-publish /etc/profile.d/vornwire.sh)" ] ||
  fail "conffiles: $(cat "$control/conffiles")"
sh -n "$tree/etc/profile.d/vornwire.sh" || fail "the login snippet is no valid shell script"
grep -q '^OnCalendar=' "$tree/lib/systemd/system/vornbrd-condense.timer" || fail "the timer has no schedule"
grep -q '^ExecStart=/usr/bin/vornbrd CONDENSE$' "$tree/lib/systemd/system/vornbrd-condense.service" ||
  fail "the service does not run vornbrd CONDENSE"
gzip -dc "$tree/usr/share/doc/vornwire/changelog.gz" | head -n 1 | grep -q "^vornwire ($version) " ||
  fail "the changelog's first entry is not version $version"

if command -v lintian >/dev/null; then
  if ! lintian --fail-on error "$deb"; then fail "lintian reports errors"; fi
else
  echo "lintian is not installed: its checks are left out"
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "The package $deb holds what it should."
