// The BrlAPI seam: one connection at a time, made on a thread of its own and handed to the
// program's thread when it is up; writes and key reads on the program's thread never wait.
#include "platform/braille/brlapi_link.h"

#include <brlapi.h>
#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/braille/key_watcher.h"
#include "platform/os/cp1252.h"

namespace plat::braille {
namespace {

using HandleMemory = std::unique_ptr<brlapi_handle_t, void (*)(void*)>;

// The server's computer Braille table for the characters U+0000 to U+00FF: the dots of each,
// and whether it has any.
struct DotsTable {
    std::uint8_t dots[256] = {};
    bool defined[256] = {};
};

HandleMemory NewHandle() {
    return HandleMemory(static_cast<brlapi_handle_t*>(std::calloc(1, brlapi_getHandleSize())),
                        std::free);
}

// One attempt to connect, shared by the thread that makes it and the program's thread, which
// looks at `done` and takes the rest only once it is set.
struct Attempt {
    LinkSettings settings;
    HandleMemory handle = NewHandle();
    int width = 0;
    DotsTable table;
    bool ok = false;
    std::string why;
    std::atomic<bool> done{false};
    // An attempt given up while its thread ran still connected: its connection must not hold
    // the display for nobody.
    ~Attempt() {
        if (ok && handle) brlapi__closeConnection(handle.get());
    }
};

struct BrailleLink {
    LinkState state = LinkState::Down;
    std::shared_ptr<Attempt> attempt;  // while Connecting
    HandleMemory handle{nullptr, std::free};
    int width = 0;
    DotsTable table;
    bool lost = false;  // an exception or a failed call: the connection is gone
    // The server's word on the device (unplugged: false); set by BrlAPI's callback, first on
    // the connecting thread, then whenever the program's calls read the server's news.
    std::atomic<bool> online{true};
    std::unique_ptr<KeyWatcher> watcher;  // while Up
};

// Lives as long as the process: the end-of-program hooks, which run after the static objects
// are gone, still close the connection.
BrailleLink& TheLink() {
    static BrailleLink* link = new BrailleLink;
    return *link;
}

// BrlAPI reports a refused write later, as an exception; its default handler would abort the
// process. Here it only marks the connection lost.
void BRLAPI_STDCALL OnException(brlapi_handle_t*, int, brlapi_packetType_t, const void*,
                                std::size_t) {
    TheLink().lost = true;
}

std::string ErrorText() {
    const char* text = brlapi_strerror(&brlapi_error);
    return text ? text : "erro desconhecido";
}

// A server may hand the display's Braille keys over as the characters its own table reads in
// them; with its table they become dots again, to be typed through the console's chord keyboard.
void ReadDotsTable(brlapi_handle_t* h, DotsTable& table) {
    brlapi_param_computerBrailleRowCells_t row{};
    if (brlapi__getParameter(h, BRLAPI_PARAM_COMPUTER_BRAILLE_ROW_CELLS, 0, BRLAPI_PARAMF_GLOBAL,
                             &row, sizeof row) < 0) {
        return;
    }
    for (int c = 0; c < 256; ++c) {
        table.dots[c] = row.cells[c];
        table.defined[c] = (row.defined[c / 8] >> (c % 8)) & 1;
    }
}

void OnDeviceOnline(brlapi_param_t, brlapi_param_subparam_t, brlapi_param_flags_t, void*,
                    const void* data, std::size_t size) {
    if (data && size >= sizeof(brlapi_param_deviceOnline_t)) {
        TheLink().online.store(*static_cast<const brlapi_param_deviceOnline_t*>(data) != 0);
    }
}

// A program the console starts (a shell, a document's viewer) must not inherit the connection:
// it would keep the display taken after this program let it go or ended.
void KeepFromChildren(int fd) {
    const int flags = fd >= 0 ? ::fcntl(fd, F_GETFD) : -1;
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// Every key is the server's but those the program uses.
bool AcceptOnlyOurKeys(brlapi_handle_t* h) {
    if (brlapi__ignoreAllKeys(h) < 0) return false;
    std::vector<brlapi_range_t> ranges;
    for (const KeyRange& r : AcceptedKeyRanges()) ranges.push_back({r.first, r.last});
    return brlapi__acceptKeyRanges(h, ranges.data(), static_cast<unsigned>(ranges.size())) == 0;
}

// Runs on the attempt's thread: the connection, the program's own tty (the display is the
// program's while its tty has the server's focus), the keys it takes and the display's width.
void Connect(const std::shared_ptr<Attempt>& a) {
    brlapi_connectionSettings_t wanted = BRLAPI_SETTINGS_INITIALIZER;
    wanted.host = a->settings.host.empty() ? nullptr : a->settings.host.c_str();
    wanted.auth = a->settings.auth.empty() ? nullptr : a->settings.auth.c_str();
    brlapi_handle_t* h = a->handle.get();
    if (brlapi__openConnection(h, &wanted, nullptr) < 0) {
        a->why = ErrorText();
        a->done.store(true, std::memory_order_release);
        return;
    }
    brlapi__setExceptionHandler(h, OnException);
    KeepFromChildren(brlapi__getFileDescriptor(h));
    // BRLTTY 6.5 may crash when a client sets its keys while BRLTTY is still starting its
    // display; until the display has a size, the attempt waits for the next one.
    unsigned int x = 0, y = 0;
    if (brlapi__getDisplaySize(h, &x, &y) < 0 || x == 0) {
        a->why = "a linha ainda n\xe3o est\xe1 pronta";
        brlapi__closeConnection(h);
        a->done.store(true, std::memory_order_release);
        return;
    }
    const std::vector<int>& path = a->settings.ttyPath;
    if (brlapi__enterTtyModeWithPath(h, path.empty() ? nullptr : path.data(),
                                     static_cast<int>(path.size()), nullptr) < 0 ||
        !AcceptOnlyOurKeys(h)) {
        a->why = ErrorText();
        brlapi__closeConnection(h);
    } else {
        ReadDotsTable(h, a->table);
        TheLink().online.store(true);
        brlapi__watchParameter(h, BRLAPI_PARAM_DEVICE_ONLINE, 0, BRLAPI_PARAMF_GLOBAL,
                               OnDeviceOnline, nullptr, nullptr, 0);
        a->width = static_cast<int>(x);
        a->ok = true;
    }
    a->done.store(true, std::memory_order_release);
}

// A write to a server that has gone would end the process by SIGPIPE; the failed write is
// enough to know it went.
void IgnoreBrokenPipes() {
    struct sigaction now {};
    if (sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) {
        std::signal(SIGPIPE, SIG_IGN);
    }
}

void Drop(BrailleLink& link) {
    link.watcher.reset();  // before its socket is closed
    if (link.handle) brlapi__closeConnection(link.handle.get());
    link.handle.reset();
    link.state = LinkState::Down;
    link.width = 0;
    link.lost = false;
}

// Checked after every call: a lost connection is closed at once.
bool StillUp(BrailleLink& link, bool callFailed) {
    if (callFailed) link.lost = true;
    if (!link.lost) return true;
    Drop(link);
    return false;
}

// Bytes a display must never get: controls, and the five bytes Windows-1252 leaves undefined
// (they would become C1 controls).
char SafeCell(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    const bool control =
        b < 32 || b == 127 || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    return control ? ' ' : byte;
}

// A command of block 0 (the type bits and the flags aside).
bool IsBasicCommand(std::uint64_t code, std::uint64_t command) {
    return (code & BRLAPI_KEY_CODE_MASK) == command;
}

bool DecodeCommand(std::uint64_t code, DisplayKey& key) {
    const std::uint64_t block = code & BRLAPI_KEY_CMD_BLK_MASK;
    const int argument = static_cast<int>(code & BRLAPI_KEY_CMD_ARG_MASK);
    using Kind = DisplayKey::Kind;
    if (block == BRLAPI_KEY_CMD_ROUTE) {
        key = {Kind::Route, argument};
    } else if (block == BRLAPI_KEY_CMD_PASSDOTS) {
        key = {Kind::Dots, argument & 0x1FF};
    } else if (IsBasicCommand(code, BRLAPI_KEY_CMD_FWINLT) ||
               IsBasicCommand(code, BRLAPI_KEY_CMD_FWINLTSKIP)) {
        key = {Kind::PanLeft, 0};
    } else if (IsBasicCommand(code, BRLAPI_KEY_CMD_FWINRT) ||
               IsBasicCommand(code, BRLAPI_KEY_CMD_FWINRTSKIP)) {
        key = {Kind::PanRight, 0};
    } else if (IsBasicCommand(code, BRLAPI_KEY_CMD_LNUP)) {
        key = {Kind::LineUp, 0};
    } else if (IsBasicCommand(code, BRLAPI_KEY_CMD_LNDN)) {
        key = {Kind::LineDown, 0};
    } else {
        return false;
    }
    return true;
}

// Keys of a display's own keyboard: the characters Windows-1252 has, and the editing keys.
bool DecodeSymbol(std::uint64_t code, DisplayKey& key) {
    const std::uint32_t symbol = static_cast<std::uint32_t>(code & BRLAPI_KEY_CODE_MASK);
    struct Named {
        std::uint32_t symbol;
        int byte;
    };
    constexpr Named kNamed[] = {{0xFF08, 8}, {0xFF09, 9}, {0xFF0D, 13}, {0xFF1B, 27}};
    for (const Named& n : kNamed) {
        if (symbol == n.symbol) {
            key = {DisplayKey::Kind::Character, n.byte};
            return true;
        }
    }
    // Latin-1 symbols are their code point; others carry it above 0x1000000.
    const char32_t point = symbol >= 0x1000000 ? symbol - 0x1000000 : symbol;
    unsigned char byte = 0;
    if (point < 32 || (symbol < 0x1000000 && symbol > 0xFF)) return false;
    // The space is a character like any other; only what a display must never show is refused.
    if (!CodePointToCp1252(point, byte) ||
        (byte != ' ' && SafeCell(static_cast<char>(byte)) == ' '))
        return false;
    key = {DisplayKey::Kind::Character, byte};
    key.capital = (code & (BRLAPI_KEY_FLG_SHIFT | BRLAPI_KEY_FLG_UPPER)) != 0;
    return true;
}

// The dots the server's table gives a typed printable character, for the console to type it as
// a chord where the chord means that character.
void AddDots(const DotsTable& table, DisplayKey& key) {
    if (key.kind != DisplayKey::Kind::Character || key.value < 32) return;
    const char32_t point = Cp1252ToCodePoint(static_cast<unsigned char>(key.value));
    if (point <= 0xFF && table.defined[point]) key.dots = table.dots[point];
}

constexpr std::uint64_t kCommand = BRLAPI_KEY_TYPE_CMD;
constexpr std::uint64_t kSymbol = BRLAPI_KEY_TYPE_SYM;
// Typed characters come with Shift (or as capitals) but never with Control or Alt: those stay
// the server's.
constexpr std::uint64_t kTypingFlags = BRLAPI_KEY_FLG_SHIFT | BRLAPI_KEY_FLG_UPPER;

KeyRange AnyFlags(std::uint64_t first, std::uint64_t last) {
    return {first, last | BRLAPI_KEY_FLAGS_MASK};
}

KeyRange Typed(std::uint64_t first, std::uint64_t last) {
    return {kSymbol | first, kSymbol | last | kTypingFlags};
}

}  // namespace

// In the order of their codes, and neighbouring keys in one range: BRLTTY 6.5 corrupts its
// table of a client's keys (and crashes at the next key) when a range goes in between two it
// has, or touches one.
std::vector<KeyRange> AcceptedKeyRanges() {
    const std::uint64_t route = kCommand | BRLAPI_KEY_CMD_ROUTE;
    const std::uint64_t dots = kCommand | BRLAPI_KEY_CMD_PASSDOTS;
    return {
        Typed(0x20, 0xFF),  // Latin-1 characters
        // Backspace to Escape: Tab and Enter between them, and a few keys no display has.
        Typed(BRLAPI_KEY_SYM_BACKSPACE, BRLAPI_KEY_SYM_ESCAPE),
        Typed(BRLAPI_KEY_SYM_UNICODE | 0x20, BRLAPI_KEY_SYM_UNICODE | 0x2122),  // the rest
        AnyFlags(kCommand | BRLAPI_KEY_CMD_LNUP, kCommand | BRLAPI_KEY_CMD_LNDN),
        AnyFlags(kCommand | BRLAPI_KEY_CMD_FWINLT, kCommand | BRLAPI_KEY_CMD_FWINRTSKIP),
        AnyFlags(route, route | BRLAPI_KEY_CMD_ARG_MASK),
        AnyFlags(dots, dots | BRLAPI_KEY_CMD_ARG_MASK),
    };
}

bool InKeyRanges(const std::vector<KeyRange>& ranges, std::uint64_t code) {
    constexpr std::uint64_t kLow = 0xFFFFFFFFull;
    const std::uint64_t flags = code & ~kLow;
    for (const KeyRange& r : ranges) {
        const bool between = (code & kLow) >= (r.first & kLow) && (code & kLow) <= (r.last & kLow);
        const bool flagsWithin =
            (flags & r.first & ~kLow) == (r.first & ~kLow) && (flags & ~(r.last & ~kLow)) == 0;
        if (between && flagsWithin) return true;
    }
    return false;
}

bool DecodeKeyCode(std::uint64_t code, DisplayKey& key) {
    const std::uint64_t type = code & BRLAPI_KEY_TYPE_MASK;
    if (type == BRLAPI_KEY_TYPE_CMD) return DecodeCommand(code, key);
    if (type == BRLAPI_KEY_TYPE_SYM) return DecodeSymbol(code, key);
    return false;
}

void StartConnecting(const LinkSettings& settings) {
    BrailleLink& link = TheLink();
    if (link.state != LinkState::Down) return;
    IgnoreBrokenPipes();
    auto attempt = std::make_shared<Attempt>();
    attempt->settings = settings;
    link.attempt = attempt;
    link.state = LinkState::Connecting;
    std::thread([attempt] { Connect(attempt); }).detach();
}

LinkState PollLink(std::string& why) {
    BrailleLink& link = TheLink();
    why.clear();
    if (link.state != LinkState::Connecting) return link.state;
    if (!link.attempt->done.load(std::memory_order_acquire)) return link.state;
    std::shared_ptr<Attempt> a = std::move(link.attempt);
    if (!a->ok) {
        why = a->why;
        link.state = LinkState::Down;
        return link.state;
    }
    link.handle = std::move(a->handle);
    a->ok = false;
    link.width = a->width;
    link.table = a->table;
    link.lost = false;
    link.state = LinkState::Up;
    link.watcher = std::make_unique<KeyWatcher>(brlapi__getFileDescriptor(link.handle.get()));
    return link.state;
}

LinkState CurrentLinkState() {
    return TheLink().state;
}

int DisplayWidth() {
    const BrailleLink& link = TheLink();
    return link.state == LinkState::Up && link.online.load() ? link.width : 0;
}

bool RefreshDisplayWidth() {
    BrailleLink& link = TheLink();
    if (link.state != LinkState::Up) return false;
    unsigned int x = 0, y = 0;
    const bool failed = brlapi__getDisplaySize(link.handle.get(), &x, &y) < 0;
    if (!StillUp(link, failed)) return false;
    link.width = static_cast<int>(x);
    // A device plugged in again is not always announced: asked for too.
    brlapi_param_deviceOnline_t online = 1;
    if (brlapi__getParameter(link.handle.get(), BRLAPI_PARAM_DEVICE_ONLINE, 0, BRLAPI_PARAMF_GLOBAL,
                             &online, sizeof online) == sizeof online) {
        link.online.store(online != 0);
    }
    return true;
}

bool WriteCells(const std::string& cells, int cursorCell, std::uint8_t cursorDots, bool lowered) {
    BrailleLink& link = TheLink();
    if (link.state != LinkState::Up || link.width <= 0) return link.state == LinkState::Up;
    std::string shown(static_cast<std::size_t>(link.width), ' ');
    for (std::size_t i = 0; i < shown.size() && i < cells.size(); ++i)
        shown[i] = SafeCell(cells[i]);
    const std::string text = Cp1252ToUtf8(shown);
    std::vector<unsigned char> raised(shown.size(), 0);
    std::vector<unsigned char> kept(shown.size(), 0xFF);
    if (cursorCell >= 0 && cursorCell < link.width) {
        if (lowered) {
            kept[cursorCell] = static_cast<unsigned char>(~cursorDots);
        } else {
            raised[cursorCell] = cursorDots;
        }
    }
    brlapi_writeArguments_t args = BRLAPI_WRITEARGUMENTS_INITIALIZER;
    args.regionBegin = 1;
    args.regionSize = link.width;
    args.text = text.c_str();
    args.textSize = static_cast<int>(text.size());
    args.orMask = raised.data();
    args.andMask = kept.data();
    args.cursor = BRLAPI_CURSOR_OFF;
    args.charset = "UTF-8";
    return StillUp(link, brlapi__write(link.handle.get(), &args) < 0);
}

bool ReadDisplayKey(DisplayKey& key) {
    BrailleLink& link = TheLink();
    while (link.state == LinkState::Up) {
        brlapi_keyCode_t code = 0;
        const int got = brlapi__readKey(link.handle.get(), 0, &code);
        if (!StillUp(link, got < 0)) return false;
        if (got == 0) {
            link.watcher->Arm();  // all read: the next key wakes the program
            return false;
        }
        if (!DecodeKeyCode(code, key)) continue;
        AddDots(link.table, key);
        return true;
    }
    return false;
}

void Disconnect() {
    BrailleLink& link = TheLink();
    if (link.state == LinkState::Connecting) {
        // The attempt's thread may be inside the library while the process ends and tears the
        // library down: it is given a moment to finish (a failed local attempt takes
        // microseconds; one waiting on the network is left to finish alone).
        for (int i = 0; i < 200 && !link.attempt->done.load(std::memory_order_acquire); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        link.attempt.reset();  // a connection made all the same is closed with the attempt
        link.state = LinkState::Down;
        return;
    }
    Drop(link);
}

}  // namespace plat::braille
