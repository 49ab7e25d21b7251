#!/usr/bin/env bash
# The Debian package as a user meets it (as root; tools/test.sh runs it): made and checked by
# tools/package.sh, installed with apt-get, used from another folder with no variable of ours
# set, removed (the system's configuration and the user's files stay) and purged (only the
# user's files stay). The package to test may be given; by default it is made.
#   bash tools/package-test.sh [build/package/kelmar_VERSION_ARCH.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "package test skipped: installing a package needs root"
  exit 0
fi
fail() { echo "package test: $*" >&2; exit 1; }
if dpkg-query -W -f='${Status}' kelmar 2>/dev/null | grep -q "ok installed"; then
  fail "kelmar is installed on this machine already; remove it first"
fi
deb=${1:-$(bash tools/package.sh | tail -n 1)}
deb=$(realpath "$deb")
work=$(mktemp -d)
export DEBIAN_FRONTEND=noninteractive
# Whatever happens, the machine is left without the package.
trap 'rm -rf "$work"; apt-get purge -y -qq kelmar >/dev/null 2>&1 || true' EXIT
apt-get install -y -qq --no-install-recommends "$deb" >/dev/null

echo "== installed: on the path, speaking from another folder with no variable set"
for p in mutagraf kelmar-speak kelmar-readline kelmar-demo kelmar-ttsphon kelmar-rulephon; do
  [ "$(command -v "$p")" = "/usr/bin/$p" ] || fail "$p is not /usr/bin/$p"
done
home=$work/home
mkdir -p "$home" "$work/elsewhere"
# A user's session: nothing of ours in the environment.
as_user() { (cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$home" KELMAR_BACKEND=headless "$@"); }
as_user KELMAR_AUDIO_LOG="$work/speak.log" kelmar-speak --text "Bom dia, são 10h30." \
  || fail "kelmar-speak failed"
grep -q '^block' "$work/speak.log" || fail "kelmar-speak said nothing"

# The first conversion of the guide, with the speed changed on the way (Ctrl+F4, 4).
cp /usr/share/kelmar/exemplo.txt "$work/elsewhere/"
printf 'key ctrl+F4\ntext 4\ntext exemplo.txt\nkey Enter\ntext saida.txt\nkey Enter\nkey Enter\n' \
  > "$work/keys.txt"
system_ini=$(md5sum < /etc/kelmar/KELMAR.INI)
as_user KELMAR_KEYS="$work/keys.txt" KELMAR_AUDIO_LOG="$work/mutagraf.log" mutagraf \
  || fail "mutagraf failed"
LC_ALL=C grep -q $'Ling\xfci\xe7a e p\xe3o' "$work/elsewhere/saida.txt" \
  || fail "mutagraf did not convert exemplo.txt"
own=$home/.config/kelmar/KELMAR.INI
grep -qx 'VELOCIDADE=4' "$own" || fail "the speed was not kept in the user's $own"
[ "$(md5sum < /etc/kelmar/KELMAR.INI)" = "$system_ini" ] || fail "the system's KELMAR.INI was written"

echo "== removed: the system's configuration and the user's files stay"
apt-get remove -y -qq kelmar >/dev/null
[ ! -e /usr/bin/kelmar-speak ] || fail "kelmar-speak left after removal"
[ -f /etc/kelmar/KELMAR.INI ] || fail "the system's configuration went with the removal"
[ -f "$own" ] || fail "the user's file went with the removal"

echo "== purged: nothing of ours is left but the user's files"
apt-get purge -y -qq kelmar >/dev/null
for left in /etc/kelmar /usr/share/kelmar /usr/lib/kelmar /usr/share/doc/kelmar \
            /usr/share/man/man1/mutagraf.1.gz /usr/share/man/pt_BR/man1/mutagraf.1.gz; do
  [ ! -e "$left" ] || fail "$left left after purging"
done
! dpkg-query -W kelmar >/dev/null 2>&1 || fail "dpkg still knows kelmar"
[ -f "$own" ] || fail "the user's file went with the purge"
echo "== package test passed"
