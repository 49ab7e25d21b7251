// Rewriting a small file (a configuration) so that programs saving at the same time never lose
// each other's values, and nothing but the file itself is ever written.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace plat {

// Makes the file's new bytes from its bytes as they are now (empty for a missing file); false,
// with the reason in `error`, leaves the file alone.
using FileChange = std::function<bool(std::string& bytes, std::string& error)>;

// One read-modify-write of the file at `path` (a path of this machine): under an exclusive lock
// on its folder the file is read as it is now, `change` makes the new bytes, and they are written
// to a temporary of a unique name (created with O_EXCL, so a link planted there is never
// followed) that is then renamed over the file. The file keeps its mode, and its owner when the
// process may give it; a new file gets the mode the process's mask gives. When the name is a
// link, the file it points to is rewritten and the link stays. What is not a regular file, or is
// larger than `largest`, is refused. False, with the reason in `error`, when nothing was saved.
bool RewriteSmallFile(const std::string& path, std::size_t largest, const FileChange& change,
                      std::string& error);

}  // namespace plat
