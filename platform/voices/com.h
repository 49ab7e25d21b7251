// The component object model of the platform, as far as the voices need it: class and interface
// identifiers, reference-counted objects reached through QueryInterface, a table of registered
// classes and object creation by class. The platform's voices register their classes when a
// thread first initialises the library; tests register their own.
#pragma once
#include <atomic>
#include <cstdint>

namespace plat {

using HResult = std::int32_t;
constexpr HResult kOk = 0;
constexpr HResult kFalse = 1;
constexpr HResult kNotImplemented = static_cast<HResult>(0x80004001u);
constexpr HResult kNoInterface = static_cast<HResult>(0x80004002u);
constexpr HResult kPointer = static_cast<HResult>(0x80004003u);
constexpr HResult kFail = static_cast<HResult>(0x80004005u);
constexpr HResult kClassNotRegistered = static_cast<HResult>(0x80040154u);
constexpr HResult kInvalidArgument = static_cast<HResult>(0x80070057u);
constexpr HResult kNotInitialised = static_cast<HResult>(0x800401F0u);
inline bool Succeeded(HResult result) {
    return result >= 0;
}

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
    friend bool operator==(const Guid&, const Guid&) = default;
};

namespace internal {
constexpr std::uint32_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    throw "not a hexadecimal digit";  // only ever evaluated at compile time
}
constexpr std::uint32_t Hex(const char* text, int digits) {
    std::uint32_t value = 0;
    for (int i = 0; i < digits; ++i) value = value * 16 + HexDigit(text[i]);
    return value;
}
}  // namespace internal

// The registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", read at compile time.
consteval Guid MakeGuid(const char (&text)[39]) {
    Guid g;
    g.data1 = internal::Hex(text + 1, 8);
    g.data2 = static_cast<std::uint16_t>(internal::Hex(text + 10, 4));
    g.data3 = static_cast<std::uint16_t>(internal::Hex(text + 15, 4));
    const int at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i)
        g.data4[i] = static_cast<std::uint8_t>(internal::Hex(text + at[i], 2));
    return g;
}

constexpr Guid kIidUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");

// Every interface derives from this one. Objects free themselves on their last Release.
struct IUnknown {
    virtual HResult QueryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// An object that implements one interface (which names its identifier as kIid). The count is
// atomic because the voices call their sinks from their own threads.
template <class Interface>
class ComObject : public Interface {
public:
    HResult QueryInterface(const Guid& iid, void** object) override {
        if (!object) return kPointer;
        *object = nullptr;
        if (!(iid == kIidUnknown || iid == Interface::kIid)) return kNoInterface;
        *object = static_cast<Interface*>(this);
        AddRef();
        return kOk;
    }
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override {
        std::uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<std::uint32_t> references_{1};
};

// Releases an interface pointer and sets it to null; safe on null.
template <class Interface>
void ReleaseAndClear(Interface*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Context flags of object creation (in-process server 1, handler 2, local server 4).
constexpr std::uint32_t kContextAll = 7;

// Makes a new object of a class and gives it through the interface asked for.
using ClassMaker = HResult (*)(const Guid& iid, void** object);

// Initialisation for the calling thread; counted, each call ends with CoUninitialize. The first
// one registers the platform's own classes (its voices).
HResult CoInitialize();
void CoUninitialize();
HResult CoCreateInstance(const Guid& classId, std::uint32_t context, const Guid& iid,
                         void** object);

// The table of classes holds at most kMaxComClasses; false when it is full. Registering a class
// again replaces its maker; a null maker removes it.
constexpr int kMaxComClasses = 16;
bool RegisterComClass(const Guid& classId, ClassMaker maker);
void UnregisterComClass(const Guid& classId);

}  // namespace plat
