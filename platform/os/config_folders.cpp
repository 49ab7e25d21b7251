// The configuration folder: the one named, the user's own, the system's, or the data beside the
// program, in that order.
#include "platform/os/config_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/os/files.h"

namespace plat {
namespace {

constexpr char kIniName[] = "KELMAR.INI";
constexpr char kSystemFolder[] = "/etc/kelmar";
// A configuration file is a few kilobytes; the profile writer refuses more than this too.
constexpr std::size_t kLargestCopy = 1 << 20;

bool IsFolder(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool Holds(const std::string& folder, const std::string& name) {
    return !folder.empty() && FileExists(folder + "/" + name);
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// XDG's rule: a relative $XDG_CONFIG_HOME is ignored.
std::string UserConfigFolder() {
    const std::string xdg = Variable("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') return WithoutTrailingSlashes(xdg) + "/kelmar";
    const std::string home = Variable("HOME");
    if (home.empty()) return std::string();
    return WithoutTrailingSlashes(home) + "/.config/kelmar";
}

// The program does not move while it runs, so this is looked for once.
const std::string& DataBesideProgram() {
    static const std::string folder = [] {
        const std::string program = ProgramPath();
        const std::size_t slash = program.rfind('/');
        if (slash == std::string::npos) return std::string();
        std::filesystem::path beside = program.substr(0, slash) + "/../share/kelmar";
        beside = beside.lexically_normal();
        return IsFolder(beside.string()) ? WithoutTrailingSlashes(beside.string()) : std::string();
    }();
    return folder;
}

// A missing file is copied as an empty one; a device, a FIFO or a huge file is refused.
bool ReadBytes(const std::string& path, std::string& bytes, std::string& error) {
    int failure = 0;
    const SmallFileRead outcome = ReadSmallFile(path, kLargestCopy, bytes, &failure);
    if (outcome == SmallFileRead::Read || outcome == SmallFileRead::Missing) return true;
    error = path + ": " + SmallFileReadText(outcome, failure, kLargestCopy);
    return false;
}

// A folder on a file system without hard links (FAT) takes a rename, checked just before.
bool PutInPlace(const std::string& temporary, const std::string& path) {
    if (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST) return true;
    if (errno != EPERM && errno != EOPNOTSUPP) return false;
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) return true;
    return ::rename(temporary.c_str(), path.c_str()) == 0;
}

// Readable by all, as files made with the usual mask are: it holds no secret. The copy is put in
// place with link(), which never replaces: when another program made the file meanwhile (and
// may have saved a value in it already), its file stays.
bool WriteNewFile(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0644) == 0 && WriteWhole(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && PutInPlace(temporary, path);
    const int failure = errno;
    ::unlink(temporary.c_str());
    errno = failure;
    return ok;
}

}  // namespace

bool MakeOwnConfigFile(const std::string& from, const std::string& linked, std::string& error) {
    // An own file that is a link to a file not made yet (kept in a folder of dotfiles) is made
    // where the link points, so the copy is not lost behind it.
    std::string own = linked;
    int unused = 0;
    if (!FollowLinks(own, unused)) own = linked;
    if (FileExists(own)) return true;
    std::string bytes;
    if (!ReadBytes(from, bytes, error)) return false;
    std::error_code failed;
    const std::filesystem::path folder = std::filesystem::path(own).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, failed);
    if (failed || !WriteNewFile(own, bytes)) {
        error = own + ": cannot be written" +
                (failed ? " (" + failed.message() + ")"
                        : " (" + std::string(std::strerror(errno)) + ")");
        return false;
    }
    return true;
}

ConfigPlaces CurrentConfigPlaces() {
    ConfigPlaces places;
    const std::string named = Variable("KELMAR_WINDIR");
    if (!named.empty()) places.named = WithoutTrailingSlashes(named);
    places.user = UserConfigFolder();
    places.system = kSystemFolder;
    places.beside = DataBesideProgram();
    return places;
}

std::string ChooseConfigFolder(const ConfigPlaces& places) {
    if (!places.named.empty()) return places.named;
    if (Holds(places.user, kIniName)) return places.user;
    if (Holds(places.system, kIniName)) return places.system;
    if (IsFolder(places.beside)) return places.beside;
    return kSystemFolder;
}

std::string WritableConfigFolder(const ConfigPlaces& places) {
    return places.named.empty() ? places.user : places.named;
}

std::string FindConfigFile(const std::string& name) {
    const ConfigPlaces places = CurrentConfigPlaces();
    const std::string chosen = ChooseConfigFolder(places);
    if (!places.named.empty() || Holds(chosen, name)) return chosen + "/" + name;
    for (const std::string& folder : {places.system, places.beside}) {
        if (Holds(folder, name)) return folder + "/" + name;
    }
    return chosen + "/" + name;
}

std::string WindowsFolder() {
    return ChooseConfigFolder(CurrentConfigPlaces());
}

}  // namespace plat
