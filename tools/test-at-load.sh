#!/usr/bin/env bash
# The tests that start programs, servers (X, tmux, PulseAudio, BRLTTY, speech-dispatcher) and
# windows, run while the machine is loaded: a busy loop on every core and one more, and a
# writer that syncs every block it writes. A test that holds only on an idle machine fails
# here instead of in someone's landing. Build first (tools/test.sh builds both folders).
#   bash tools/test-at-load.sh [BUILD_FOLDER]     (default: build; build-asan for the sanitizers)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "no tests in $build: build them first (tools/test.sh)" >&2
  exit 1
fi
export KELMAR_BACKEND=headless
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# Every suite with a test that starts a program, a server or a window.
suites=(BrailleDisplayTest CrtDemoTest KeyCodesTest WaysOutTest LineEditor[A-Za-z]* KeyHelp
        EchoModes OptionsTest ReviewTest ReviewKeysTest ReviewKeyHelp ProgramTest HostileTest
        EntryPoints SdlDisplayTest SdlProgram SoundTest TerminalTest ConsoleWindowTest
        SpeakWithVoice VoiceSetup KeyCutTest SpeakProgramTest StartFailureTest StartSpeechTest
        SpeechServer ModuleProtocol ModuleSpeaking ModuleStart Ttsphon[A-Za-z]*)
regex="(^|/)($(IFS='|'; echo "${suites[*]}"))\\.|^install_"

load=()
scratch=$(mktemp "${TMPDIR:-/tmp}/kelmar-load.XXXXXX")
stop_load() {
  local p
  for p in "${load[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -f "$scratch"
}
trap stop_load EXIT
cores=$(nproc)
for ((i = 0; i <= cores; i++)); do
  (while :; do :; done) &
  load+=($!)
done
(while :; do dd if=/dev/zero of="$scratch" bs=64k count=64 oflag=dsync status=none; done) &
load+=($!)
echo "== at load: $((cores + 1)) busy loops and a syncing writer on $cores cores ($build)"
start=$(date +%s)
ctest --test-dir "$build" -R "$regex" --output-on-failure -j "$cores"
echo "== the tests at load passed in $(( ($(date +%s) - start) / 60 )) min $(( ($(date +%s) - start) % 60 )) s"
