// The standard text streams bound to the console: what is written to std::cout appears on the
// screen, and std::cin reads lines typed at the console.
#include <iostream>
#include <streambuf>

#include "crt/console.h"
#include "crt/crt.h"

namespace {

constexpr std::uint16_t kTextBufferSize = 128;

// Output is held in a 128-byte buffer and shown when it fills, at every line end and at every
// flush; after each output the window's pending messages are dispatched.
class ConsoleOutputBuffer : public std::streambuf {
public:
    void Flush() {
        if (count_ == 0) return;
        const std::uint16_t n = count_;
        count_ = 0;
        if (TheConsole().ended) return;  // nothing can be shown any more
        WriteToScreen(buffer_, n);
        KeyAvailable();
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        Put(static_cast<std::uint8_t>(traits_type::to_char_type(c)));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) Put(static_cast<std::uint8_t>(s[i]));
        return n;
    }
    int sync() override {
        Flush();
        return 0;
    }

private:
    void Put(std::uint8_t b) {
        buffer_[count_++] = b;
        if (count_ == kTextBufferSize || b == '\n') Flush();
    }

    std::uint8_t buffer_[kTextBufferSize] = {};
    std::uint16_t count_ = 0;
};

// Each refill is one line typed at the console, ending in CR LF.
class ConsoleInputBuffer : public std::streambuf {
protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const std::uint16_t n =
            ReadConsoleLine(reinterpret_cast<std::uint8_t*>(buffer_), kTextBufferSize);
        setg(buffer_, buffer_, buffer_ + n);
        return n == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
    }

private:
    char buffer_[kTextBufferSize] = {};
};

struct ConsoleStreams {
    ConsoleOutputBuffer output;
    ConsoleInputBuffer input;
};

// Never destroyed: the standard streams may be flushed by the runtime after every other
// object of the process is gone.
ConsoleStreams& Streams() {
    static ConsoleStreams* streams = new ConsoleStreams;
    return *streams;
}

}  // namespace

void BindConsoleStreams() {
    std::cin.rdbuf(&Streams().input);
    std::cout.rdbuf(&Streams().output);
}

void FlushConsoleOutput() {
    Streams().output.Flush();
}

std::ostream& ConsoleOutput() {
    return std::cout;
}
std::istream& ConsoleInput() {
    return std::cin;
}
