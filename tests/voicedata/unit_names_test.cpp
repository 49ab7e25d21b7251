// The unit names the voice data check derives from phoneme strings follow the synthesizer's
// decomposition: syllables split into phones, phones into names, missing names taken apart.
#include <gtest/gtest.h>

#include "tradutor/diphone.h"

namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& n : names) joined += (joined.empty() ? "" : " ") + n;
    return joined;
}

struct Case {
    const char* in;
    const char* out;
};

TEST(PhonemeUnitNames, FollowTheSyllableSplits) {
    const Case cases[] = {
        {"[tra]", "$t $ra"},            // a leading cluster loses its first consonant
        {"[kas]", "$ka $s"},            // a final consonant is said after the rest
        {"[as]", "$a $s"},              // a final s after a lone vowel
        {"[kaw]", "$ka $aw"},           // a glide joins the vowel before it
        {"[ka~w]", "$kaCIRC $awTIL"},   // a nasal glide
        {"[a~w]", "$awTIL"},            // a nasal glide with no consonant
        {"[ke^y]", "$keCIRC $eyCIRC"},  // a closed vowel before a glide
        {"[marr]", "$ma $rr"},          // rr at the end of a token
        {"[tchi]", "$tchi"},            // tch is one phone
        {"[djis]", "$dji $s"},          // dj is one phone
        {"[nha]", "$nha"},              // nh is one phone
        {"[ksi]", "$ksi"},              // ks is one phone
        {"[kA^za]", "$kACIRC $za"},     // a mark ends a name
        {"[ka/za][bo]", "$kaza $bo"},   // "/" is dropped inside a short token
        {"[ /_a]", "_97"},              // a letter sound
        {"[ /_!]", "_33"},              // a letter sound of a mark
        {"[ /_,]", ""},                 // "_," is the comma pause, not a letter
        {"[ka _, bo]", "$ka $bo"},      // a pause says no unit
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Joined(PhonemeUnitNames(c.in)), c.out) << c.in;
}

TEST(UnitFallbackParts, TakeMissingNamesApartAsTheSynthesizerDoes) {
    const Case cases[] = {
        {"$KA", "$K $A"},           // a final vowel is said apart
        {"$KAZA", "$KAZ $A"},       //
        {"$KECIRC", "$K $ECIRC"},   // a closed vowel is said apart
        {"$ECIRC", ""},             // too short to take the closed vowel off: silent
        {"$ATIL", "$ACIRC $nn"},    // a nasal vowel is its closed vowel and the murmur
        {"$KATIL", "$KACIRC $nn"},  //
        {"$ITIL", "$I $nn"},        // i and u have no closed form
        {"$KUTIL", "$KU $nn"},      //
        {"$AWTIL", "$AWCIRC $nn"},  //
        {"$KAZ", ""},               // ends in a consonant: silent
        {"_97", ""},                // letter sounds are never taken apart
    };
    for (const Case& c : cases) EXPECT_EQ(Joined(UnitFallbackParts(c.in)), c.out) << c.in;
}

}  // namespace
