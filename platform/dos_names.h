// DOS names on a Linux file system: drive C: is the root, "\" separates
// folders and names are case-blind. A Linux name that is an 8.3 name once in
// upper case is shown in upper case ("home" is HOME); any other name (too
// long, several points, blanks or characters DOS refuses), and a name whose
// upper-case form another entry already has, is known by a DOS alias: its
// first six name characters, "~1" and the first three characters of its
// extension ("longdesign.kvn" -> LONGDE~1.KVN). Names that would share such
// an alias are told apart by their first two characters and four hex digits
// drawn from the whole Linux name ("LO60D1~1.KVN"), so their aliases do not
// depend on each other; only names whose hashed aliases are equal too are
// numbered ~1, ~2 ... in byte order. Aliases stay the same while the folder
// does not change.
#pragma once

#include <string>
#include <vector>

// A character DOS accepts in a name: A-Z 0-9 ! # $ % & ' ( ) - @ ^ _ ` { } ~
bool IsDosNameCharacter(unsigned char c);
// Upper case as DOS has it: the ASCII letters a-z only.
char UpperCase(char c);
std::string UpperCase(const std::string& text);
// An upper-case 8.3 name: 1-8 name characters, optionally a point and 1-3
// extension characters ("." and ".." are not).
bool IsDosName(const std::string& name);

struct DosName {
    std::string LinuxName;
    std::string Dos;  // the name itself when it is a DOS name, else its alias
};
// Every entry of a Linux folder except "." and ".." and names beginning with
// ".", with its DOS name, sorted by the DOS name. Empty when the folder
// cannot be read.
std::vector<DosName> DosNamesOf(const std::string& linuxFolder);
// The DOS name of one entry of a folder (upper case when it has none; the
// name as it stands when the folder cannot be listed).
std::string DosNameOf(const std::string& linuxFolder, const std::string& linuxName);

// DOS wildcard matching on the 8.3 form, without regard to case: "*" fills
// the rest of the name or extension with "?", "?" matches any character or
// none. "*.*" matches every name, "." and ".." included; "*" only names
// without an extension.
bool DosMaskMatches(const std::string& mask, const std::string& dosName);

// What a name is resolved for.
enum class DosTarget {
    ExistingFile,  // must exist (53 when it does not)
    AnyFile,       // may be missing, but its folder must exist
    Folder,        // an existing folder (76 when it does not)
};
// Resolves a DOS name (or a Linux path, when it contains "/") to a Linux
// path. Blanks after each part of a DOS name, and before it, do not count. Returns 0, or the error
// number: 64 bad name, 71 drive A:/B:, 68 other drives, 76 a missing folder, 53 a missing file.
int ResolveDosPath(const std::string& name, DosTarget target, std::string& linuxPath);
// Drive part of a name: 0 when there is none or it is C:, else 64, 68 or 71.
// rest receives the name without its drive.
int SplitDosDrive(const std::string& name, std::string& rest);
