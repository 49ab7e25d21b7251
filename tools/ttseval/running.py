#!/usr/bin/env python3
"""Measures both Portuguese readers on running Brazilian text and on its most frequent words.

The text is what Debian ships in Brazilian Portuguese: the pt_BR translation catalogs of the
installed programs (every msgstr, through msgunfmt) and the manual pages of manpages-pt-br
(their text, roff requests and escapes removed). Each catalog entry or manual paragraph goes
by a hash into a "tune" half, the only one the data was ever adjusted on, or a "test" half,
which is only measured. A word counts when it is in Debian's wbrazilian list (so program
names, English terms and format strings left in the translations are no Portuguese words);
case is folded.

Each word is read alone, by the front end (build/bin/kelmar-ttsphon) and by the diphone voice's
letter-to-sound rules (build/bin/kelmar-rulephon), and compared with espeak-ng's reading of the same
word alone, as tools/ttseval/ttseval.py does for dictionary words. Reading words alone sets
aside the connected-speech spellings of espeak-ng's sentence readings (words joined, vowels
elided or reduced across word boundaries): what is measured is the reading of each word,
counted once per occurrence ("running text") or once per word among the most frequent
("frequent words"). Two more things are set aside: a word of one letter, which espeak-ng
alone reads as the letter's name, takes its reading in a sentence (ONE_LETTER_WORDS); and
the short i the diphone voice says after a stop or fricative that closes a syllable (see
phonemes.drop_epenthetic_i). A word is right when its phonemes and its stressed vowel are.

    python3 tools/ttseval/running.py                  # both readers, both halves
    python3 tools/ttseval/running.py --top 2000       # frequent words: the 2000 first
    python3 tools/ttseval/running.py --errors 40      # and the most frequent wrong words
                                                      # of the tune half
"""
import argparse
import collections
import glob
import gzip
import os
import re
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import phonemes  # noqa: E402
import ttseval  # noqa: E402

CATALOGS = "/usr/share/locale/pt_BR/LC_MESSAGES/*.mo"
MANUALS = "/usr/share/man/pt_BR/man*/*"
WORD = re.compile("[A-Za-zÀÁÂÃÇÉÊÍÓÔÕÚÜàáâãçéêíóôõúü]+")


# ---- the text

def catalog_units(path):
    """The translations of one catalog, one unit per msgstr."""
    out = subprocess.run(["msgunfmt", path], capture_output=True, text=True, errors="replace")
    units, current, in_str = [], [], False
    for line in out.stdout.splitlines():
        if line.startswith("msgstr"):
            in_str = True
            current = [line[line.find('"'):]]
        elif line.startswith('"') and in_str:
            current.append(line)
        else:
            if in_str and current:
                units.append("".join(s.strip()[1:-1] for s in current))
            in_str, current = False, []
    if in_str and current:
        units.append("".join(s.strip()[1:-1] for s in current))
    return [u.replace("\\n", " ").replace("\\t", " ") for u in units]


ROFF_ESCAPE = re.compile(r"\\(f[BIRP]|f\(..|\(..|\*.|s[-+]?\d|.)")


def manual_units(path):
    """The paragraphs of one manual page, its requests' names and escapes removed."""
    opener = gzip.open if path.endswith(".gz") else open
    try:
        with opener(path, "rt", encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return []
    units, current = [], []
    for line in lines:
        if line.startswith((".\\\"", "'\\\"")):
            continue
        if line.startswith("."):
            request, _, rest = line.partition(" ")
            if request in (".PP", ".LP", ".P", ".SH", ".SS", ".TP", ".IP", ".sp", ".br"):
                if current:
                    units.append(" ".join(current))
                current = []
            line = rest if request in (".B", ".I", ".BI", ".IB", ".BR", ".RB", ".IR", ".RI",
                                       ".SH", ".SS", ".IP") else ""
        current.append(ROFF_ESCAPE.sub(" ", line))
    if current:
        units.append(" ".join(current))
    return units


def text_units():
    units = []
    for path in sorted(glob.glob(CATALOGS)):
        units += catalog_units(path)
    for path in sorted(glob.glob(MANUALS)):
        units += manual_units(path)
    return units


def load_dictionary(path):
    with open(path, encoding="utf-8") as f:
        return {line.strip().lower() for line in f if line.strip()}


def count_words(units, dictionary):
    """Occurrences of each word in the tune and the test half."""
    counts = {"tune": collections.Counter(), "test": collections.Counter()}
    for unit in units:
        half = "tune" if zlib.crc32(unit.encode("utf-8")) % 2 == 0 else "test"
        for w in WORD.findall(unit):
            w = w.lower()
            if w in dictionary and set(w) & ttseval.VOWEL_LETTERS:
                counts[half][w] += 1
    return counts


# espeak-ng reads a word of one letter alone as the letter's name ("o" as "ó", "é" as "é
# agudo"); these are the words' own readings, written as espeak-ng writes them in a sentence.
ONE_LETTER_WORDS = {"a": "a", "à": "a", "e": "i", "é": "'E", "o": "U", "ó": "'O", "ô": "'o"}


# ---- the rule reader

def rules_transcriptions(words, rulephon):
    """One word a line through kelmar-rulephon, one phoneme string a line back."""
    text = "\n".join(words) + "\n"
    out = subprocess.run([rulephon], input=text.encode("cp1252"), capture_output=True,
                         check=True)
    lines = out.stdout.decode("cp1252").split("\n")
    return dict(zip(words, lines))


# ---- figures

def measure(counts, ref, readings, convert, top):
    """Running text (each occurrence) and the `top` most frequent words (each once): share of
    words read right, phoneme error rate, stress right."""
    def figures(items):
        right = edits = length = stress_ok = stress_n = total = 0
        wrong = []
        for w, n in items:
            r, rs = phonemes.from_espeak(ref[w], w)
            o, os_ = convert(readings[w])
            d = ttseval.edit_distance(o, r)
            total += n
            edits += d * n
            length += len(r) * n
            ok = d == 0 and (rs is None or rs == os_)
            right += n if ok else 0
            if rs is not None:
                stress_n += n
                stress_ok += n if rs == os_ else 0
            if not ok:
                wrong.append((w, n, o, r, os_, rs))
        return (100.0 * right / total, 100.0 * edits / length, 100.0 * stress_ok / stress_n,
                wrong)
    running = figures(counts.items())
    frequent = figures([(w, 1) for w, _ in counts.most_common(top)])
    return running, frequent


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ttseval.ROOT, "build"))
    ap.add_argument("--top", type=int, default=5000, help="how many frequent words")
    ap.add_argument("--errors", type=int, default=0,
                    help="list this many frequent wrong words of the tune half, per reader")
    ap.add_argument("--reader", choices=["both", "rules", "frontend"], default="both")
    args = ap.parse_args()

    subprocess.run(["cmake", "--build", args.build, "--target", "tts_data", "kelmar-rulephon",
                    "voicedata"], check=True, stdout=subprocess.DEVNULL)
    counts = count_words(text_units(), load_dictionary(ttseval.WORD_LIST))
    words = sorted(set(counts["tune"]) | set(counts["test"]))
    ref = ttseval.espeak_transcriptions(words, os.path.join(args.build, "ttseval",
                                                            "espeak-pt-br.tsv"))
    ref.update({w: x for w, x in ONE_LETTER_WORDS.items() if w in ref})
    readers = []
    if args.reader in ("both", "rules"):
        readings = rules_transcriptions(words, os.path.join(args.build, "bin", "kelmar-rulephon"))
        readers.append(("rules", readings, phonemes.from_rules))
    if args.reader in ("both", "frontend"):
        readings = ttseval.ours_transcriptions(
            words, os.path.join(args.build, "bin", "kelmar-ttsphon"),
            os.path.join(args.build, "share", "kelmar", "tts"))
        readers.append(("front end", readings, phonemes.from_ours))
    for half in ("tune", "test"):
        c = counts[half]
        print(f"{half}: {sum(c.values())} words of running text, {len(c)} different")
    for name, readings, convert in readers:
        for half in ("tune", "test"):
            running, frequent = measure(counts[half], ref, readings, convert, args.top)
            for label, (right, per, stress, wrong) in (("running text", running),
                                                      (f"{args.top} frequent", frequent)):
                print(f"{name:9} {half} {label:14}: words right {right:6.2f} %, phoneme error "
                      f"rate {per:5.2f} %, stress right {stress:6.2f} %")
            if half == "tune" and args.errors:
                wrong = sorted(frequent[3], key=lambda x: -counts[half][x[0]])
                for w, _, o, r, os_, rs in wrong[:args.errors]:
                    print(f"    {w} ({counts[half][w]}): ours {' '.join(o)} [{os_}] | "
                          f"ref {' '.join(r)} [{rs}]")


if __name__ == "__main__":
    main()
