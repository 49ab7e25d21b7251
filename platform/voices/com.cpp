// The class table and object creation of the component object model.
#include "platform/voices/com.h"

#include "platform/voices/platform_voices.h"

namespace plat {
namespace {

struct ComClass {
    Guid classId;
    ClassMaker maker = nullptr;
};

// Classes are registered and created on the program's thread only.
struct ComState {
    // Unordered: a removal moves the last entry into the freed slot.
    ComClass classes[kMaxComClasses];
    int count = 0;
    bool platformClassesRegistered = false;
};

ComState& Com() {
    static ComState state;
    return state;
}

// The count is per thread, while the class table is shared by all threads.
thread_local int initialisations = 0;

ComClass* FindClass(const Guid& classId) {
    ComState& c = Com();
    for (int i = 0; i < c.count; ++i)
        if (c.classes[i].classId == classId) return &c.classes[i];
    return nullptr;
}

}  // namespace

// The platform classes are registered once, on the first call from any thread. Only a thread's
// first call returns kOk; nested calls return kFalse, so two calls give kOk, then kFalse.
HResult CoInitialize() {
    ComState& c = Com();
    if (!c.platformClassesRegistered) {
        c.platformClassesRegistered = true;
        RegisterPlatformVoiceClasses();
    }
    return ++initialisations == 1 ? kOk : kFalse;
}

// Calls beyond the number of initialisations are ignored, so the count never goes below zero.
void CoUninitialize() {
    if (initialisations > 0) --initialisations;
}

// The output is cleared before any check fails, except when it is null. A context of 8 has no bit
// in common with 7 and gives kInvalidArgument.
HResult CoCreateInstance(const Guid& classId, std::uint32_t context, const Guid& iid,
                         void** object) {
    if (!object) return kPointer;
    *object = nullptr;
    if (initialisations == 0) return kNotInitialised;
    if ((context & kContextAll) == 0) return kInvalidArgument;
    const ComClass* found = FindClass(classId);
    if (!found) return kClassNotRegistered;
    return found->maker(iid, object);
}

bool RegisterComClass(const Guid& classId, ClassMaker maker) {
    if (!maker) {
        UnregisterComClass(classId);
        return true;
    }
    if (ComClass* found = FindClass(classId)) {
        found->maker = maker;
        return true;
    }
    ComState& c = Com();
    if (c.count == kMaxComClasses) return false;
    c.classes[c.count++] = ComClass{classId, maker};
    return true;
}

// The last entry is copied over the removed one and the count drops, so entry order changes.
void UnregisterComClass(const Guid& classId) {
    ComState& c = Com();
    ComClass* found = FindClass(classId);
    if (!found) return;
    *found = c.classes[--c.count];
}

}  // namespace plat
