// The locked read-modify-write of a small file. The lock is taken on the folder rather than on
// the file, because the file is replaced by a rename: a lock on the old file would not hold
// back a program that opened the new one. Locking the folder also needs no extra name in it.
#include "platform/os/locked_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/os/doomed_file.h"
#include "platform/os/files.h"

namespace plat {
namespace {

// Another program's save takes milliseconds; one stopped while holding the lock must not hang
// this program's keys for ever.
constexpr int kLockWaitMilliseconds = 10000;

std::string Reason(int error) {
    return std::strerror(error);
}

bool FollowLinksOf(std::string& path, std::string& error) {
    int failure = 0;
    if (FollowLinks(path, failure)) return true;
    error = path + ": the link cannot be followed (" + Reason(failure) + ")";
    return false;
}

void PauseBriefly() {
    const timespec pause{0, 5 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
}

// The folder, open and locked; -1 with the reason in `error`.
int LockFolder(const std::string& folder, std::string& error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = folder + ": the folder cannot be opened (" + Reason(errno) + ")";
        return -1;
    }
    for (int waited = 0; waited < kLockWaitMilliseconds; waited += 5) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        PauseBriefly();
    }
    error =
        folder + ": the folder cannot be locked (" +
        (errno == EWOULDBLOCK ? std::string("another program keeps it locked") : Reason(errno)) +
        ")";
    ::close(fd);
    return -1;
}

// What the file is now: its bytes and its state (st_mode 0 for a missing file).
bool ReadCurrent(const std::string& path, std::size_t largest, std::string& bytes,
                 struct stat& info, std::string& error) {
    info = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return true;
    int failure = errno;
    SmallFileRead outcome = SmallFileRead::Failed;
    if (fd >= 0) {
        outcome = ReadOpenSmallFile(fd, largest, bytes, &failure);
        if (::fstat(fd, &info) != 0) outcome = SmallFileRead::Failed;
        ::close(fd);
    }
    if (outcome == SmallFileRead::Read) return true;
    error = path + ": " + SmallFileReadText(outcome, failure, largest);
    return false;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The temporary gets the file's mode before a byte is written, so a file kept private is never
// readable by others, not even half written.
bool FillTemporary(int fd, const struct stat& was, const std::string& bytes) {
    const bool existed = was.st_mode != 0;
    if (::fchmod(fd, existed ? (was.st_mode & 07777) : NewFileMode()) != 0) return false;
    if (existed && ::geteuid() == 0 && ::fchown(fd, was.st_uid, was.st_gid) != 0) return false;
    return WriteWhole(fd, bytes) && ::fsync(fd) == 0;
}

bool WriteInPlace(const std::string& path, const struct stat& was, const std::string& bytes,
                  std::string& error) {
    std::string temporary = FolderOfPath(path) + "/." + NameOfPath(path) + ".novo-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot be written (" + Reason(errno) + ")";
        return false;
    }
    DoomOnSignal(temporary);
    bool ok = FillTemporary(fd, was, bytes);
    int failure = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        failure = errno;
        ok = false;
    }
    if (!ok) ::unlink(temporary.c_str());
    SpareOnSignal();
    if (!ok) error = path + ": cannot be written (" + Reason(failure) + ")";
    return ok;
}

}  // namespace

bool RewriteSmallFile(const std::string& path, std::size_t largest, const FileChange& change,
                      std::string& error) {
    std::string target = path;
    if (!FollowLinksOf(target, error)) return false;
    const int folder = LockFolder(FolderOfPath(target), error);
    if (folder < 0) return false;
    std::string bytes;
    struct stat was;
    bool saved = ReadCurrent(target, largest, bytes, was, error) && change(bytes, error) &&
                 WriteInPlace(target, was, bytes, error);
    // The rename is kept across a power cut only once the folder is on the disk.
    if (saved) ::fsync(folder);
    ::close(folder);
    return saved;
}

}  // namespace plat
