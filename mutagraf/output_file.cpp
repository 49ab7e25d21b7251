#include "mutagraf/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/os/doomed_file.h"
#include "platform/os/files.h"

namespace {

// What names a temporary of this program, after the output's own name.
constexpr char kTemporaryMark[] = ".mutagraf-";
// Writing back is started in steps of this many bytes: large enough for few calls, small enough
// that little is left for the final sync.
constexpr std::size_t kWriteBackStep = 4 * 1024 * 1024;

bool Fail(OutputFile& out, int error) {
    if (!out.failed) out.error = error;
    out.failed = true;
    return false;
}

// Starts writing back to the disk, without waiting, what was written since the last start, so
// that the sync before the rename finds little left to do. Only a replacement is ever synced.
void StartWriteBack(OutputFile& out) {
    if (!out.replacing || out.written - out.writtenBack < kWriteBackStep) return;
    ::sync_file_range(out.fd, static_cast<off_t>(out.writtenBack),
                      static_cast<off_t>(out.written - out.writtenBack), SYNC_FILE_RANGE_WRITE);
    out.writtenBack = out.written;
}

bool WriteAll(OutputFile& out, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(out.fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(out, n < 0 ? errno : EIO);
        bytes += n;
        count -= static_cast<std::size_t>(n);
        out.written += static_cast<std::size_t>(n);
    }
    StartWriteBack(out);
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Devices, pipes and sockets are opened as they are; a FIFO without a reader is an error
// rather than a wait that never ends.
bool OpenDirect(OutputFile& out) {
    out.fd = ::open(out.target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (out.fd < 0) return Fail(out, errno);
    ::fcntl(out.fd, F_SETFL, ::fcntl(out.fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}

// The start of the temporaries' names for an output: ".NAME.mutagraf-", the name cut so that
// the whole temporary name ("-PID-XXXXXX" follows) fits the longest name a folder takes.
std::string TemporaryPrefix(const std::string& name) {
    constexpr std::size_t kRoom = NAME_MAX - (1 + sizeof kTemporaryMark - 1 + 1 + 10 + 7);
    return "." + name.substr(0, kRoom) + kTemporaryMark;
}

// "PID-XXXXXX" after the prefix: the number of the process that made the file.
bool TemporaryOwner(const char* rest, pid_t& pid) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(rest, &end, 10);
    if (errno != 0 || end == rest || number <= 0 || *end != '-' || std::strlen(end + 1) != 6) {
        return false;
    }
    pid = static_cast<pid_t>(number);
    return true;
}

// A temporary left by a run that was killed outright (SIGKILL, a power cut) is removed by the
// next run that writes the same output: one of ours, a regular file, made by a process that is
// gone.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    const std::string prefix = TemporaryPrefix(name);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        pid_t pid = 0;
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0 ||
            !TemporaryOwner(entry->d_name + prefix.size(), pid) || pid == ::getpid()) {
            continue;
        }
        const std::string path = folder + "/" + entry->d_name;
        struct stat info;
        if (::kill(pid, 0) != 0 && errno == ESRCH && ::lstat(path.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
            ::unlink(path.c_str());
        }
    }
    ::closedir(dir);
}

bool OpenTemporaryIn(OutputFile& out, const std::string& folder, mode_t mode) {
    const std::string name = plat::NameOfPath(out.target);
    RemoveStaleTemporaries(folder, name);
    std::string pattern =
        folder + "/" + TemporaryPrefix(name) + std::to_string(::getpid()) + "-XXXXXX";
    out.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (out.fd < 0) return Fail(out, errno);
    out.temporary = pattern;
    plat::DoomOnSignal(out.temporary);
    ::fchmod(out.fd, mode);
    return true;
}

bool OpenTemporary(OutputFile& out, mode_t mode) {
    return OpenTemporaryIn(out, plat::FolderOfPath(out.target), mode);
}

bool Writable(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

// Whether the file put in place by a rename is the same file to everyone else: ours (a rename
// would make another user's file ours, and a shared sticky folder refuses it), with one name (a
// rename splits a hard link), in a folder we may change.
bool RenameKeepsIdentity(const OutputFile& out, const struct stat& info) {
    return info.st_uid == ::geteuid() && info.st_nlink == 1 &&
           Writable(plat::FolderOfPath(out.target));
}

// The complete result is kept apart, readable by us alone, until it is copied into the file:
// in the output's folder when we may write there, else in the system's temporary folder.
bool OpenInPlaceCopy(OutputFile& out) {
    out.inPlace = true;
    std::string folder = plat::FolderOfPath(out.target);
    if (!Writable(folder)) {
        const char* tmp = std::getenv("TMPDIR");
        folder = tmp && *tmp ? tmp : "/tmp";
    }
    return OpenTemporaryIn(out, folder, 0600);
}

// A temporary that would come into place with another group than the file's is given the
// file's group; when that is not allowed, the file is written in place instead.
bool OpenReplacement(OutputFile& out, const struct stat& info) {
    if (!RenameKeepsIdentity(out, info)) return OpenInPlaceCopy(out);
    if (!OpenTemporary(out, info.st_mode & 07777)) return false;
    struct stat made;
    if (::fstat(out.fd, &made) == 0 && made.st_gid == info.st_gid) return true;
    if (::fchown(out.fd, static_cast<uid_t>(-1), info.st_gid) == 0) {
        ::fchmod(out.fd, info.st_mode & 07777);  // chown clears the set-id bits
        return true;
    }
    ::close(out.fd);
    ::unlink(out.temporary.c_str());
    out.temporary.clear();
    return OpenInPlaceCopy(out);
}

// The signals that end the process wait while the file is being rewritten in place, so that a
// request to stop never leaves it half old, half new; so does the alarm with which the terminal
// ends a program that has not taken such a request in time.
sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM}) sigaddset(&set, signal);
    return set;
}

bool CopyAll(OutputFile& out, int to) {
    if (::lseek(out.fd, 0, SEEK_SET) != 0) return Fail(out, errno);
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::read(out.fd, out.buffer.data(), kOutputBlock);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Fail(out, errno);
        if (got == 0) return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t n =
                ::pwrite(to, out.buffer.data() + done, static_cast<std::size_t>(got - done), at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Fail(out, n < 0 ? errno : EIO);
            done += n;
            at += n;
        }
    }
}

// The room for the new length is taken before a byte of the file is overwritten: a full disk
// or a size limit then fails while the file is still whole.
bool Reserve(OutputFile& out, int to, off_t oldSize) {
    const auto newSize = static_cast<off_t>(out.written);
    if (newSize <= oldSize) return true;
    const int error = ::posix_fallocate(to, oldSize, newSize - oldSize);
    if (error == 0) return true;
    (void)!::ftruncate(to, oldSize);
    return Fail(out, error);
}

// The whole result is in the temporary: it is copied over the file's own bytes, which keeps the
// file's owner, group, mode and every one of its names.
bool CopyIntoPlace(OutputFile& out) {
    const int to = ::open(out.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (to < 0) return Fail(out, errno);
    struct stat info;
    bool done = ::fstat(to, &info) == 0 || Fail(out, errno);
    done = done && Reserve(out, to, info.st_size);
    if (done) {
        const sigset_t ending = EndingSignals();
        sigset_t before;
        ::sigprocmask(SIG_BLOCK, &ending, &before);
        done = CopyAll(out, to);
        if (done && ::ftruncate(to, static_cast<off_t>(out.written)) != 0) done = Fail(out, errno);
        if (done && ::fsync(to) != 0) done = Fail(out, errno);
        if (::close(to) != 0 && done && errno != EINTR) done = Fail(out, errno);
        AbandonOutputFile(out);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        return done;
    }
    ::close(to);
    return false;
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool CloseOutput(OutputFile& out) {
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0 && errno != EINTR) return Fail(out, errno);
    return true;
}

}  // namespace

bool CreateOutputFile(OutputFile& out, const std::string& name) {
    out = OutputFile{};
    out.buffer.resize(kOutputBlock + kOutputSlack);
    out.target = plat::ResolvePath(name);
    if (out.target.empty()) return Fail(out, ENOENT);
    int error = 0;
    if (!plat::FollowLinks(out.target, error)) return Fail(out, error);
    struct stat info;
    if (::stat(out.target.c_str(), &info) != 0) {
        if (errno != ENOENT) return Fail(out, errno);
        return OpenTemporary(out, NewFileMode());
    }
    if (S_ISDIR(info.st_mode)) return Fail(out, EISDIR);
    if (!S_ISREG(info.st_mode)) return OpenDirect(out);
    // A file the user may not write is not replaced behind its back.
    if (::access(out.target.c_str(), W_OK) != 0) return Fail(out, errno);
    out.replacing = true;
    return OpenReplacement(out, info);
}

bool FlushOutput(OutputFile& out) {
    if (out.failed) return false;
    const std::size_t count = out.used;
    out.used = 0;
    return WriteAll(out, out.buffer.data(), count);
}

bool WriteOutputSlow(OutputFile& out, const char* bytes, std::size_t count) {
    if (out.failed) return false;
    if (out.used + count > kOutputBlock) {
        if (!FlushOutput(out)) return false;
        if (count >= kOutputBlock) return WriteAll(out, bytes, count);
    }
    std::memcpy(out.buffer.data() + out.used, bytes, count);
    out.used += count;
    return true;
}

bool CommitOutputFile(OutputFile& out) {
    bool written = FlushOutput(out);
    if (out.inPlace) {
        if (written) return CopyIntoPlace(out);
        AbandonOutputFile(out);
        return false;
    }
    if (written && out.replacing && ::fsync(out.fd) != 0) written = Fail(out, errno);
    if (written) written = CloseOutput(out);
    if (!written) {
        AbandonOutputFile(out);
        return false;
    }
    if (out.temporary.empty()) return true;
    if (::rename(out.temporary.c_str(), out.target.c_str()) != 0) {
        Fail(out, errno);
        AbandonOutputFile(out);
        return false;
    }
    out.temporary.clear();
    plat::SpareOnSignal();
    // The new name is on the disk only once the folder is.
    SyncFolder(plat::FolderOfPath(out.target));
    return true;
}

void AbandonOutputFile(OutputFile& out) {
    if (out.fd >= 0) ::close(out.fd);
    out.fd = -1;
    if (!out.temporary.empty()) ::unlink(out.temporary.c_str());
    out.temporary.clear();
    plat::SpareOnSignal();
}
