// Fenrir is found by its process: in its terminal emulation it is an ancestor of ours, and its
// remote-control socket is named after the pid of one of its own processes; as the console's
// screen reader it runs apart and listens on one socket for the whole machine. The remote
// control takes one line a connection.
#include "platform/os/screen_readers.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <vector>

#include "platform/os/profile.h"

namespace plat {
namespace {

constexpr const char* kFenrirSettings = "/etc/fenrirscreenreader/settings/settings.conf";
constexpr const char* kSocketPrefix = "fenrirscreenreader-";
constexpr int kDeepestAncestry = 64;  // a pid chain longer than this is not followed
constexpr std::size_t kLongestCommandLine = 64 * 1024;

// What Fenrir says on its own (new text, echoes, the cursor's moves, a change of colour at the
// cursor, a misspelt word, a promoted word), and its own default for each when its settings
// file is silent.
struct FenrirSetting {
    const char* section;
    const char* key;
    const char* fallback;
};
constexpr FenrirSetting kAutomaticReading[] = {
    {"speech", "autoReadIncoming", "True"},
    {"keyboard", "charEcho", "False"},
    {"keyboard", "charDeleteEcho", "True"},
    {"keyboard", "wordEcho", "False"},
    {"focus", "cursor", "True"},
    {"general", "hasAttributes", "True"},
    {"general", "autoSpellCheck", "True"},
    {"promote", "enabled", "True"},
};

constexpr std::size_t kRestoreCapacity = 1024;

// The line that gives Fenrir its reading back is kept ready in plain memory: it is sent from a
// signal handler too, where only plain system calls are safe.
struct ScreenReaderState {
    bool looked = false;
    ScreenReadersFound found;
    sockaddr_un restoreTo{};
    char restore[kRestoreCapacity] = {};
    std::size_t restoreLength = 0;  // 0: nothing to give back
};

ScreenReaderState& State() {
    static ScreenReaderState state;
    return state;
}

std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char chunk[4096];
    while (in && bytes.size() < kLongestCommandLine) {
        in.read(chunk, sizeof chunk);
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

// The parent of a process, from /proc/PID/stat; 0 when it cannot be read. The command name in
// brackets may hold blanks and brackets, so the fields are counted after the last ")".
int ParentOf(int pid) {
    const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    int parent = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) return 0;
    return parent;
}

std::vector<std::string> Arguments(int pid) {
    const std::string line = ReadSmallFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != '\0') continue;
        if (i > start) args.push_back(line.substr(start, i - start));
        start = i + 1;
    }
    return args;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Fenrir is a Python program: its script is the first or the second word.
bool IsFenrir(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size() && i < 2; ++i)
        if (BaseName(args[i]) == "fenrir") return true;
    return false;
}

// The settings file Fenrir was started with (-s FILE, --setting FILE).
std::string SettingsFileOf(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if ((args[i] == "-s" || args[i] == "--setting") && access(args[i + 1].c_str(), R_OK) == 0)
            return args[i + 1];
    return kFenrirSettings;
}

std::vector<int> AncestorsOf(int pid) {
    std::vector<int> chain;
    for (int depth = 0; pid > 1 && depth < kDeepestAncestry; ++depth) {
        chain.push_back(pid);
        pid = ParentOf(pid);
    }
    return chain;
}

struct FenrirAround {
    std::set<int> processes;  // Fenrir's processes among our ancestors
    std::string settings;
    std::string options;  // what its command line set over the file (-o "section#key=value;...")
};

std::string OptionsOf(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "-o" || args[i] == "--options") return args[i + 1];
    return "";
}

FenrirAround FenrirAmongAncestors() {
    FenrirAround around;
    for (int pid : AncestorsOf(getppid())) {
        const std::vector<std::string> args = Arguments(pid);
        if (!IsFenrir(args)) continue;
        if (around.processes.empty()) {
            around.settings = SettingsFileOf(args);
            around.options = OptionsOf(args);
        }
        around.processes.insert(pid);
    }
    return around;
}

// A value given on Fenrir's command line, as "section#key=value" among others split by ";".
bool OptionValue(const std::string& options, const std::string& name, std::string& value) {
    std::size_t start = 0;
    while (start <= options.size()) {
        std::size_t end = options.find(';', start);
        if (end == std::string::npos) end = options.size();
        const std::string item = options.substr(start, end - start);
        if (item.compare(0, name.size() + 1, name + "=") == 0) {
            value = item.substr(name.size() + 1);
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Fenrir's own value: its command line's, else its settings file's, else its default.
std::string FenrirValue(const FenrirAround& around, const char* section, const char* key,
                        const char* fallback) {
    std::string value;
    if (OptionValue(around.options, std::string(section) + "#" + key, value)) return value;
    return GetProfileString(section, key, fallback, kPathCapacity, around.settings);
}

std::string SocketFolder(const FenrirAround& around) {
    std::string folder = FenrirValue(around, "remote", "socketpath", "/tmp/");
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The socket of the Fenrir we run under: named after one of its processes, whose ancestry
// meets ours in Fenrir's own.
std::string SocketIn(const FenrirAround& around, const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return "";
    std::string found;
    const std::size_t prefix = std::strlen(kSocketPrefix);
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix, kSocketPrefix) != 0) continue;
        const int owner = std::atoi(name.c_str() + prefix);
        if (owner <= 1) continue;
        for (int pid : AncestorsOf(owner))
            if (around.processes.count(pid)) found = folder + name;
        if (!found.empty()) break;
    }
    closedir(dir);
    return found;
}

bool IsSocket(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Fenrir of today makes its socket in /tmp/ whatever its settings say: both are looked in.
std::string SocketOfTerminalFenrir(const FenrirAround& around) {
    const std::string found = SocketIn(around, SocketFolder(around));
    return found.empty() ? SocketIn(around, "/tmp/") : found;
}

// Fenrir as the console's screen reader reads the virtual console we are on.
std::string SocketOfConsoleFenrir(const FenrirAround& around) {
    const char* tty = isatty(STDIN_FILENO) ? ttyname(STDIN_FILENO) : nullptr;
    if (!tty || std::strncmp(tty, "/dev/tty", 8) != 0 || tty[8] < '0' || tty[8] > '9') return "";
    for (const std::string& folder : {SocketFolder(around), std::string("/tmp/")}) {
        const std::string path = folder + kSocketPrefix + "deamon.sock";
        if (IsSocket(path)) return path;
    }
    return "";
}

bool AddressOf(const std::string& socketPath, sockaddr_un& address) {
    address = sockaddr_un{};
    if (socketPath.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    return true;
}

// Plain system calls only: safe in a signal handler.
bool SendLine(const sockaddr_un& address, const char* line, std::size_t length) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                ::send(fd, line, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
    ::close(fd);
    return sent;
}

bool SendToFenrir(const std::string& socketPath, const std::string& line) {
    sockaddr_un address{};
    return AddressOf(socketPath, address) && SendLine(address, line.data(), line.size());
}

// "setting set speech#autoReadIncoming=False;keyboard#charEcho=False;..."
std::string SettingsLine(const FenrirAround& around, bool paused) {
    std::string line = "setting set ";
    for (const FenrirSetting& s : kAutomaticReading) {
        if (line.back() != ' ') line += ';';
        const std::string own = FenrirValue(around, s.section, s.key, s.fallback);
        line += std::string(s.section) + "#" + s.key + "=" + (paused ? "False" : own);
    }
    return line;
}

bool IsOrca(int pid) {
    const std::vector<std::string> args = Arguments(pid);
    for (std::size_t i = 0; i < args.size() && i < 2; ++i)
        if (BaseName(args[i]) == "orca") return true;
    return false;
}

bool OrcaRuns() {
    DIR* dir = opendir("/proc");
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        const int pid = std::atoi(entry->d_name);
        struct stat st {};
        const std::string path = std::string("/proc/") + entry->d_name;
        if (pid <= 1 || ::stat(path.c_str(), &st) != 0 || st.st_uid != getuid()) continue;
        if ((found = IsOrca(pid))) break;
    }
    closedir(dir);
    return found;
}

// The socket of the speech-dispatcher a client of this session reaches, as libspeechd finds it.
std::string SpeechServerSocket() {
    const char* address = std::getenv("SPEECHD_ADDRESS");
    const std::string unixPrefix = "unix_socket:";
    if (address && *address) {
        const std::string a = address;
        return a.compare(0, unixPrefix.size(), unixPrefix) == 0 ? a.substr(unixPrefix.size()) : "";
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime ? std::string(runtime) + "/speech-dispatcher/speechd.sock" : "";
}

// What the server is saying for Fenrir now (it began reading our command line) is cut at the
// server, at once: Fenrir's own interrupt goes through its event loop, which takes a good part of
// a second on a busy machine, over our first question.
void SilenceSpeechServer() {
    sockaddr_un address{};
    if (!AddressOf(SpeechServerSocket(), address)) return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    constexpr char kCancel[] = "CANCEL all\r\nQUIT\r\n";
    constexpr int kReplyWaitMs = 500;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, kCancel, sizeof kCancel - 1, MSG_NOSIGNAL) > 0) {
        pollfd reply{fd, POLLIN, 0};
        ::poll(&reply, 1, kReplyWaitMs);  // the cancel is done once the server answers
    }
    ::close(fd);
}

void PauseFenrir(ScreenReaderState& s, const FenrirAround& around) {
    if (!SendToFenrir(s.found.fenrirSocket, SettingsLine(around, true))) {
        std::cerr << "Fenrir's remote control (" << s.found.fenrirSocket
                  << ") did not answer: it may read the screen over our voice\n";
        return;
    }
    const std::string restore = SettingsLine(around, false);
    if (restore.size() < kRestoreCapacity && AddressOf(s.found.fenrirSocket, s.restoreTo)) {
        std::memcpy(s.restore, restore.data(), restore.size());
        s.restoreLength = restore.size();
    }
    // What Fenrir began to read of our start would otherwise go on over our first question.
    SendToFenrir(s.found.fenrirSocket, "command interrupt");
    SilenceSpeechServer();
}

}  // namespace

const ScreenReadersFound& TakeTurnsWithScreenReaders(bool takeTurns) {
    ScreenReaderState& s = State();
    if (s.looked) return s.found;
    s.looked = true;
    FenrirAround around = FenrirAmongAncestors();
    if (!around.processes.empty()) s.found.fenrirSocket = SocketOfTerminalFenrir(around);
    if (s.found.fenrirSocket.empty()) {
        around = FenrirAround{{}, kFenrirSettings, ""};
        s.found.fenrirSocket = SocketOfConsoleFenrir(around);
    }
    s.found.fenrir = !s.found.fenrirSocket.empty();
    s.found.speakup = access("/sys/accessibility/speakup", F_OK) == 0;
    s.found.orca = OrcaRuns();
    if (takeTurns && s.found.fenrir) PauseFenrir(s, around);
    return s.found;
}

void GiveScreenReaderBack() {
    ScreenReaderState& s = State();
    const std::size_t length = s.restoreLength;
    if (length == 0) return;
    s.restoreLength = 0;
    SendLine(s.restoreTo, s.restore, length);
}

}  // namespace plat
