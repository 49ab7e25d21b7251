#!/usr/bin/env python3
"""Measures how well the shipped Portuguese rules read real words.

For words of Debian's wbrazilian list it compares the phonemes and the stressed vowel that
build/bin/kelmar-ttsphon gives with espeak-ng's Brazilian Portuguese transcription, both brought onto
one common phoneme alphabet. The list is split in two by a hash of each word: the "tune" half
is the one the data may be tuned on, the "test" half is only ever measured.

    python3 tools/ttseval/ttseval.py                 # figures for both halves
    python3 tools/ttseval/ttseval.py --errors 40     # and the worst words of the tune half
    python3 tools/ttseval/ttseval.py --sample 0      # every word of the list (slow at first)

It builds kelmar-ttsphon and the data first (cmake --build build --target tts_data).
espeak-ng's transcriptions are cached in build/ttseval/espeak-pt-br.tsv, so reruns only run
our own program.
"""
import argparse
import os
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import phonemes  # noqa: E402  (same folder)

ROOT = os.path.dirname(os.path.dirname(HERE))
WORD_LIST = "/usr/share/dict/brazilian"

# The letters the normaliser keeps inside a word; anything else would split or spell it.
WORD_LETTERS = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                   "ÀÁÂÃÇÉÊÌÍÑÓÔÕÙÚÜàáâãçéêìíñóôõùúü")
VOWEL_LETTERS = set("AEIOUaeiouÀÁÂÃÉÊÌÍÓÔÕÙÚÜàáâãéêìíóôõùúü")


def word_hash(word, salt=""):
    return zlib.crc32((salt + word).encode("utf-8"))


def load_words(path):
    """Words that reach the transcription as one token, read as written."""
    words = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            w = line.strip()
            if len(w) < 2 or not set(w) <= WORD_LETTERS:
                continue
            if not set(w) & VOWEL_LETTERS:
                continue  # spelled letter by letter, not read
            words.append(w)
    return words


def split_words(words, sample):
    """Tune half (even hash) and test half (odd hash), each cut to a fixed sample."""
    halves = {"tune": [], "test": []}
    for w in words:
        halves["tune" if word_hash(w) % 2 == 0 else "test"].append(w)
    for name in halves:
        part = sorted(halves[name], key=lambda w: word_hash(w, "sample:"))
        halves[name] = part[:sample] if sample > 0 else part
    return halves


# ---- espeak-ng reference, cached

def espeak_version():
    out = subprocess.run(["espeak-ng", "--version"], capture_output=True, text=True)
    return out.stdout.strip()


def run_espeak(words):
    """One espeak-ng process for many words: one word a line, one transcription a line."""
    text = "\n".join(words) + "\n"
    out = subprocess.run(["espeak-ng", "-v", "pt-br", "-q", "-x", "-l", "100"], input=text,
                         capture_output=True, text=True, check=True)
    lines = [x.strip() for x in out.stdout.splitlines()]
    if len(lines) != len(words):
        if len(words) == 1:
            return [" ".join(lines)]
        half = len(words) // 2  # an odd word broke the line pairing: narrow it down
        return run_espeak(words[:half]) + run_espeak(words[half:])
    return lines


def espeak_transcriptions(words, cache_path):
    version = espeak_version()
    cache = {}
    if os.path.exists(cache_path):
        with open(cache_path, encoding="utf-8") as f:
            header = f.readline().rstrip("\n")
            if header == "# " + version:
                for line in f:
                    w, _, x = line.rstrip("\n").partition("\t")
                    cache[w] = x
    missing = [w for w in words if w not in cache]
    if missing:
        print(f"running espeak-ng on {len(missing)} words...", file=sys.stderr)
        for start in range(0, len(missing), 5000):
            chunk = missing[start:start + 5000]
            cache.update(zip(chunk, run_espeak(chunk)))
        os.makedirs(os.path.dirname(cache_path), exist_ok=True)
        with open(cache_path + ".new", "w", encoding="utf-8") as f:
            f.write("# " + version + "\n")
            for w in sorted(cache):
                f.write(f"{w}\t{cache[w]}\n")
        os.replace(cache_path + ".new", cache_path)
    return {w: cache[w] for w in words}


# ---- our transcription, from the real program

def parse_phoneme_section(text):
    """Words of the phoneme list with their phoneme lines, in order.

    The phoneme list holds a header ";pattern|word" per token, then the token's lines up to
    an empty line. Punctuation and phrase pauses have headers too; they are left out here.
    """
    words = []
    current = None
    for line in text.split("\n"):
        if line.startswith(";") and len(line) >= 5 and line[4] == "|":
            token = line[5:]
            current = None
            if token and token[0] in WORD_LETTERS:
                current = []
                words.append((token, current))
            continue
        if current is None:
            continue
        if line == "":
            current = None
        else:
            current.append(line)
    return words


def phoneme_section(output):
    """The phoneme list section of kelmar-ttsphon's report: the lines between its heading and the
    next heading. Headings are the lines that start with '=='."""
    lines = output.split("\n")
    start = None
    for i, line in enumerate(lines):
        if line.startswith("==") and "phoneme" in line.lower():
            start = i + 1
            break
    if start is None:
        raise RuntimeError("kelmar-ttsphon printed no phoneme list section")
    end = len(lines)
    for j in range(start, len(lines)):
        if lines[j].startswith("=="):
            end = j
            break
    return "\n".join(lines[start:end])


def ours_transcriptions(words, ttsphon, data_dir):
    """Runs kelmar-ttsphon over the words, a comma between each two so no liaison joins them. The
    natural reading stays off: it would say an upper-case word such as XII or ONU as a number
    or spell it, and what is measured here is how a word is read as written."""
    result = {}
    for start in range(0, len(words), 4000):
        chunk = words[start:start + 4000]
        text = " , ".join(chunk) + " .\n"
        cmd = [ttsphon, "--cp1252", "--plain"]
        if data_dir:
            cmd += ["--data", data_dir]
        out = subprocess.run(cmd, input=text.encode("cp1252"), capture_output=True)
        if out.returncode != 0:
            raise RuntimeError(f"kelmar-ttsphon failed: {out.stderr.decode('cp1252', 'replace')}")
        parsed = parse_phoneme_section(out.stdout.decode("cp1252"))
        if [w for w, _ in parsed] != chunk:
            raise RuntimeError("kelmar-ttsphon's phoneme list does not hold the words given")
        for w, lines in parsed:
            result[w] = lines
    return result


# ---- figures

def edit_distance(a, b):
    prev = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        cur = [i]
        for j, y in enumerate(b, 1):
            cur.append(min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (x != y)))
        prev = cur
    return prev[-1]


def evaluate(words, ref_raw, ours_raw):
    """Phoneme error rate and stress accuracy; also the per-word differences."""
    edits = ref_len = 0
    stress_right = stress_words = 0
    rows = []
    for w in words:
        ref, ref_stress = phonemes.from_espeak(ref_raw[w], w)
        ours, ours_stress = phonemes.from_ours(ours_raw[w])
        d = edit_distance(ours, ref)
        edits += d
        ref_len += len(ref)
        stress_ok = None
        if ref_stress is not None:
            stress_words += 1
            stress_ok = ours_stress == ref_stress
            stress_right += stress_ok
        rows.append((w, d, stress_ok, ref, ours, ref_stress, ours_stress))
    per = edits / ref_len if ref_len else 0.0
    acc = stress_right / stress_words if stress_words else 0.0
    return per, acc, stress_words, rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="build folder")
    ap.add_argument("--data", default=None,
                    help="folder of the data files (default: the build's share/kelmar/tts)")
    ap.add_argument("--sample", type=int, default=20000,
                    help="words per half (0 = the whole half)")
    ap.add_argument("--errors", type=int, default=0,
                    help="list this many wrong words of the tune half")
    ap.add_argument("--words", default=WORD_LIST, help="word list")
    args = ap.parse_args()

    if not os.path.exists(os.path.join(args.build, "CMakeCache.txt")):
        sys.exit(f"no build in {args.build}: run cmake -S . -B build -G Ninja first")
    # kelmar-ttsphon and the data as the build installs them, brought up to date.
    subprocess.run(["cmake", "--build", args.build, "--target", "tts_data"], check=True,
                   stdout=subprocess.DEVNULL)
    ttsphon = os.path.join(args.build, "bin", "kelmar-ttsphon")
    data_dir = args.data or os.path.join(args.build, "share", "kelmar", "tts")
    halves = split_words(load_words(args.words), args.sample)
    all_words = halves["tune"] + halves["test"]
    ref = espeak_transcriptions(all_words, os.path.join(args.build, "ttseval",
                                                        "espeak-pt-br.tsv"))
    ours = ours_transcriptions(all_words, ttsphon, data_dir)

    for name in ("tune", "test"):
        per, acc, n_stress, rows = evaluate(halves[name], ref, ours)
        print(f"{name}: {len(halves[name])} words, phoneme error rate {100 * per:.2f} %, "
              f"stress right {100 * acc:.2f} % (of {n_stress} words espeak-ng stresses)")
        if name == "tune" and args.errors:
            bad = [r for r in rows if r[1] or r[2] is False]
            bad.sort(key=lambda r: (-r[1], r[0]))
            for w, d, s_ok, r, o, rs, os_ in bad[:args.errors]:
                mark = "" if s_ok is not False else f"  stress {os_} vs {rs}"
                print(f"  {w}: ours {' '.join(o)} | ref {' '.join(r)} ({d}){mark}")


if __name__ == "__main__":
    main()
