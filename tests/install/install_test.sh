#!/usr/bin/env bash
# cmake --install as a packager and as a user run it. Under DESTDIR with the prefix /usr: the
# layout Debian users expect, and configuration files naming the installed folders. Into a
# prefix of a temporary folder: kelmar-speak and mutagraf run from another folder, with no variable of
# ours set, find their configuration, voice, recordings and synthesizer library.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

echo "== DESTDIR=$work/dest cmake --install --prefix /usr"
DESTDIR=$work/dest cmake --install "$build" --prefix /usr >/dev/null
root=$work/dest
for f in usr/bin/mutagraf usr/bin/kelmar-speak usr/bin/kelmar-readline usr/bin/kelmar-demo \
         usr/bin/kelmar-ttsphon usr/bin/kelmar-rulephon usr/lib/kelmar/libmbrola.so etc/kelmar/KELMAR.INI \
         usr/share/kelmar/KELMAR.INI usr/share/kelmar/kelmar.reg usr/share/kelmar/exemplo.txt \
         usr/share/kelmar/codmat.amb usr/share/kelmar/difones/DIFONES3.IND \
         usr/share/kelmar/mutagraf/CVINIC.wav usr/share/kelmar/letras/_65.wav \
         usr/share/kelmar/tts/br4 usr/share/kelmar/tts/portug.nrl \
         usr/share/man/man1/kelmar-speak.1.gz usr/share/man/pt_BR/man1/kelmar-speak.1.gz \
         usr/share/man/man1/mutagraf.1.gz usr/share/man/pt_BR/man1/mutagraf.1.gz \
         usr/share/doc/kelmar/copyright usr/share/doc/kelmar/guia.md; do
  [ -f "$root/$f" ] || fail "$f not installed"
done
[ ! -e "$root/usr/share/kelmar/libmbrola.so" ] || fail "the library is in share/kelmar too"
[ "$(readlink "$root/usr/lib/speech-dispatcher-modules/sd_kelmar")" = ../../bin/sd_kelmar ] \
  && [ -x "$root/usr/bin/sd_kelmar" ] || fail "the speech-dispatcher module is not linked to bin/"
[ -f "$root/etc/speech-dispatcher/modules/kelmar.conf" ] || fail "the module's kelmar.conf is missing"
grep -q '^DIRDIFONES=/usr/share/kelmar/difones/$' "$root/etc/kelmar/KELMAR.INI" \
  || fail "/etc/kelmar/KELMAR.INI does not name the installed folders"
cmp -s "$root/etc/kelmar/KELMAR.INI" "$root/usr/share/kelmar/KELMAR.INI" \
  || fail "the system's configuration differs from the one beside the data"
if grep -rlF -e "$work" -e "$build" "$root/etc" "$root/usr/share/kelmar/KELMAR.INI" \
     "$root/usr/share/kelmar/kelmar.reg"; then
  fail "an installed configuration names the staging or the build folder"
fi

if [ -f /etc/kelmar/KELMAR.INI ]; then
  echo "the system's /etc/kelmar/KELMAR.INI would come before the prefix's own data: skipped"
  exit 77
fi
prefix=$work/prefix
echo "== cmake --install --prefix $prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ ! -e "$prefix/etc" ] || fail "a prefix other than /usr got an etc folder"
home=$work/home
mkdir -p "$home" "$work/elsewhere"
# A user's session: nothing of ours in the environment (the sanitizers' settings pass, for the
# sanitizer build's run of this test).
as_user() {
  (cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$home" KELMAR_BACKEND=headless \
     ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
     "$@")
}

echo "== kelmar-speak with the diphone voice"
as_user KELMAR_AUDIO_LOG="$work/speak.log" "$prefix/bin/kelmar-speak" --text "Bom dia" \
  || fail "kelmar-speak failed"
grep -q '^open 11025 8 1' "$work/speak.log" || fail "the diphone voice said nothing"

echo "== kelmar-speak with the natural-prosody voice (the private library)"
mkdir -p "$home/.config/kelmar"
sed 's/^SAPI=N/SAPI=S/' "$prefix/share/kelmar/KELMAR.INI" > "$home/.config/kelmar/KELMAR.INI"
as_user KELMAR_AUDIO_LOG="$work/natural.log" "$prefix/bin/kelmar-speak" --text "Bom dia" \
  || fail "kelmar-speak with the natural voice failed"
grep -q '^open 16000 16 1' "$work/natural.log" || fail "the natural voice said nothing"
rm -r "$home/.config"

echo "== the speech-dispatcher module, started through its link, loads both voices"
printf 'INIT\nQUIT\n' | as_user "$prefix/lib/speech-dispatcher-modules/sd_kelmar" > "$work/module.out" \
  || fail "sd_kelmar failed"
grep -q '^299-Kelmar: both voices ready$' "$work/module.out" \
  || fail "sd_kelmar: $(head -1 "$work/module.out")"

echo "== mutagraf: the first conversion, the speed changed by key on the way"
cp "$prefix/share/kelmar/exemplo.txt" "$work/elsewhere/"
printf 'key ctrl+F4\ntext 4\ntext exemplo.txt\nkey Enter\ntext saida.txt\nkey Enter\nkey Enter\n' \
  > "$work/keys.txt"
cp "$prefix/share/kelmar/KELMAR.INI" "$work/installed.ini"
as_user KELMAR_KEYS="$work/keys.txt" "$prefix/bin/mutagraf" || fail "mutagraf failed"
LC_ALL=C grep -q $'Ling\xfci\xe7a e p\xe3o' "$work/elsewhere/saida.txt" \
  || fail "mutagraf did not convert exemplo.txt"
own=$home/.config/kelmar/KELMAR.INI
cmp -s "$prefix/share/kelmar/KELMAR.INI" "$work/installed.ini" || fail "the installed file was written"
sed 's/^VELOCIDADE=3$/VELOCIDADE=4/' "$work/installed.ini" | cmp -s - "$own" \
  || fail "the user's $own is not the installed file with the new speed"
echo "== passed"
