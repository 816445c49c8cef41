// DOS names on any text: resolving a name never crashes and gives a Linux
// path or one of the file errors; every DOS name matches itself and "*.*";
// the aliases of any set of Linux names in one folder are DOS names and
// distinct.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_names.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

std::string folder;
std::string dosFolder;

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A folder of its own with a few entries, made once. Names are resolved from
// the current folder (libFuzzer's corpus paths may be relative to it), and
// from this one when they start with "*".
std::string Folder() {
    if (folder.empty()) {
        // An 8.3 name, so that it is its own DOS name.
        char base[16];
        std::snprintf(base, sizeof base, "KZ%06X", static_cast<unsigned>(getpid()) & 0xFFFFFF);
        folder = std::string("/tmp/") + base;
        dosFolder = std::string("C:\\TMP\\") + base + "\\";
        mkdir(folder.c_str(), 0755);
        for (const char* name : {"REF144.KVN", "long design name.kvn", "Mixed.Kvn", "a.b.c"})
            std::ofstream(folder + "/" + name) << "x";
        mkdir((folder + "/SUB").c_str(), 0755);
        mkdir((folder + "/another folder").c_str(), 0755);
        std::atexit(RemoveFolder);
    }
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = Folder();
    const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 300));
    if (text.find('\0') != std::string::npos) return 0;

    const std::string name = !text.empty() && text[0] == '*' ? dosFolder + text.substr(1) : text;
    for (DosTarget target : {DosTarget::ExistingFile, DosTarget::AnyFile, DosTarget::Folder}) {
        std::string path;
        const int error = ResolveDosPath(name, target, path);
        Check(error == 0 || error == 53 || error == 64 || error == 68 || error == 71 ||
              error == 76);
        if (error == 0) Check(!path.empty());
    }
    std::string rest;
    const int drive = SplitDosDrive(text, rest);
    Check(drive == 0 || drive == 64 || drive == 68 || drive == 71);

    if (IsDosName(text)) {
        Check(DosMaskMatches(text, text));
        Check(DosMaskMatches("*.*", text));
    }
    DosMaskMatches(text, "REF144.KVN");

    // The text split at "|" as Linux names of one folder: their DOS names.
    std::vector<std::string> names;
    std::set<std::string> seen;
    size_t start = 0;
    while (start < text.size() && names.size() < 6) {
        size_t end = text.find('|', start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        if (!name.empty() && name.size() <= 64 && name[0] != '.' &&
            name.find('/') == std::string::npos && seen.insert(name).second)
            names.push_back(name);
        start = end + 1;
    }
    if (names.empty()) return 0;
    char pattern[] = "/tmp/kvfuzzXXXXXX";
    Check(mkdtemp(pattern) != nullptr);
    const std::string sub = pattern;
    for (const std::string& name : names) std::ofstream(sub + "/" + name) << "x";
    const std::vector<DosName> dos = DosNamesOf(sub);
    std::set<std::string> distinct;
    for (const DosName& d : dos) {
        Check(IsDosName(d.Dos));
        Check(distinct.insert(d.Dos).second);
        Check(DosNameOf(sub, d.LinuxName) == d.Dos);
    }
    Check(dos.size() == names.size());
    for (const std::string& name : names) unlink((sub + "/" + name).c_str());
    rmdir(sub.c_str());
    return 0;
}
