#!/usr/bin/env bash
# The Debian package as a user meets it (as root; tools/test.sh runs it): made with
# dpkg-buildpackage and checked by lintian (tools/package.sh), installed with apt-get, each
# program used from another folder with no variable of ours set, the module sd_kelmar heard
# through speech-dispatcher as the package registers it, removed (the system's configuration
# and the user's files stay) and purged (only the user's files stay). The package to test may
# be given; by default it is made.
#   bash tools/package-test.sh [build/package/kelmar_VERSION_ARCH.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "package test skipped: installing a package needs root"
  exit 0
fi
fail() { echo "package test: $*" >&2; exit 1; }
# A condition that must come true, looked at every tenth of a second for up to three minutes
# (a loaded machine is slow, a working one is not kept waiting).
wait_for() {
  local i
  for ((i = 0; i < 1800; i++)); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}
if dpkg-query -W -f='${Status}' kelmar 2>/dev/null | grep -q "ok installed"; then
  fail "kelmar is installed on this machine already; remove it first"
fi
deb=${1:-$(bash tools/package.sh | tail -n 1)}
deb=$(realpath "$deb")
work=$(mktemp -d)
pids=()
export DEBIAN_FRONTEND=noninteractive
# Whatever happens, the servers started here are stopped and the machine is left without the
# package.
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
  apt-get purge -y -qq kelmar >/dev/null 2>&1 || true
}
trap cleanup EXIT
apt-get install -y -qq --no-install-recommends "$deb" >/dev/null

programs=(mutagraf kelmar-speak kelmar-readline kelmar-demo kelmar-ttsphon kelmar-rulephon
          sd_kelmar)
echo "== installed: on the path under their own names, with their manual pages"
for p in "${programs[@]}"; do
  [ "$(command -v "$p")" = "/usr/bin/$p" ] || fail "$p is not /usr/bin/$p"
  [ -f "/usr/share/man/man1/$p.1.gz" ] || fail "no manual page for $p"
  [ -f "/usr/share/man/pt_BR/man1/$p.1.gz" ] || fail "no Portuguese manual page for $p"
done
for old in speak readline crtdemo ttsphon rulephon; do
  [ ! -e "/usr/bin/$old" ] || fail "/usr/bin/$old is installed: the package took a common name"
done
[ -L /usr/lib/speech-dispatcher-modules/sd_kelmar ] || fail "sd_kelmar is not among the modules"
[ -f /etc/speech-dispatcher/modules/kelmar.conf ] || fail "the module's kelmar.conf is missing"

home=$work/home
mkdir -p "$home" "$work/elsewhere"
# A user's session: nothing of ours in the environment.
as_user() { (cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$home" KELMAR_BACKEND=headless "$@"); }

echo "== each program, from another folder with no variable set"
as_user KELMAR_AUDIO_LOG="$work/speak.log" kelmar-speak --text "Bom dia, são 10h30." \
  || fail "kelmar-speak failed"
grep -q '^block' "$work/speak.log" || fail "kelmar-speak said nothing"
printf 'text casa\nkey Enter\n' >"$work/line.keys"
answer=$(as_user KELMAR_KEYS="$work/line.keys" kelmar-readline --prompt "Nome: ") \
  || fail "kelmar-readline failed"
[ "$answer" = casa ] || fail "kelmar-readline answered '$answer', not 'casa'"
printf 'text x\nkey Esc\n' >"$work/demo.keys"
as_user KELMAR_KEYS="$work/demo.keys" KELMAR_SCREEN_DUMP="$work/demo.txt" kelmar-demo \
  || fail "kelmar-demo failed"
head -n 1 "$work/demo.txt" | grep -q '^120 27' || fail "kelmar-demo did not show the keys' codes"
echo "Bom dia" | as_user kelmar-ttsphon >"$work/ttsphon.txt" || fail "kelmar-ttsphon failed"
grep -q 'd' "$work/ttsphon.txt" || fail "kelmar-ttsphon read nothing"
phonemes=$(echo "casa" | as_user kelmar-rulephon) || fail "kelmar-rulephon failed"
[ -n "$phonemes" ] || fail "kelmar-rulephon read nothing"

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

echo "== sd_kelmar heard through speech-dispatcher, as the package registers it"
# A sound server with a null sink whose monitor is recorded, and speech-dispatcher with the
# system's own configuration (which finds the installed module by itself), its sound going to
# that server.
pulse=$work/pulse
mkdir -p "$pulse" "$work/speechd-log"
env XDG_RUNTIME_DIR="$pulse" HOME="$pulse" pulseaudio --daemonize=no --exit-idle-time=-1 \
  --system=false -n --load=module-native-protocol-unix --load='module-null-sink sink_name=nul' \
  >"$work/pulse.log" 2>&1 &
pids+=($!)
client=(env XDG_RUNTIME_DIR="$pulse" PULSE_SERVER="unix:$pulse/pulse/native" HOME="$home")
wait_for '"${client[@]}" pactl info >/dev/null 2>&1' || fail "pulseaudio did not start: $(cat "$work/pulse.log")"
cp -r /etc/speech-dispatcher "$work/speechd"
printf 'AudioOutputMethod "pulse"\nLogDir "%s"\n' "$work/speechd-log" >>"$work/speechd/speechd.conf"
socket=$work/speechd.sock
"${client[@]}" speech-dispatcher -s -t 0 -C "$work/speechd" -S "$socket" >"$work/speechd.log" 2>&1 &
pids+=($!)
wait_for '[ -S "$socket" ]' || fail "speech-dispatcher did not start: $(cat "$work/speechd.log")"
"${client[@]}" parec -d nul.monitor --format=s16le --rate=22050 --channels=1 >"$work/heard.raw" &
pids+=($!)
wait_for '[ -e "$work/heard.raw" ]'
"${client[@]}" SPEECHD_ADDRESS="unix_socket:$socket" timeout 120 \
  spd-say -w -o kelmar -l pt-BR "Bom dia, são 10h30." || fail "spd-say with the module failed"
# The sound reaches the recorder a moment after spd-say returns: wait for a loud stretch.
loud() {
  python3 - "$work/heard.raw" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
sys.exit(0 if sum(1 for s in samples if abs(s) > 500) > 2205 else 1)
PY
}
wait_for loud || fail "nothing of sd_kelmar's speech was heard (logs in $work/speechd-log)"

echo "== removed: the system's configuration and the user's files stay"
apt-get remove -y -qq kelmar >/dev/null
[ ! -e /usr/bin/kelmar-speak ] || fail "kelmar-speak left after removal"
[ -f /etc/kelmar/KELMAR.INI ] || fail "the system's configuration went with the removal"
[ -f "$own" ] || fail "the user's file went with the removal"

echo "== purged: nothing of ours is left but the user's files"
apt-get purge -y -qq kelmar >/dev/null
for left in /etc/kelmar /etc/speech-dispatcher/modules/kelmar.conf /usr/share/kelmar \
            /usr/lib/kelmar /usr/lib/speech-dispatcher-modules/sd_kelmar /usr/share/doc/kelmar \
            /usr/share/man/man1/mutagraf.1.gz /usr/share/man/pt_BR/man1/mutagraf.1.gz; do
  [ ! -e "$left" ] || fail "$left left after purging"
done
! dpkg-query -W kelmar >/dev/null 2>&1 || fail "dpkg still knows kelmar"
[ -f "$own" ] || fail "the user's file went with the purge"
echo "== package test passed"
