// Where the configuration KELMAR.INI is looked for, in this order:
//   1. the folder $KELMAR_WINDIR names, when it is set (whatever it holds);
//   2. the user's own folder, $XDG_CONFIG_HOME/kelmar (~/.config/kelmar when that variable is
//      unset or not an absolute path), when it holds KELMAR.INI;
//   3. /etc/kelmar, the system's, when it holds KELMAR.INI;
//   4. share/kelmar beside the program's folder (its ../share/kelmar), the data installed or
//      built with the program, when that folder exists.
// With none of them, /etc/kelmar. A setting changed by key is written to the user's own file
// (or to the folder $KELMAR_WINDIR names), never to the system's or the build's.
#pragma once
#include <string>

namespace plat {

// The four places, without trailing slashes; an empty one is absent.
struct ConfigPlaces {
    std::string named;   // $KELMAR_WINDIR
    std::string user;    // the user's own folder
    std::string system;  // /etc/kelmar
    std::string beside;  // share/kelmar beside the program
};

// The places of this process, from its environment and its program's path.
ConfigPlaces CurrentConfigPlaces();
// The configuration folder the order above chooses among the places given.
std::string ChooseConfigFolder(const ConfigPlaces& places);
// The folder where a setting changed by key is written: the one $KELMAR_WINDIR names, else the
// user's own folder (which need not exist yet).
std::string WritableConfigFolder(const ConfigPlaces& places);
// The file `name` (such as the registry file) in the configuration folder, else in the system's
// folder or the data beside the program, whichever holds it first: the user's folder may hold
// KELMAR.INI alone. A folder named by $KELMAR_WINDIR is used alone; when none holds the file,
// its path in the configuration folder.
std::string FindConfigFile(const std::string& name);

// Makes the file `own`, with its folder, as a copy of the file `from` (empty when that is missing)
// unless `own` is there already, which is left as it is. The copy is written beside `own` and
// renamed, so no half file is ever seen there. False, with the reason in `error`, on failure.
bool MakeOwnConfigFile(const std::string& from, const std::string& own, std::string& error);

}  // namespace plat
