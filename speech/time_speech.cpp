// The clock time and the calendar date, said from recorded prompts and number words.
#include "speech/time_speech.h"

#include <string>

#include "crt/crt.h"
#include "speech/extensions.h"
#include "speech/numbers.h"
#include "speech/speech.h"

namespace {

constexpr const char* kWeekdayPrompts[7] = {"_Domingo", "_Segunda", "_Terca", "_Quarta",
                                            "_Quinta",  "_Sexta",   "_Sabado"};
// The first seven letters of each month's name.
constexpr const char* kMonthPrompts[12] = {"_Janeiro", "_Feverei", "_Marco",   "_Abril",
                                           "_Maio",    "_Junho",   "_Julho",   "_Agosto",
                                           "_Setembr", "_Outubro", "_Novembr", "_Dezembr"};

void SpeakNumber(int n, bool feminine) {
    SpeakNumberWords(NumberToWords(n), feminine);
}

}  // namespace

int DayOfWeekIndex(int day, int month, int year) {
    if (month < 1 || month > 12) return -1;
    // Sakamoto's method on the proleptic Gregorian calendar.
    static constexpr int kMonthShift[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    const int index =
        (year + year / 4 - year / 100 + year / 400 + kMonthShift[month - 1] + day) % 7;
    return index < 0 ? index + 7 : index;
}

void SpeakTime(std::uint16_t hour, std::uint16_t minute) {
    const std::string minutes = (minute < 10 ? "0" : "") + std::to_string(minute);
    const SpokenScope spoken(SpokenKind::Time, std::to_string(hour) + ":" + minutes);
    SpeakNumber(hour, true);  // uma hora, duas horas, vinte e uma horas
    SpeakPrompt(hour < 2 ? "_hora" : "_horas");
    if (minute == 0) return;
    SpeakNumber(minute, false);
    SpeakPrompt(minute < 2 ? "_minuto" : "_minutos");
}

void SpeakDate(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
    const SpokenScope spoken(SpokenKind::Date, std::to_string(day) + "/" + std::to_string(month) +
                                                   "/" + std::to_string(year));
    // A month outside 1 to 12 has neither a weekday nor a name to say.
    const bool validMonth = month >= 1 && month <= 12;
    if (validMonth) SpeakPrompt(kWeekdayPrompts[DayOfWeekIndex(day, month, year)]);
    if (day == 1) {
        SpeakPrompt("_primeir");
    } else {
        SpeakNumber(day, false);
    }
    SpeakPrompt("_de");
    if (validMonth) SpeakPrompt(kMonthPrompts[month - 1]);
    SpeakPrompt("_de");
    // The whole year, in every century: a birth date in 1999 is not "noventa e nove".
    SpeakNumber(year, false);
}

void SpeakCurrentTime() {
    const ClockTime now = ReadClockTime();
    SpeakTime(now.hour, now.minute);
}

void SpeakCurrentDate() {
    const CalendarDate today = ReadCalendarDate();
    SpeakDate(today.day, today.month, today.year);
}

void StartKmHoraUnit() {
    // Nothing to prepare: the prompts are read when they are said.
}
