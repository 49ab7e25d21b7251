#include "platform/os/shell.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/os/files.h"

namespace plat {
namespace {

bool IsRegularFile(const std::string& path, bool& executable) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    executable = ::access(path.c_str(), X_OK) == 0;
    return true;
}

// A program is a native executable or a script that names its interpreter. Any other file, even
// with the execute bit (every file of a disk shared with Windows has it), is a document: run
// directly, the system would read it as shell commands.
bool IsProgram(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char head[4] = {};
    ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got >= 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
        return true;
    }
    return got >= 2 && head[0] == '#' && head[1] == '!';
}

// A started program must not share the console's terminal: one that reads or writes it
// (a pager, "yes") would fight the console for the keyboard or flood it. It gets /dev/null for its
// standard streams, a session of its own, and none of the console's other open files.
void DetachFromConsole() {
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
        if (null > 2) ::close(null);
    }
    ::setsid();
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

std::string InFolder(const std::string& path, const std::string& folder) {
    if (path.empty() || path[0] == '/' || folder.empty()) return path;
    return folder.back() == '/' ? folder + path : folder + "/" + path;
}

// Starts argv in folder as a grandchild (its parent ends at once and is reaped here, the
// grandchild is then reaped by the system), and learns through a
// close-on-exec pipe whether the program could be started.
bool Spawn(const std::vector<std::string>& args, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            DetachFromConsole();
            if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
                // A missing working folder does not stop the start; the program decides.
            }
            // A path is started as it is: execvp would hand a file it cannot start to the shell.
            if (args[0].find('/') != std::string::npos) {
                ::execv(argv[0], argv.data());
            } else {
                ::execvp(argv[0], argv.data());
            }
            int error = errno;
            ssize_t written = ::write(report[1], &error, sizeof error);
            (void)written;
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return forked && got == 0;
}

// A link with a scheme of its own ("mailto:", "ftp://"): the desktop's opener knows what to do.
// A drive letter ("c:") is a Windows path, not a scheme.
bool HasUriScheme(const std::string& text) {
    std::size_t colon = text.find(':');
    if (colon < 2 || colon == std::string::npos) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        char c = text[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

}  // namespace

bool ShellOpenDocument(WindowHandle, const std::string& file, const std::string& folder) {
    if (file.empty()) return false;
    std::string linuxFolder = folder.empty() ? std::string() : ResolvePath(folder);
    bool executable = false;
    std::string local = InFolder(ResolvePath(file), linuxFolder);
    // The opener would take a name that starts with "-" for one of its options.
    if (!local.empty() && local[0] == '-') local = "./" + local;
    if (IsRegularFile(local, executable)) return Spawn({"xdg-open", local}, linuxFolder);
    if (HasUriScheme(file)) return Spawn({"xdg-open", file}, linuxFolder);
    return false;
}

bool ShellOpen(WindowHandle, const std::string& file, const std::string& parameters,
               const std::string& folder) {
    if (file.empty()) return false;
    std::string linuxFolder = folder.empty() ? std::string() : ResolvePath(folder);
    std::string path = ResolvePath(file);
    bool executable = false;
    std::string local = InFolder(path, linuxFolder);
    if (IsRegularFile(local, executable)) {
        if (!executable || !IsProgram(local)) return Spawn({"xdg-open", local}, linuxFolder);
        path = local;
    } else if (path.find('/') != std::string::npos) {
        return false;  // neither a file there nor a name to look up
    }
    std::vector<std::string> args{path};
    if (!parameters.empty()) args.push_back(parameters);
    return Spawn(args, linuxFolder);
}

}  // namespace plat
