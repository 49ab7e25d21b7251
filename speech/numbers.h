// Numbers spoken from recorded words.
#pragma once
#include <string>
#include <vector>

// The words of n (0 to 999999999999999), separated by blanks, possibly ending in a blank.
// Numbers outside that range have no words: the result is empty.
std::string NumberToWords(long long n);
std::string GroupToWords(const std::string& fifteenDigits, int group);
std::string ThreeDigitsToWords(const std::string& threeDigits);
void SpeakNumberWords(const std::string& words, bool feminine);

// The recordings SpeakNumberWords plays for the words, in order: "_" + the word cut to 8
// characters in all (without ".wav" and without the folder).
std::vector<std::string> NumberWordFileNames(const std::string& words, bool feminine);

void StartKmLenumUnit();
