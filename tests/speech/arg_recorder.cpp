// Stands in for a browser, an editor, a program file or xdg-open in the tests of opening links:
// appends to the file named by KELMAR_ARGS_LOG one record of how it was started, written in one
// piece so that records of programs started together do not mix:
//   run ARGV0
//   cwd FOLDER
//   arg TEXT          (one line per argument, the bytes as given)
//   fd N TARGET       (where standard stream N leads)
//   leader yes|no     (whether it leads a session of its own)
//   end
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* log = std::getenv("KELMAR_ARGS_LOG");
    if (!log || !*log) return 2;
    char folder[4096];
    std::string record = std::string("run ") + argv[0] + "\n";
    record += std::string("cwd ") + (::getcwd(folder, sizeof folder) ? folder : "?") + "\n";
    for (int i = 1; i < argc; ++i) record += std::string("arg ") + argv[i] + "\n";
    for (int fd = 0; fd <= 2; ++fd) {
        char target[PATH_MAX] = {};
        std::string link = "/proc/self/fd/" + std::to_string(fd);
        ssize_t got = ::readlink(link.c_str(), target, sizeof target - 1);
        record += "fd " + std::to_string(fd) + " " + (got > 0 ? target : "closed") + "\n";
    }
    record += std::string("leader ") + (::getsid(0) == ::getpid() ? "yes" : "no") + "\n";
    record += "end\n";
    int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return 1;
    bool whole = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    ::close(fd);
    return whole ? 0 : 1;
}
