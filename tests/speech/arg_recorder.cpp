// Stands in for a browser, an editor, a program file or xdg-open in the tests of opening links:
// appends to the file named by KELMAR_ARGS_LOG one record of how it was started, written in one
// piece so that records of programs started together do not mix:
//   run ARGV0
//   cwd FOLDER
//   arg TEXT          (one line per argument, the bytes as given)
//   end
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* log = std::getenv("KELMAR_ARGS_LOG");
    if (!log || !*log) return 2;
    char folder[4096];
    std::string record = std::string("run ") + argv[0] + "\n";
    record += std::string("cwd ") + (::getcwd(folder, sizeof folder) ? folder : "?") + "\n";
    for (int i = 1; i < argc; ++i) record += std::string("arg ") + argv[i] + "\n";
    record += "end\n";
    int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return 1;
    bool whole = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    ::close(fd);
    return whole ? 0 : 1;
}
