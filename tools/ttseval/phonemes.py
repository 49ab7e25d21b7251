"""Brings espeak-ng's pt-br transcriptions and ours onto one phoneme alphabet.

The common alphabet is ours (see data/tts/README.md), with these choices made on both sides:
- s2 (word-final s) is s; L is l followed by y (espeak-ng writes lh and li+vowel alike);
- a nasal vowel right before m, n or J is oral (the nasality is predictable from the stress);
- a glide between a consonant and a vowel is the vowel (s y a = s i a: both readings occur);
- on espeak-ng's side, its reduced vowels are our full ones, its coda l is w, its nasal coda
  N makes the vowel before it nasal, and its "ẽj" before a consonant is en; its y (a reduced
  final i) is a syllable of its own after an oral vowel (continue) and a glide after a nasal
  one (mãe), and its I and U after its "i;" are vowels (período); its l^, the lh it writes
  at the start of a word (lhe), is our L, as its lj elsewhere (filho);
- t followed by S and d followed by Z are the affricates tS and dZ (there is no contrast between
  the two in Portuguese: the voice's adjacentes, a d + j once its short i is set aside, and
  espeak-ng's a dZ are one sound).
On the diphone voice's side, its short i after a consonant that closes a syllable is set aside
(drop_epenthetic_i), except that a word-final t keeps the tch it made: espeak-ng writes the
affricate there too (internet, chat: its tS), so the two say the same.
Each side gives (phonemes, stressed vowel counted from the end of the word, or None).
"""

VOWELS = {"a", "e", "e2", "i", "o", "o2", "u", "an", "en", "in", "on", "un"}
GLIDES = {"y", "w"}
NASAL_OF = {"a": "an", "e": "en", "i": "in", "o": "on", "u": "un", "e2": "en", "o2": "on"}
ORAL_OF = {v: k for k, v in NASAL_OF.items() if len(k) == 1}

# espeak-ng's pt phoneme names, the longer ones first so that they win.
ESPEAK_MULTI = ["&U~", "@-", "&~", "a~", "e~", "i~", "o~", "u~", "n^", "l^", "i;", "I;", "s#",
                "tS", "dZ", "a#"]
ESPEAK_MAP = {"&": "a", "a#": "a", "&~": "an", "a~": "an", "e~": "en", "i~": "in", "o~": "on",
              "u~": "un", "E": "e2", "O": "o2", "i;": "i", "I;": "I", "s#": "s",
              "n^": "J", "l^": "L", "*": "r", "R": "r", "x": "R", "r": "r2", "j": "y", "h": "R"}


class Tok:
    __slots__ = ("sym", "mark", "raw")

    def __init__(self, sym, mark=False, raw=None):
        self.sym = sym
        self.mark = mark
        self.raw = raw if raw is not None else sym  # espeak-ng's own name, before mapping


def is_vowel(t):
    return t.sym in VOWELS


def is_consonant(t):
    return t.sym not in VOWELS and t.sym not in GLIDES


def drop(toks, i):
    """Removes token i; its stress mark passes to the token after it."""
    if toks[i].mark and i + 1 < len(toks):
        toks[i + 1].mark = True
    del toks[i]


def split_espeak(text):
    toks = []
    mark = False
    i = 0
    while i < len(text):
        c = text[i]
        if c == "'":
            mark = True
            i += 1
            continue
        if c in ", :-_":
            i += 1
            continue
        sym = next((m for m in ESPEAK_MULTI if text.startswith(m, i)), c)
        i += len(sym)
        toks.append(Tok(sym, mark))
        mark = False
    return toks


def espeak_glides(toks):
    """espeak-ng's I and U are glides after a vowel, except after its "i;", the full i that
    stands before a vowel of another syllable (míope, período). Its y, the reduced final i,
    is a glide only after a nasal vowel (mãe); after an oral one it is a syllable of its own
    (continue, abotoes), as in our reading."""
    for i, t in enumerate(toks):
        prev = toks[i - 1] if i > 0 else None
        if t.sym in ("I", "U"):
            glide = prev is not None and is_vowel(prev) and prev.raw != "i;"
            if t.sym == "U":
                t.sym = "w" if glide else "u"
            else:
                t.sym = "y" if glide else "i"
        elif t.sym == "Y":
            t.sym = "y" if prev is not None and prev.sym in NASAL_OF.values() else "i"


def espeak_nasal_codas(toks):
    i = 0
    while i < len(toks):
        t = toks[i]
        at_end = i + 1 == len(toks) or (i + 2 == len(toks) and toks[i + 1].sym == "s")
        before_consonant = i + 1 < len(toks) and is_consonant(toks[i + 1])
        nasal_coda = t.sym == "N" or (t.sym in ("m", "n") and before_consonant)
        if nasal_coda and i > 0:
            j = i - 1
            if toks[j].sym == "y" and j > 0 and toks[j - 1].sym == "e":
                j -= 1  # espeak-ng's ẽj: a diphthong at the end, a plain en before a consonant
                if not (at_end and t.sym == "N"):
                    drop(toks, j + 1)
                    i -= 1
            if toks[j].sym in NASAL_OF:
                toks[j].sym = NASAL_OF[toks[j].sym]
                drop(toks, i)
                continue
            if toks[j].sym in VOWELS:
                drop(toks, i)
                continue
        if t.sym == "N":
            t.sym = "n"
        i += 1


def from_espeak_tokens(text, word):
    toks = split_espeak(text)
    # espeak-ng writes -io and -il alike, and the -o of -eo like the u of -eu: the spelling
    # tells. An -ao (ao, caos) is the diphthong that it writes.
    if word.endswith(("o", "os")) and not word.endswith(("ao", "aos")):
        last_u = [i for i, t in enumerate(toks) if t.sym == "U"]
        if last_u and all(t.sym in ("s",) for t in toks[last_u[-1] + 1:]):
            toks[last_u[-1]].sym = "u"
    out = []
    for i, t in enumerate(toks):
        if t.sym == "&U~":
            out += [Tok("an", t.mark), Tok("w")]
        elif t.sym == "*" and i + 1 < len(toks) and toks[i + 1].sym == "@-":
            out.append(Tok("r2", t.mark))
        elif t.sym == "@-":
            if t.mark and i + 1 < len(toks):
                toks[i + 1].mark = True
        elif t.sym == "y":
            out.append(Tok("Y", t.mark, t.sym))  # settled by espeak_glides
        else:
            out.append(Tok(ESPEAK_MAP.get(t.sym, t.sym), t.mark, t.sym))
    espeak_glides(out)
    espeak_nasal_codas(out)
    for i, t in enumerate(out):
        if t.sym == "l" and (i + 1 == len(out) or is_consonant(out[i + 1])):
            t.sym = "w"
    return out


def from_ours_tokens(lines):
    toks = []
    mark = False
    for line in lines:
        line = line.replace("\u00a8", "")
        if line.startswith(">"):
            mark = True
            line = line[1:].replace("\u00a8", "")
        if not line or line.startswith("_"):
            continue
        toks.append(Tok(line, mark))
        mark = False
    return toks


def common(toks):
    """The choices that both sides share, then the stressed vowel from the end."""
    out = []
    for t in toks:
        if t.sym == "s2":
            out.append(Tok("s", t.mark))
        elif t.sym == "L":
            out += [Tok("l", t.mark), Tok("y")]
        else:
            out.append(t)
    i = 0
    while i + 1 < len(out):
        pair = (out[i].sym, out[i + 1].sym)
        if pair in (("t", "S"), ("d", "Z")):
            out[i].sym += out[i + 1].sym
            del out[i + 1]
        i += 1
    for i, t in enumerate(out):
        nxt = out[i + 1] if i + 1 < len(out) else None
        if t.sym in ORAL_OF and nxt is not None and nxt.sym in ("m", "n", "J"):
            t.sym = ORAL_OF[t.sym]
    for i, t in enumerate(out):
        if t.sym in GLIDES and 0 < i < len(out) - 1 and is_consonant(out[i - 1]) and \
                is_vowel(out[i + 1]):
            t.sym = "i" if t.sym == "y" else "u"
    vowels = [i for i, t in enumerate(out) if is_vowel(t)]
    stressed = None
    marked = [i for i, t in enumerate(out) if t.mark]
    if marked:
        first = marked[0]
        if out[first].sym in GLIDES and first > 0 and is_vowel(out[first - 1]):
            first -= 1  # a stressed glide: the vowel before it is the nucleus of its syllable
        after = [v for v in vowels if v >= first]
        if after:
            stressed = len(vowels) - vowels.index(after[0])
    return [t.sym for t in out], stressed


def from_espeak(text, word):
    return common(from_espeak_tokens(text, word))


def from_ours(lines):
    syms, stressed = common(from_ours_tokens(lines))
    if stressed is None and sum(1 for s in syms if s in VOWELS) == 1:
        stressed = 1  # short words carry no mark; their one vowel is the stressed one
    return syms, stressed


# ---- the diphone voice's letter-to-sound rules (build/bin/kelmar-rulephon)

RULE_MULTI = ["tch", "dj", "nh", "lh", "rr", "ks"]
RULE_MAP = {"a^": "a", "e": "e2", "e^": "e", "i^": "i", "o": "o2", "o^": "o", "u^": "u",
            "a~": "an", "e~": "en", "i~": "in", "o~": "on", "u~": "un", "x": "S", "j": "Z",
            "nh": "J", "lh": "L", "rr": "R", "tch": "tS", "dj": "dZ"}
RULE_CONSONANTS = set("pbtdkgfvszxjmnlr") | {"nh", "lh", "rr", "tch", "dj"}


def split_rules(group):
    """The phones of one word's group, "[ k/A/ z/a^]": a blank starts a syllable, "/" parts
    the outputs of the letters, an upper-case vowel is stressed, "_" and a character is that
    character's recording (kept as one symbol). Gives (phone, stressed, after_blank, letter)
    for each phone, letter counting the outputs from 0."""
    text = group.strip()
    if text.startswith("[") and text.endswith("]"):
        text = text[1:-1]
    out = []
    blank = True
    letter = 0  # which letter's output a phone belongs to
    i = 0
    while i < len(text):
        c = text[i]
        if c in " ":
            blank = True
            i += 1
            continue
        if c in "/|":
            letter += c == "/"
            i += 1
            continue
        if c == "_" and i + 1 < len(text):
            out.append(("_" + text[i + 1], False, blank, letter))
            i += 2
            blank = False
            continue
        sym = next((m for m in RULE_MULTI if text.startswith(m, i)), c)
        stressed = sym in "AEIOU"
        sym = sym.lower()
        i += len(sym)
        if i < len(text) and text[i] in "^~" and sym in "aeiou":
            sym += text[i]
            i += 1
        out.append((sym, stressed, blank, letter))
        blank = False
    return out


def drop_epenthetic_i(phones):
    """The voice says a stop or fricative that closes a syllable with a short i after it
    (pacto: pa ki tu), as Brazilian speech often does; espeak-ng never writes it. The i that a
    consonant letter's own output carries is set aside (and the tch or dj it made of a t or d
    goes back to t or d: ritmo); an i written for a letter stays."""
    out = []
    for n, (sym, stressed, after_blank, letter) in enumerate(phones):
        prev = phones[n - 1] if n > 0 else None
        if sym == "i" and not stressed and prev is not None and prev[3] == letter and \
                prev[0] in RULE_CONSONANTS:
            # t and d said tch and dj only because of that i are t and d without it; a final
            # tch stays, as espeak-ng writes it (chat: tS)
            final_tch = n + 1 == len(phones) and prev[0] == "tch"
            if out and out[-1][0] in ("tch", "dj") and not final_tch:
                out[-1] = (out[-1][0][0],) + out[-1][1:]
            continue
        out.append((sym, stressed, after_blank))
    return out


def from_rules_tokens(group):
    toks = []
    for sym, stressed, after_blank in drop_epenthetic_i(split_rules(group)):
        prev = toks[-1].sym if toks else None
        if sym == "ks":
            toks += [Tok("k", stressed), Tok("s")]
        elif sym == "r" and not after_blank:
            # a syllable's r that follows a consonant is the tap of a cluster (prato); after a
            # vowel it closes the syllable (porta, mar)
            toks.append(Tok("r" if prev is not None and prev not in VOWELS and
                            prev not in GLIDES else "r2", stressed))
        else:
            toks.append(Tok(RULE_MAP.get(sym, sym), stressed))
    return toks


def from_rules(group):
    toks = from_rules_tokens(group)
    one_vowel = sum(1 for t in toks if is_vowel(t)) == 1  # counted before lh gives l + i
    syms, stressed = common(toks)
    if stressed is None and one_vowel:
        stressed = 1
    return syms, stressed
