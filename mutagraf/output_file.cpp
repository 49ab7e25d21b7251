#include "mutagraf/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/os/files.h"

namespace {

constexpr int kMostLinksFollowed = 40;
// Writing back is started in steps of this many bytes: large enough for few calls, small enough
// that little is left for the final sync.
constexpr std::size_t kWriteBackStep = 4 * 1024 * 1024;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links, even one that points to a file not created yet.
bool FollowLinks(std::string& path, int& error) {
    for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0) {
            error = errno;
            return false;
        }
        const std::string to(link, static_cast<std::size_t>(n));
        path = to[0] == '/' ? to : FolderOf(path) + "/" + to;
    }
    error = ELOOP;
    return false;
}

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

bool OpenTemporary(OutputFile& out, mode_t mode) {
    std::string pattern = FolderOf(out.target) + "/." + NameOf(out.target) + ".XXXXXX";
    out.fd = ::mkstemp(pattern.data());
    if (out.fd < 0) return Fail(out, errno);
    out.temporary = pattern;
    ::fchmod(out.fd, mode);
    return true;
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
    if (!FollowLinks(out.target, error)) return Fail(out, error);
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
    return OpenTemporary(out, info.st_mode & 07777);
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
    // The new name is on the disk only once the folder is.
    SyncFolder(FolderOf(out.target));
    return true;
}

void AbandonOutputFile(OutputFile& out) {
    if (out.fd >= 0) ::close(out.fd);
    out.fd = -1;
    if (!out.temporary.empty()) ::unlink(out.temporary.c_str());
    out.temporary.clear();
}
