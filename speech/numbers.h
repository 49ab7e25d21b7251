// Numbers spoken from recorded words.
#pragma once
#include <string>

std::string NumberToWords(long long n);
std::string GroupToWords(const std::string& fifteenDigits, int group);
std::string ThreeDigitsToWords(const std::string& threeDigits);
void SpeakNumberWords(const std::string& words, bool feminine);

void StartKmLenumUnit();
