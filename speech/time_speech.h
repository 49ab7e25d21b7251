// The time and the date spoken from recorded words.
#pragma once
#include <cstdint>

void SpeakTime(std::uint16_t hour, std::uint16_t minute);
void SpeakDate(std::uint16_t day, std::uint16_t month, std::uint16_t year);
int DayOfWeekIndex(int day, int month, int year);
void SpeakCurrentTime();
void SpeakCurrentDate();

void StartKmHoraUnit();
