// A real BRLTTY for the Braille tests, with its virtual display driver: the test is the display.
// BRLTTY listens for the display on a socket of the test's folder and serves BrlAPI on a host
// number of its own (no authentication); the display's lines ("Visual", "Braille") are kept as
// they come, and the test sends BRLTTY's commands as lines.
#pragma once
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/servers.h"

namespace brltty {

// What the display received: the text shown and the dots of each cell ("1234" per cell).
struct Shown {
    std::string visual;                        // UTF-8, as BRLTTY sends it
    std::vector<std::string> braille;          // the dots of each cell
    int updates = 0;                           // Braille lines received so far
    std::chrono::steady_clock::time_point at;  // when the last one came
};

class VirtualDisplay {
public:
    ~VirtualDisplay() { Close(); }

    // Connects to the driver's socket (BRLTTY creates it a moment after it starts) and gives the
    // display's width.
    bool Open(const std::string& socketPath, int cells) {
        Close();
        {
            std::lock_guard<std::mutex> hold(lock_);
            shown_ = Shown{};
        }
        const bool connected =
            servers::WaitFor([&] { return TryConnect(socketPath); }, servers::kPatienceMs);
        if (!connected) return false;
        Send("cells " + std::to_string(cells));
        reader_ = std::thread([this] { Read(); });
        return true;
    }

    void Close() {
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    void Send(const std::string& line) {
        const std::string out = line + "\n";
        if (fd_ >= 0) (void)!::write(fd_, out.data(), out.size());
    }

    // Waits until what the display shows satisfies `done`.
    bool WaitFor(const std::function<bool(const Shown&)>& done,
                 int milliseconds = servers::kPatienceMs) {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                 [&] { return done(shown_); });
    }
    bool WaitForText(const std::string& visualStart, int milliseconds = servers::kPatienceMs) {
        return WaitFor([&](const Shown& s) { return s.visual.rfind(visualStart, 0) == 0; },
                       milliseconds);
    }
    Shown Now() {
        std::lock_guard<std::mutex> hold(lock_);
        return shown_;
    }
    // Every text shown so far, in order.
    std::vector<std::string> History() {
        std::lock_guard<std::mutex> hold(lock_);
        return history_;
    }

private:
    bool TryConnect(const std::string& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            fd_ = fd;
            return true;
        }
        ::close(fd);
        return false;
    }

    void Read() {
        std::string pending;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return;
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                Take(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    }

    // The quoted operand of a line, with the driver's escapes undone.
    static std::string Operand(const std::string& line) {
        std::string out;
        const std::size_t open = line.find('"');
        for (std::size_t i = open + 1; open != std::string::npos && i < line.size(); ++i) {
            if (line[i] == '"') break;
            if (line[i] == '\\' && i + 1 < line.size()) {
                ++i;
                if ((line[i] == 'X' || line[i] == 'x') && i + 2 < line.size()) {
                    out += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                    continue;
                }
            }
            out += line[i];
        }
        return out;
    }

    void Take(const std::string& line) {
        std::lock_guard<std::mutex> hold(lock_);
        if (line.rfind("Visual ", 0) == 0) {
            shown_.visual = Operand(line);
            history_.push_back(shown_.visual);
        } else if (line.rfind("Braille ", 0) == 0) {
            shown_.at = std::chrono::steady_clock::now();
            ++shown_.updates;
            shown_.braille.clear();
            std::string cells = Operand(line) + "|";
            for (std::size_t bar; (bar = cells.find('|')) != std::string::npos;) {
                std::string cell = cells.substr(0, bar);
                std::erase(cell, ' ');
                shown_.braille.push_back(cell);
                cells.erase(0, bar + 1);
            }
        } else {
            return;
        }
        changed_.notify_all();
    }

    int fd_ = -1;
    std::thread reader_;
    std::mutex lock_;
    std::condition_variable changed_;
    Shown shown_;
    std::vector<std::string> history_;
};

// BRLTTY with the virtual driver and the Portuguese text table, serving BrlAPI on a host number
// chosen from the test's process id (BrlAPI's local sockets are shared by the whole machine).
class Server {
public:
    Server() : folder_("brltty") { host_ = ":" + std::to_string(200 + ::getpid() % 700); }
    ~Server() { Stop(); }

    bool Start(std::string& why) {
        if (!servers::Have("brltty")) {
            why = "brltty is not installed";
            return false;
        }
        Stop();
        ::unlink(Socket().c_str());
        process_ =
            servers::Process("brltty -q -n -e -b vr -d server:" + servers::Quote(Socket()) +
                             " -x no -s no -t pt -A " + servers::Quote("auth=none,host=" + host_) +
                             " -f /dev/null >" + servers::Quote(folder_ / "brltty.log") + " 2>&1");
        return true;
    }
    void Stop() { process_.Stop(); }
    bool Running() { return process_.Running(); }
    std::string Socket() const { return folder_ / "display.sock"; }
    const std::string& Host() const { return host_; }
    const servers::Folder& folder() const { return folder_; }

private:
    servers::Folder folder_;
    std::string host_;
    servers::Process process_;
};

}  // namespace brltty
