#!/usr/bin/env python3
"""Checks of the measurement itself: the mapping of both transcriptions onto one alphabet, the
reading of kelmar-ttsphon's phoneme list, and the split into a tune and a test half.

A fault here moves the published figures without any change to the data, so the cases are the
ones where a careless mapping scores a right reading as wrong or a wrong one as right.
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import phonemes  # noqa: E402
import ttseval  # noqa: E402


class EspeakSide(unittest.TestCase):
    # espeak-ng's own -x output, as version 1.51 writes these words.
    CASES = [
        # word, espeak-ng, phonemes, stressed vowel counted from the end
        ("porta", "p'O*@-t&", "p o2 r2 t a", 2),
        ("carro", "k'axU", "k a R u", 2),
        ("coração", "k,o*as'&U~", "k o r a s an w", 1),
        ("também", "t&~mb'eIN", "t an b en y", 1),
        ("homens", "'omeINs#", "o m en y s", 2),
        ("Brasil", "bRaz'iU", "b r a z i w", 1),
        ("sol", "s'Ol", "s o2 w", 1),
        ("saias", "s'aI;&s", "s a y a s", 2),
        # its reduced final i: a syllable after an oral vowel, a glide after a nasal one
        ("continue", "k,oNtSin'uy", "k on tS i n u i", 2),
        ("abotoes", ",abot'oys", "a b o t o i s", 2),
        ("mãe", "m'&~y", "m an y", 1),
        # I and U after its i; are vowels; -ao is the diphthong it writes; -eo ends in a vowel
        ("períodos", "p,e*'i;UdUs", "p e r i u d u s", 3),
        ("ao", "'aU", "a w", 1),
        ("núcleos", "n'ukleUs", "n u k l e u s", 3),
        # lh and li before a vowel alike
        ("olhes", "'Oljys", "o2 l i i s", 3),
        ("adjacente", ",adZas'eINtSy", "a dZ a s en tS i", 2),
        ("lhe", "l^'y", "l i i", 1),
    ]

    def test_mapping(self):
        for word, raw, syms, stress in self.CASES:
            with self.subTest(word=word):
                self.assertEqual(phonemes.from_espeak(raw, word), (syms.split(), stress))


class OurSide(unittest.TestCase):
    CASES = [
        # phoneme lines as kelmar-ttsphon writes them (with the marks), phonemes, stressed vowel
        (["\u00a8k", ">\u00a8a", "\u00a8z", "\u00a8a"], "k a z a", 2),
        (["\u00a8m", ">\u00a8an", "y"], "m an y", 1),
        (["\u00a8f", ">\u00a8i", "\u00a8L", "\u00a8u"], "f i l i u", 3),
        (["\u00a8p", ">\u00a8o2", "r2", "\u00a8t", "\u00a8a", "s2"], "p o2 r2 t a s", 2),
        # a nasal vowel before a nasal consonant is oral on both sides
        ([">\u00a8an", "\u00a8m", "\u00a8a"], "a m a", 2),
        # words under three letters carry no mark: their one vowel is the stressed one
        (["\u00a8n", "an", "w"], "n an w", 1),
        (["\u00a8d", "\u00a8e", "\u00a8u", "\u00a8s"], "d e u s", None),
    ]

    def test_mapping(self):
        for lines, syms, stress in self.CASES:
            with self.subTest(lines=lines):
                self.assertEqual(phonemes.from_ours(lines), (syms.split(), stress))

    def test_phoneme_section_gives_words_not_pauses(self):
        report = "\n".join([
            "== normalised", "casa , mar", "== phoneme list",
            ";555|", "__", "",
            ";567|casa", "\u00a8k", ">\u00a8a", "\u00a8z", "\u00a8a", "",
            ";555|,", "_,",
            ";555|mar", "\u00a8m", ">\u00a8a", "r2", "",
            ";555|.", "_.", "__",
            "== mbrola", "_ 100",
        ])
        words = ttseval.parse_phoneme_section(ttseval.phoneme_section(report))
        self.assertEqual(words, [("casa", ["\u00a8k", ">\u00a8a", "\u00a8z", "\u00a8a"]),
                                 ("mar", ["\u00a8m", ">\u00a8a", "r2"])])


class Halves(unittest.TestCase):
    def test_a_word_always_falls_in_the_same_half_and_never_in_both(self):
        words = [f"palavra{i}" for i in range(400)]
        first = ttseval.split_words(words, 0)
        again = ttseval.split_words(list(reversed(words)), 0)
        self.assertEqual(set(first["tune"]), set(again["tune"]))
        self.assertFalse(set(first["tune"]) & set(first["test"]))
        self.assertEqual(len(first["tune"]) + len(first["test"]), len(words))
        self.assertTrue(first["tune"] and first["test"])

    def test_a_sample_is_taken_from_its_own_half(self):
        words = [f"palavra{i}" for i in range(400)]
        whole = ttseval.split_words(words, 0)
        sample = ttseval.split_words(words, 50)
        for half in ("tune", "test"):
            self.assertEqual(len(sample[half]), 50)
            self.assertLessEqual(set(sample[half]), set(whole[half]))


class RulesSide(unittest.TestCase):
    # the diphone voice's phoneme strings (rulephon), as the shipped rules write these words
    CASES = [
        ("casa", "[ k/A/ z/a^]", "k a z a", 2),
        ("porta", "[ p/O/r/ t/a^]", "p o2 r2 t a", 2),
        ("prato", "[ p/r/A/ t/u]", "p r a t u", 2),
        ("carro", "[ k/A/ rr/u]", "k a R u", 2),
        ("mesmo", "[ m/E^/ z/ m/u]", "m e z m u", 2),
        ("sexual", "[ s/e^/ ks/u/A/w]", "s e k s u a w", 1),
        ("cama", "[ k/A~/ m/a^]", "k a m a", 2),  # nasal before m: set aside on both sides
        # the voice's short i after a consonant that closes a syllable is set aside, and the
        # t it made tch is t again
        ("opção", "[o^/ pi/ s/A~w]", "o p s an w", 1),
        ("ritmo", "[ rr/I/ tchi/ m/u]", "R i t m u", 2),
        # an i written for a letter stays
        ("tia", "[ tch/I/a^]", "tS i a", 2),
        # a word of one vowel carries no mark: that vowel is stressed, also when lh gives l + i
        ("de", "[ dj/i]", "dZ i", 1),
        ("lha", "[ lh/a^]", "l i a", 1),
        # a final t keeps the tch it made, as espeak-ng writes it; t or d before the sound of
        # ch or j is one affricate
        ("chat", "[ x/a/ tchi]", "S a tS", 1),
        ("tcheco", "[ tchi/ x/E^/ k/u]", "tS e k u", 2),
        ("adjacentes", "[a/ dji/ j/a/ s/E~/ tch/i/s]", "a dZ a s en tS i s", 2),
    ]

    def test_cases(self):
        for word, group, expected, stressed in self.CASES:
            with self.subTest(word=word):
                syms, st = phonemes.from_rules(group)
                self.assertEqual(" ".join(syms), expected)
                self.assertEqual(st, stressed)


class Figures(unittest.TestCase):
    def test_one_wrong_phoneme_and_one_wrong_stress(self):
        ref = {"casa": "k'az&", "porta": "p'O*@-t&"}
        ours = {"casa": ["\u00a8k", ">\u00a8a", "\u00a8z", "\u00a8a"],
                "porta": ["\u00a8p", "\u00a8o", "r2", "\u00a8t", ">\u00a8a"]}
        per, acc, n_stress, rows = ttseval.evaluate(["casa", "porta"], ref, ours)
        self.assertAlmostEqual(per, 1 / 9)  # o for o2, out of 4 + 5 phonemes
        self.assertEqual((acc, n_stress), (0.5, 2))
        self.assertEqual([r[1] for r in rows], [0, 1])


if __name__ == "__main__":
    unittest.main()
