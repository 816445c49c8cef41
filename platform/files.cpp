#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dos_names.h"
#include "platform/ending.h"
#include "platform/errors.h"
#include "platform/number_form.h"
#include "platform/services.h"
#include "platform/testing.h"

namespace {

constexpr int ChannelCount = 2;
constexpr int ErrPathFileAccess = 75;
constexpr int NoMoreFiles = 18;

struct Channel {
    bool Open = false;
    bool Output = false;
    bool Failed = false;  // output: a write was abandoned; the old file is kept
    bool Synced = false;  // output: the data is on the disk, the file closed
    int Fd = -1;
    std::string TargetPath;  // the file that the channel stands for
    std::string TempPath;    // output: where the data goes until the close
    std::string Data;        // input: the whole file
    size_t Pos = 0;
    int Column = 0;  // output: column of the line being written, from 0
};

Channel Channels[ChannelCount + 1];

int FailErrno = 0;
long FailAfter = 0;

// The fault seam of the tests: the nth call of a step from now on fails.
struct Fault {
    int Nth = 0;
    int Errno = 0;
};
Fault Faults[5];
void (*publishHook)(const char*) = nullptr;

// True (errno set) when the seam makes this call of the step fail.
bool Injected(FileStep step) {
    Fault& f = Faults[static_cast<int>(step)];
    if (f.Nth <= 0) return false;
    if (--f.Nth > 0) return false;
    errno = f.Errno;
    return true;
}

// The system calls of the writer, each through the seam; async-signal-safe.
ssize_t SysWrite(int fd, const char* data, size_t size) {
    return Injected(FileStep::Write) ? -1 : write(fd, data, size);
}
int SysFsync(int fd) {
    return Injected(FileStep::Fsync) ? -1 : fsync(fd);
}
int SysClose(int fd) {
    if (Injected(FileStep::Close)) {
        int saved = errno;
        close(fd);  // the descriptor is gone all the same, as after a real failure
        errno = saved;
        return -1;
    }
    return close(fd);
}
int SysRename(const char* from, const char* to) {
    return Injected(FileStep::Rename) ? -1 : rename(from, to);
}

// Async-signal-safe: from takes the name to unless a file holds it (-1 with
// EEXIST). A rename that refuses to replace where the file system has one,
// otherwise a hard link and the removal of the old name.
int SysPublish(const char* from, const char* to) {
    if (publishHook != nullptr) publishHook(to);
    if (Injected(FileStep::Rename)) return -1;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    if (link(from, to) != 0) return -1;
    unlink(from);
    return 0;
}

// Async-signal-safe: all bytes, or -1 with errno.
int WriteFully(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = SysWrite(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return -1;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// Async-signal-safe: the folder of a new name synced, so that the name
// itself reaches the disk. A folder that cannot be synced is no failure.
void SyncFolder(const char* folder) {
    int dir = open(folder[0] ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

// Async-signal-safe: fd's data synced and fd closed; 0 or the errno.
int SyncAndClose(int fd) {
    if (SysFsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        const int e = errno;
        close(fd);
        return e;
    }
    return SysClose(fd) == 0 ? 0 : errno;
}

// Async-signal-safe: a complete temporary file made durable and renamed over
// the target. Returns 0 or the errno of the step that failed; done says how
// far it got (1 synced and closed, 2 renamed). fd is closed (and -1) once
// this returns, whatever the outcome.
int SyncCloseRename(int& fd, const char* temporary, const char* target, const char* folder,
                    int& done) {
    if (done < 1) {
        const int e = SyncAndClose(fd);
        fd = -1;
        if (e != 0) return e;
        done = 1;
    }
    if (SysRename(temporary, target) != 0) return errno;
    done = 2;
    SyncFolder(folder);
    return 0;
}

// The temporary files that exist now, so that an ending that cannot run
// program code (a crash signal) can still remove them.
constexpr int TemporarySlots = 4;
constexpr size_t TemporaryNameBytes = 4096;
char temporaryNames[TemporarySlots][TemporaryNameBytes];
volatile sig_atomic_t temporaryUsed[TemporarySlots];

void RememberTemporary(const std::string& name) {
    if (name.size() >= TemporaryNameBytes) return;
    for (int i = 0; i < TemporarySlots; ++i) {
        if (temporaryUsed[i]) continue;
        std::memcpy(temporaryNames[i], name.c_str(), name.size() + 1);
        temporaryUsed[i] = 1;
        return;
    }
}

void ForgetTemporary(const std::string& name) {
    for (int i = 0; i < TemporarySlots; ++i) {
        if (temporaryUsed[i] && name == temporaryNames[i]) temporaryUsed[i] = 0;
    }
}

// Forgets a channel; an output channel's temporary file is removed, so the
// old file stays as it was.
void Abandon(Channel& ch) {
    if (ch.Fd >= 0) close(ch.Fd);
    if (ch.Output && !ch.TempPath.empty()) {
        unlink(ch.TempPath.c_str());
        ForgetTemporary(ch.TempPath);
    }
    ch = Channel{};
}

// The channel, or nullptr (after error 52 or 54) when it cannot be used so.
Channel* UsableChannel(int channel, bool output) {
    for (;;) {
        int error = 0;
        if (channel < 1 || channel > ChannelCount || !Channels[channel].Open) {
            error = ErrBadFileNumber;
        } else if (Channels[channel].Output != output) {
            error = ErrBadFileMode;
        } else {
            return &Channels[channel];
        }
        if (!DeliverError(error)) return nullptr;
    }
}

// A channel that is free for opening, or false after error 52 or 55.
bool FreeChannel(int channel) {
    for (;;) {
        int error = 0;
        if (channel < 1 || channel > ChannelCount) {
            error = ErrBadFileNumber;
        } else if (Channels[channel].Open) {
            error = ErrFileAlreadyOpen;
        } else {
            return true;
        }
        if (!DeliverError(error)) return false;
    }
}

ssize_t WriteSome(int fd, const char* data, size_t size) {
    if (FailErrno != 0) {
        if (FailAfter <= 0) {
            errno = FailErrno;
            return -1;
        }
        if (static_cast<long>(size) > FailAfter) size = static_cast<size_t>(FailAfter);
        ssize_t n = SysWrite(fd, data, size);
        if (n > 0) FailAfter -= n;
        return n;
    }
    return SysWrite(fd, data, size);
}

// One write operation on an output channel: all bytes, or the error goes to
// the handler; Retry goes on with the bytes not yet written, Continue marks
// the channel failed so that its close keeps the old file.
void Put(int channel, const std::string& bytes) {
    Channel* ch = UsableChannel(channel, true);
    if (!ch || ch->Failed) return;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = WriteSome(ch->Fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        int error = n < 0 ? ErrorNumberOfErrno(errno) : ErrDiskFull;
        if (!DeliverError(error)) {
            ch->Failed = true;
            return;
        }
    }
    for (char c : bytes) ch->Column = (c == '\r' || c == '\n') ? 0 : ch->Column + 1;
}

// Text files of this program are small; of a huge file (a wrong file picked)
// only the first 64 MB are read, so that it cannot exhaust the memory.
constexpr size_t MaxInputBytes = 64u << 20;

bool ReadWholeFile(int fd, std::string& data) {
    data.clear();
    char buffer[65536];
    while (data.size() < MaxInputBytes) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        data.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Commits an output channel: its data made durable, then the temporary file
// takes the old file's place. Returns 0 or the error number of the step that
// failed. Only a failed rename can be tried again: after a failed fsync or
// close the data may be lost (a second fsync can report success for pages
// that never reached the disk), so such a file never replaces the old one.
int Commit(Channel& ch) {
    int done = ch.Synced ? 1 : 0;
    const std::string folder = ch.TargetPath.substr(0, ch.TargetPath.rfind('/') + 1);
    int e =
        SyncCloseRename(ch.Fd, ch.TempPath.c_str(), ch.TargetPath.c_str(), folder.c_str(), done);
    ch.Synced = done >= 1;
    if (e == 0) {
        ForgetTemporary(ch.TempPath);
        ch.TempPath.clear();
        return 0;
    }
    return ErrorNumberOfErrno(e);
}

// Opens the temporary file of an output channel next to the target. Returns
// 0 or the error number.
int OpenTemporary(Channel& ch, std::string target) {
    // Through a symbolic link the file it points to is replaced and the link
    // stays; a link that points nowhere, or in a loop, is refused (53, 76).
    struct stat link;
    if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* real = realpath(target.c_str(), nullptr);
        if (!real) return ErrorNumberOfErrno(errno);
        target = real;
        std::free(real);
    }
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return ErrorNumberOfErrno(errno);
    // Only an ordinary file can be written over: the name of a folder, a
    // device or a pipe is not a name a design can be saved under.
    if (exists && !S_ISREG(st.st_mode)) return ErrBadFileName;
    // A file the user may not write is not replaced, even in a folder that
    // would let the rename through.
    if (exists && access(target.c_str(), W_OK) != 0) return ErrorNumberOfErrno(errno);
    std::string folder = target.substr(0, target.rfind('/') + 1);
    std::string pattern = folder + ".korvane-save-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = Injected(FileStep::Open) ? -1 : mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return ErrorNumberOfErrno(errno);
    if (exists) {
        // The replacement keeps the old file's owner and group where the
        // system allows it (root may give both, a user a group of their own),
        // then its permission bits, which a change of owner may have cleared.
        if (fchown(fd, st.st_uid, st.st_gid) != 0 &&
            fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        }
        fchmod(fd, st.st_mode & 07777);
    } else {
        fchmod(fd, NewFileMode());
    }
    ch.Fd = fd;
    ch.TempPath = name.data();
    RememberTemporary(ch.TempPath);
    ch.TargetPath = target;
    ch.Output = true;
    return 0;
}

// The record given by SetSearchRecord and what the search has found.
struct FoundEntry {
    std::string Name;
    bool Folder = false;
    uint32_t Size = 0;
    time_t Modified = 0;
};

struct Search {
    uint8_t* Record = nullptr;
    std::vector<FoundEntry> Entries;
    size_t Next = 0;
    std::string FcbMask;
    int Mask = 0;
};

Search Finder;

void Put16(uint8_t* at, unsigned v) {
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

int Deliver() {
    if (Finder.Next >= Finder.Entries.size()) return NoMoreFiles;
    const FoundEntry& e = Finder.Entries[Finder.Next++];
    if (uint8_t* r = Finder.Record) {
        // Search state: drive (C = 3), the mask in 11-character form, the
        // attribute mask and the number of the entry.
        std::memset(r, 0, 19);
        r[0] = 3;
        for (size_t i = 0; i < 11 && i < Finder.FcbMask.size(); ++i) {
            r[1 + i] = static_cast<uint8_t>(Finder.FcbMask[i]);
        }
        r[12] = static_cast<uint8_t>(Finder.Mask);
        Put16(r + 13, static_cast<unsigned>(Finder.Next));
        r[20] = 0;
        r[21] = e.Folder ? 0x10 : 0x20;
        tm local{};
        localtime_r(&e.Modified, &local);
        unsigned time = (static_cast<unsigned>(local.tm_hour) << 11) |
                        (static_cast<unsigned>(local.tm_min) << 5) |
                        (static_cast<unsigned>(local.tm_sec) / 2);
        int year = std::min(std::max(local.tm_year + 1900 - 1980, 0), 127);
        unsigned date = (static_cast<unsigned>(year) << 9) |
                        (static_cast<unsigned>(local.tm_mon + 1) << 5) |
                        static_cast<unsigned>(local.tm_mday);
        Put16(r + 22, time);
        Put16(r + 24, date);
        Put16(r + 26, e.Size & 0xFFFF);
        Put16(r + 28, e.Size >> 16);
        size_t n = std::min<size_t>(e.Name.size(), 12);
        std::memcpy(r + 30, e.Name.data(), n);
        r[30 + n] = 0;
    }
    return 0;
}

}  // namespace

int ErrorNumberOfErrno(int e) {
    switch (e) {
        case ENOENT:
            return ErrFileNotFound;
        case ENOTDIR:
        case ELOOP:
            return ErrPathNotFound;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
        case EISDIR:
            return ErrBadFileName;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return ErrPermissionDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ErrDiskFull;
        case ENXIO:
        case ENODEV:
            return ErrDeviceUnavailable;
        case EIO:
            return ErrDeviceIO;
        case EMFILE:
        case ENFILE:
            return ErrTooManyFiles;
        case EXDEV:
            return ErrRenameAcrossDisks;
        default:
            return ErrPathFileAccess;
    }
}

int ReadRegularFile(const std::string& path, std::string& bytes, bool& notRegular) {
    bytes.clear();
    notRegular = false;
    // Without blocking, so that a pipe without a writer cannot hang here.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat st;
    int e = 0;
    if (fstat(fd, &st) != 0) {
        e = errno;
    } else if (!S_ISREG(st.st_mode)) {
        notRegular = true;
        e = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    } else if (!ReadWholeFile(fd, bytes)) {
        e = errno;
    }
    close(fd);
    if (e != 0) bytes.clear();
    return e;
}

int ReadTextFile(const std::string& path, std::string& bytes, bool& notRegular) {
    const int e = ReadRegularFile(path, bytes, notRegular);
    if (e != 0) return e;
    // A Ctrl-Z ends a text file.
    size_t eof = bytes.find('\x1a');
    if (eof != std::string::npos) bytes.resize(eof);
    return 0;
}

void FileOpenInput(int channel, const std::string& name) {
    if (!FreeChannel(channel)) return;
    for (;;) {
        std::string path;
        int error = ResolveDosPath(name, DosTarget::ExistingFile, path);
        if (error == 0) {
            Channel ch;
            bool notRegular = false;
            const int e = ReadTextFile(path, ch.Data, notRegular);
            // A folder, a device or a pipe is not a file that can be read.
            if (notRegular) {
                error = ErrFileNotFound;
            } else if (e != 0) {
                error = ErrorNumberOfErrno(e);
            } else {
                ch.Open = true;
                ch.TargetPath = path;
                Channels[channel] = std::move(ch);
                return;
            }
        }
        if (!DeliverError(error)) return;
    }
}

void FileOpenOutput(int channel, const std::string& name) {
    if (!FreeChannel(channel)) return;
    for (;;) {
        std::string path;
        int error = ResolveDosPath(name, DosTarget::AnyFile, path);
        if (error == 0) {
            Channel ch;
            error = OpenTemporary(ch, path);
            if (error == 0) {
                ch.Open = true;
                ch.Output = true;
                Channels[channel] = std::move(ch);
                return;
            }
        }
        if (!DeliverError(error)) return;
    }
}

bool FileIsOpen(int channel) {
    return channel >= 1 && channel <= ChannelCount && Channels[channel].Open;
}

void FileClose(int channel) {
    if (!FileIsOpen(channel)) return;
    Channel& ch = Channels[channel];
    if (!ch.Output || ch.Failed) {
        Abandon(ch);
        return;
    }
    for (;;) {
        int error = Commit(ch);
        if (error == 0) {
            ch = Channel{};
            return;
        }
        bool retry = DeliverError(error);
        if (!Channels[channel].Open) return;  // closed meanwhile (program end)
        // Only a rename can be tried again (see Commit).
        if (!retry || !ch.Synced) {
            Abandon(ch);
            return;
        }
    }
}

void FileCloseAll() {
    for (int i = 1; i <= ChannelCount; ++i) {
        if (!Channels[i].Open) continue;
        // An output channel still open here was not closed by the command that
        // wrote it (an error ended the program half-way): its temporary file
        // is removed and the old file stays.
        if (Channels[i].Output) {
            Abandon(Channels[i]);
        } else {
            FileClose(i);
        }
    }
}

void FileDiscard(int channel) {
    if (FileIsOpen(channel)) Abandon(Channels[channel]);
}

void FileWriteLine(int channel, const std::string& text) {
    Put(channel, text + "\r\n");
}

void FileWriteText(int channel, const std::string& text) {
    Put(channel, text);
}

void FileWriteNumber(int channel, float value, bool zone) {
    if (!std::isfinite(value)) value = 0;
    std::string text = PrintedNumber(value);
    if (zone) {
        int column = FileIsOpen(channel) ? Channels[channel].Column : 0;
        int end = column + static_cast<int>(text.size());
        text.append(static_cast<size_t>(14 - end % 14), ' ');
    } else {
        text += "\r\n";
    }
    Put(channel, text);
}

void FileWriteInteger(int channel, int value) {
    Put(channel, PrintedInteger(value) + "\r\n");
}

bool FileAtEnd(int channel) {
    Channel* ch = UsableChannel(channel, false);
    if (!ch) return true;
    return ch->Pos >= ch->Data.size();
}

bool FileReadNumber(int channel, double& value, bool& ok) {
    Channel* ch = UsableChannel(channel, false);
    if (!ch) return false;
    for (;;) {
        size_t pos = ch->Pos;
        double v = 0;
        bool good = false;
        if (ScanNumberItem(ch->Data, pos, v, good)) {
            ch->Pos = pos;
            value = v;
            ok = good;
            return true;
        }
        if (!DeliverError(ErrInputPastEnd)) return false;
    }
}

bool FileReadText(int channel, std::string& text) {
    Channel* ch = UsableChannel(channel, false);
    if (!ch) return false;
    for (;;) {
        size_t pos = ch->Pos;
        std::string t;
        if (ScanTextItem(ch->Data, pos, t)) {
            ch->Pos = pos;
            text = t;
            return true;
        }
        if (!DeliverError(ErrInputPastEnd)) return false;
    }
}

bool FileReadLine(int channel, std::string& line) {
    Channel* ch = UsableChannel(channel, false);
    if (!ch) return false;
    for (;;) {
        size_t pos = ch->Pos;
        std::string t;
        if (ScanLine(ch->Data, pos, t)) {
            ch->Pos = pos;
            line = t;
            return true;
        }
        if (!DeliverError(ErrInputPastEnd)) return false;
    }
}

std::string FileReadRest(int channel) {
    Channel* ch = UsableChannel(channel, false);
    if (!ch) return "";
    std::string rest = ch->Data.substr(ch->Pos);
    ch->Pos = ch->Data.size();
    return rest;
}

int CurrentDriveNumber() {
    return 2;
}

std::string CurrentDirectoryOf(int drive) {
    if (drive != 0 && drive != 3) return "";
    const std::string folder = CurrentFolder("");
    return folder.empty() ? "" : DosFolderOf(folder);
}

std::string DosFolderOf(const std::string& linuxFolder) {
    std::string path = linuxFolder, folder = "/", out;
    size_t pos = 1;
    while (pos < path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(pos, slash - pos);
        if (!part.empty()) {
            if (!out.empty()) out += '\\';
            out += DosNameOf(folder, part);
            folder = folder == "/" ? "/" + part : folder + "/" + part;
        }
        pos = slash + 1;
    }
    return out;
}

std::string DosNameOfLinuxPath(const std::string& given) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(given, error);
    if (error || given.empty()) return given;
    const fs::path path = fs::weakly_canonical(absolute, error);
    if (error || !path.has_filename() || !path.has_parent_path()) return given;
    const std::string folder = path.parent_path().string();
    std::string dos = "C:\\" + DosFolderOf(folder);
    if (dos.back() != '\\') dos += '\\';
    return dos + DosNameOf(folder, path.filename().string());
}

void ChangeDirectory(const std::string& name) {
    for (;;) {
        std::string path;
        int error = ResolveDosPath(name, DosTarget::Folder, path);
        if (error == 0) {
            if (chdir(path.c_str()) == 0) return;
            error = errno == ENOENT ? ErrPathNotFound : ErrorNumberOfErrno(errno);
        }
        if (!DeliverError(error)) return;
    }
}

void SetSearchRecord(uint8_t* record) {
    Finder.Record = record;
}

int SearchFirst(const std::string& pattern, int attributeMask) {
    Finder.Entries.clear();
    Finder.Next = 0;
    Finder.Mask = attributeMask;
    // The folder part and the mask after the last "\" (or "/").
    std::string rest;
    if (SplitDosDrive(pattern, rest) != 0) return NoMoreFiles;
    size_t cut = rest.find_last_of("\\/");
    std::string mask = cut == std::string::npos ? rest : rest.substr(cut + 1);
    std::string folderName = pattern.substr(0, pattern.size() - mask.size());
    if (folderName.empty()) folderName = ".";
    if (mask.empty()) mask = "*.*";
    Finder.FcbMask = UpperCase(mask);
    std::string folder;
    if (ResolveDosPath(folderName, DosTarget::Folder, folder) != 0) return NoMoreFiles;
    bool folders = (attributeMask & 0x10) != 0;

    auto add = [&](const std::string& dosName, const std::string& linuxPath) {
        struct stat st;
        if (stat(linuxPath.c_str(), &st) != 0) return;
        bool isFolder = S_ISDIR(st.st_mode);
        if (!isFolder && !S_ISREG(st.st_mode)) return;
        if (isFolder && !folders) return;
        if (!DosMaskMatches(mask, dosName)) return;
        FoundEntry e;
        e.Name = dosName;
        e.Folder = isFolder;
        e.Size = isFolder ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
        e.Modified = st.st_mtime;
        Finder.Entries.push_back(e);
    };
    if (folders && folder != "/") {
        add(".", folder);
        add("..", folder + "/..");
    }
    for (const DosName& d : DosNamesOf(folder)) {
        add(d.Dos, (folder == "/" ? "" : folder) + "/" + d.LinuxName);
    }
    return Deliver();
}

int SearchNext() {
    return Deliver();
}

std::string ResolveDosName(const std::string& name) {
    std::string path;
    if (ResolveDosPath(name, DosTarget::AnyFile, path) != 0) {
        if (ResolveDosPath(name, DosTarget::Folder, path) != 0) return "";
    }
    return path;
}

void ResetFiles() {
    for (int i = 1; i <= ChannelCount; ++i) Abandon(Channels[i]);
    Finder = Search{};
    FailErrno = 0;
    FailAfter = 0;
    for (Fault& f : Faults) f = Fault{};
    publishHook = nullptr;
}

void FileSimulateWriteFailure(int errnoValue, long afterBytes) {
    FailErrno = errnoValue;
    FailAfter = afterBytes;
}

void FileRemoveTemporariesNow() {
    for (int i = 0; i < TemporarySlots; ++i) {
        if (temporaryUsed[i]) unlink(temporaryNames[i]);
    }
}

void FileInjectFault(FileStep step, int nth, int errnoValue) {
    Faults[static_cast<int>(step)] = Fault{nth, errnoValue};
}

int ReplaceFileWhole(const std::string& path, const std::string& bytes) {
    Channel ch;
    int error = OpenTemporary(ch, path);
    if (error != 0) return error;
    if (WriteFully(ch.Fd, bytes.data(), bytes.size()) != 0) {
        error = ErrorNumberOfErrno(errno);
    } else {
        error = Commit(ch);
    }
    Abandon(ch);
    return error;
}

bool NumberedFileName(const char* first, int number, char* out, size_t capacity) {
    const size_t length = std::strlen(first);
    size_t base = 0, point = length;
    for (size_t i = 0; i < length; ++i) {
        if (first[i] == '/') {
            base = i + 1;
            point = length;
        } else if (first[i] == '.' && i > base) {
            point = i;
        }
    }
    char digits[12];
    size_t count = 0;
    if (number > 1) {
        for (int n = number; n > 0 && count < sizeof digits; n /= 10)
            digits[count++] = static_cast<char>('0' + n % 10);
    }
    if (length + count + 1 > capacity) return false;
    size_t at = 0;
    for (size_t i = 0; i < point; ++i) out[at++] = first[i];
    while (count > 0) out[at++] = digits[--count];
    for (size_t i = point; i < length; ++i) out[at++] = first[i];
    out[at] = '\0';
    return true;
}

namespace {

// Async-signal-safe: a complete, closed temporary file published under the
// first free name of first's series; the temporary file is gone afterwards.
int PublishTemporary(const char* temporary, const char* first, const char* folder,
                     char* published, size_t capacity) {
    int e = EEXIST;
    for (int number = 1; number <= NumberedFileNames; ++number) {
        if (!NumberedFileName(first, number, published, capacity)) {
            e = ENAMETOOLONG;
            break;
        }
        if (SysPublish(temporary, published) == 0) {
            SyncFolder(folder);
            return 0;
        }
        e = errno;
        if (e != EEXIST) break;
    }
    unlink(temporary);
    published[0] = '\0';
    return e;
}

}  // namespace

int PublishNewFileNow(const char* first, const char* temporary, const char* folder,
                      const char* data, size_t size, char* published, size_t capacity) {
    published[0] = '\0';
    int fd = Injected(FileStep::Open)
                 ? -1
                 : open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return errno;
    int e = WriteFully(fd, data, size) != 0 ? errno : 0;
    if (e != 0) {
        close(fd);
    } else {
        e = SyncAndClose(fd);
    }
    if (e != 0) {
        unlink(temporary);
        return e;
    }
    return PublishTemporary(temporary, first, folder, published, capacity);
}

int PublishNewFile(const std::string& first, const std::string& bytes, std::string& published) {
    published.clear();
    const std::string folder = first.substr(0, first.rfind('/') + 1);
    std::string pattern = folder + ".korvane-save-XXXXXX";
    int fd = Injected(FileStep::Open) ? -1 : mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return ErrorNumberOfErrno(errno);
    RememberTemporary(pattern);
    fchmod(fd, NewFileMode());
    int e = WriteFully(fd, bytes.data(), bytes.size()) != 0 ? errno : 0;
    if (e != 0) {
        close(fd);
    } else {
        e = SyncAndClose(fd);
    }
    if (e == 0) {
        std::vector<char> name(first.size() + 16);
        e = PublishTemporary(pattern.c_str(), first.c_str(), folder.c_str(), name.data(),
                             name.size());
        if (e == 0) published = name.data();
    } else {
        unlink(pattern.c_str());
    }
    ForgetTemporary(pattern);
    return e == 0 ? 0 : ErrorNumberOfErrno(e);
}

void FileSetPublishHook(void (*hook)(const char* name)) {
    publishHook = hook;
}

namespace {

// At the program's end every channel is closed (output still open abandoned,
// see FileCloseAll); at the end from a signal the output half written is
// abandoned at once and the old files stay as they were.
[[maybe_unused]] const bool closedAtTheEnd =
    (SetEndStep(EndStep::CloseFiles, FileCloseAll),
     SetEndStep(EndStep::DiscardOutput,
                [] {
                    for (int channel = 1; channel <= ChannelCount; ++channel) {
                        if (FileIsOpen(channel)) FileDiscard(channel);
                    }
                }),
     true);

}  // namespace
