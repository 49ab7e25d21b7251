// The voice list the platform's SAPI 5 voices give: tokens that carry the voice's place in the
// list and its name.
#pragma once
#include <string>
#include <vector>

#include "platform/voices/sapi5.h"

namespace plat {

// The index is the token's place in the list that made it, and the speech-dispatcher voice uses it
// to pick a voice from its own list. The description is the stored name, which may be empty.
class VoiceToken : public ComObject<ISpeechObjectToken> {
public:
    VoiceToken(std::size_t index, std::string name) : index_(index), name_(std::move(name)) {}
    std::size_t Index() const { return index_; }
    HResult GetDescription(long, std::string* description) override {
        if (!description) return kPointer;
        *description = name_;
        return kOk;
    }

private:
    std::size_t index_;
    std::string name_;
};

// Holds a fixed list of names. Count is its size, and each Item call makes a new token from the
// index and the name at that place.
class VoiceTokens : public ComObject<ISpeechObjectTokens> {
public:
    explicit VoiceTokens(std::vector<std::string> names) : names_(std::move(names)) {}
    HResult Count(long* count) override {
        if (!count) return kPointer;
        *count = static_cast<long>(names_.size());
        return kOk;
    }
    HResult Item(long index, ISpeechObjectToken** token) override {
        if (!token) return kPointer;
        *token = nullptr;
        // Negative indexes are rejected before the cast, because a negative long cast to size_t
        // would become a huge index.
        if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) return kInvalidArgument;
        *token = new VoiceToken(static_cast<std::size_t>(index),
                                names_[static_cast<std::size_t>(index)]);
        return kOk;
    }

private:
    std::vector<std::string> names_;
};

}  // namespace plat
