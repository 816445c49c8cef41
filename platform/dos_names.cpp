#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "platform/services.h"
#include "platform/testing.h"

char UpperCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = UpperCase(c);
    return out;
}

namespace {

// How many times a folder has been listed (DosFolderReads).
long folderReads = 0;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperCase(a[i]) != UpperCase(b[i])) return false;
    }
    return true;
}

// The characters of a name part as they go into an alias: blanks and points
// dropped, characters DOS refuses (and each non-ASCII character) as "_".
std::string AliasPart(const std::string& part) {
    std::string out;
    for (size_t i = 0; i < part.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(part[i]);
        if (c == ' ' || c == '.') continue;
        if (c >= 0x80) {
            if ((c & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character
            out += '_';
            continue;
        }
        char u = UpperCase(static_cast<char>(c));
        out += IsDosNameCharacter(static_cast<unsigned char>(u)) ? u : '_';
    }
    return out;
}

// The 11-character form of a name or a mask: name padded to 8, extension to
// 3; in a mask "*" fills its part with "?".
std::string FcbForm(const std::string& text) {
    if (text == "." || text == "..") return text + std::string(11 - text.size(), ' ');
    std::string name = text, ext;
    size_t dot = text.rfind('.');
    if (dot != std::string::npos) {
        name = text.substr(0, dot);
        ext = text.substr(dot + 1);
    }
    auto fill = [](const std::string& part, size_t width) {
        std::string out;
        for (char c : part) {
            if (out.size() >= width) break;
            if (c == '*') {
                out.append(width - out.size(), '?');
                break;
            }
            out += UpperCase(c);
        }
        out.append(width - out.size(), ' ');
        return out;
    };
    return fill(name, 8) + fill(ext, 3);
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    ++folderReads;
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;  // ".", ".." and hidden names
        names.emplace_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder == "/") return "/" + name;
    return folder + "/" + name;
}

std::string Parent(const std::string& folder) {
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return folder.substr(0, slash);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A name part DOS can never accept, whatever the folder holds.
bool IsBadComponent(const std::string& c) {
    if (c.size() > 255) return true;
    for (unsigned char ch : c) {
        if (ch < 32 || std::strchr("*?\"<>|:", ch)) return true;
    }
    return false;
}

// The Linux name in folder that the DOS name c stands for: the exact name,
// else a name equal without regard to case, else the name whose alias it is.
std::string Lookup(const std::string& folder, const std::string& c) {
    if (Exists(Join(folder, c))) return c;
    std::vector<std::string> names = FolderNames(folder);
    for (const std::string& n : names) {
        if (SameIgnoringCase(n, c)) return n;
    }
    // Hidden names are reached by their own name only.
    if (!c.empty() && c[0] == '.') {
        ++folderReads;
        DIR* dir = opendir(folder.c_str());
        std::string found;
        if (dir) {
            while (dirent* e = readdir(dir)) {
                if (SameIgnoringCase(e->d_name, c)) {
                    found = e->d_name;
                    break;
                }
            }
            closedir(dir);
        }
        return found;
    }
    for (const DosName& d : DosNamesOf(folder)) {
        if (SameIgnoringCase(d.Dos, c)) return d.LinuxName;
    }
    return "";
}

std::vector<std::string> SplitBackslashes(const std::string& s) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '\\') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

int ResolveLinuxPath(const std::string& name, DosTarget target, std::string& linuxPath) {
    linuxPath = name;
    std::string folder = Parent(name[0] == '/' ? name : CurrentFolder("/") + "/" + name);
    if (target == DosTarget::Folder) return IsFolder(name) ? 0 : 76;
    if (!IsFolder(folder)) return 76;
    if (target == DosTarget::ExistingFile && !Exists(name)) return 53;
    return 0;
}

}  // namespace

bool IsDosNameCharacter(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

bool IsDosName(const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8) return false;
    if (dot != std::string::npos && (ext.empty() || ext.size() > 3)) return false;
    for (char c : base + ext) {
        if (!IsDosNameCharacter(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::vector<DosName> DosNamesOf(const std::string& linuxFolder) {
    std::vector<std::string> names = FolderNames(linuxFolder);
    std::vector<DosName> out;
    std::set<std::string> taken;
    std::vector<bool> named(names.size(), false);
    // Upper-case 8.3 names are their own DOS names; then, in byte order, a
    // name that only differs from one by case is shown in upper case unless
    // that name is already taken; every other name gets an alias.
    for (size_t i = 0; i < names.size(); ++i) {
        if (IsDosName(names[i])) {
            taken.insert(names[i]);
            out.push_back({names[i], names[i]});
            named[i] = true;
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        std::string upper = UpperCase(names[i]);
        if (!named[i] && IsDosName(upper) && taken.insert(upper).second) {
            out.push_back({names[i], upper});
            named[i] = true;
        }
    }
    // The plain alias of a name: its first six characters, "~1" and its
    // extension ("longdesign.kvn" -> LONGDE~1.KVN).
    auto split = [](const std::string& n, std::string& base, std::string& ext) {
        size_t dot = n.rfind('.');
        base = AliasPart(dot == std::string::npos ? n : n.substr(0, dot));
        ext = dot == std::string::npos ? "" : AliasPart(n.substr(dot + 1));
        if (ext.size() > 3) ext.resize(3);
        while (base.size() < 2) base += '_';
    };
    auto plainAlias = [](const std::string& base, const std::string& ext) {
        std::string alias = base.substr(0, 6) + "~1";
        return ext.empty() ? alias : alias + "." + ext;
    };
    std::map<std::string, int> sharing;
    for (size_t i = 0; i < names.size(); ++i) {
        if (named[i]) continue;
        std::string base, ext;
        split(names[i], base, ext);
        ++sharing[plainAlias(base, ext)];
    }
    // A name that is alone with its plain alias keeps it; names that would
    // share one are told apart by a hash of the whole name, so that their
    // aliases do not depend on each other.
    for (size_t i = 0; i < names.size(); ++i) {
        if (named[i]) continue;
        std::string base, ext;
        split(names[i], base, ext);
        if (sharing[plainAlias(base, ext)] != 1) continue;
        // Where an entry already has that name, the next number.
        for (int k = 1; k <= 4 && !named[i]; ++k) {
            std::string alias = base.substr(0, 6) + "~" + std::to_string(k);
            if (!ext.empty()) alias += "." + ext;
            if (taken.insert(alias).second) {
                out.push_back({names[i], alias});
                named[i] = true;
            }
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (named[i]) continue;
        const std::string& n = names[i];
        std::string base, ext;
        split(n, base, ext);
        // FNV-1a of the whole name, folded to 16 bits.
        uint32_t hash = 2166136261u;
        for (unsigned char c : n) hash = (hash ^ c) * 16777619u;
        hash = (hash >> 16) ^ (hash & 0xFFFF);
        char hex[5];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(hash));
        std::string stem = base.substr(0, 2) + hex;
        for (int k = 1;; ++k) {
            std::string tail = "~" + std::to_string(k);
            std::string alias = stem.substr(0, 8 - tail.size()) + tail;
            if (!ext.empty()) alias += "." + ext;
            if (taken.insert(alias).second) {
                out.push_back({n, alias});
                break;
            }
        }
    }
    std::sort(out.begin(), out.end(),
              [](const DosName& a, const DosName& b) { return a.Dos < b.Dos; });
    return out;
}

std::string DosNameOf(const std::string& linuxFolder, const std::string& linuxName) {
    if (!linuxName.empty() && linuxName[0] != '.') {
        for (const DosName& d : DosNamesOf(linuxFolder)) {
            if (d.LinuxName == linuxName) return d.Dos;
        }
    }
    // In a folder that may be passed through but not listed, no alias can be
    // formed: the name as it stands still reaches the entry.
    ++folderReads;
    DIR* dir = opendir(linuxFolder.empty() ? "/" : linuxFolder.c_str());
    if (!dir) return linuxName;
    closedir(dir);
    return UpperCase(linuxName);
}

bool DosMaskMatches(const std::string& mask, const std::string& dosName) {
    std::string m = FcbForm(mask.empty() ? "*.*" : mask);
    std::string n = FcbForm(dosName);
    for (size_t i = 0; i < 11; ++i) {
        if (m[i] != '?' && m[i] != n[i]) return false;
    }
    return true;
}

int SplitDosDrive(const std::string& name, std::string& rest) {
    rest = name;
    if (name.size() < 2 || name[1] != ':') return 0;
    char letter = UpperCase(name[0]);
    if (letter < 'A' || letter > 'Z') return 64;
    if (letter == 'A' || letter == 'B') return 71;
    if (letter != 'C') return 68;
    rest = name.substr(2);
    return 0;
}

int ResolveDosPath(const std::string& name, DosTarget target, std::string& linuxPath) {
    linuxPath.clear();
    if (name.find('/') != std::string::npos) return ResolveLinuxPath(name, target, linuxPath);
    std::string rest;
    int drive =
        SplitDosDrive(name.substr(std::min(name.size(), name.find_first_not_of(' '))), rest);
    if (drive != 0) return drive;
    std::string folder = "/";
    if (rest.empty() || rest[0] != '\\') {
        folder = CurrentFolder("/");
    } else {
        rest = rest.substr(1);
    }
    std::vector<std::string> parts = SplitBackslashes(rest);
    // As on DOS, blanks after a name (and before the whole name) do not count:
    // "X.KVN  " is X.KVN, and a name of blanks alone is no name.
    for (std::string& p : parts) p.erase(p.find_last_not_of(' ') + 1);
    // Empty parts ("\\" twice, or a name ending in "\") are skipped, except
    // that a file name may not be empty.
    std::string last = parts.back();
    parts.pop_back();
    for (const std::string& p : parts) {
        if (p.empty() || p == ".") continue;
        if (IsBadComponent(p)) return 64;
        if (p == "..") {
            folder = Parent(folder);
            continue;
        }
        std::string real = Lookup(folder, p);
        if (real.empty() || !IsFolder(Join(folder, real))) return 76;
        folder = Join(folder, real);
    }
    if (last.empty() || last == "." || last == "..") {
        if (last == "..") folder = Parent(folder);
        if (target != DosTarget::Folder) return 64;
        linuxPath = folder;
        return 0;
    }
    if (IsBadComponent(last)) return 64;
    std::string real = Lookup(folder, last);
    if (target == DosTarget::Folder) {
        if (real.empty() || !IsFolder(Join(folder, real))) return 76;
        linuxPath = Join(folder, real);
        return 0;
    }
    if (real.empty()) {
        if (target == DosTarget::ExistingFile) return 53;
        real = last;
    }
    linuxPath = Join(folder, real);
    return 0;
}

long DosFolderReads() {
    return folderReads;
}
