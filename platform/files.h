// Sequential text files on channels 1 and 2, drives and directories, and the
// directory search. Names are DOS names: "C:" is the Linux root, "\" separates
// folders, a name containing "/" is a Linux path as it stands; case-blind, with
// DOS aliases (LO4F2A~1.KVN, platform/dos_names.h) for names that are not upper-case 8.3.
//
// Every failure goes through DeliverError (platform/errors.h): the handler's
// Retry runs the operation again, Continue abandons it (reads leave their
// target unchanged, an open leaves the channel closed).
#pragma once

#include <cstdint>
#include <string>

// Opens for reading. Errors: 53 missing file (or a name that is a folder, a
// device or a pipe), 76 missing folder, 64 bad name, 71 drive A:/B:, 68 other
// drives, 70 permission.
void FileOpenInput(int channel, const std::string& name);
// Opens for writing: the data goes to a temporary file in the same folder,
// renamed over the old file by FileClose once it is complete, synced and
// closed; every other way out removes it, and the old file stays. A name that
// stands for a folder (or anything but an ordinary file) gives 64; a symbolic
// link is followed (the file it points to is replaced, the link stays), a
// link that points nowhere gives 53, a loop of links 76. The new file keeps
// the old one's permission bits and, where the system allows, its owner and
// group; it is a new file, so other hard links of the old one keep the old
// content.
void FileOpenOutput(int channel, const std::string& name);
bool FileIsOpen(int channel);
// What an input channel reads, for a Linux path as it stands: the whole
// ordinary file (the first 64 MB), up to a Ctrl-Z. Returns 0 or the errno of
// the failure; notRegular is true (EISDIR for a folder, ENODEV otherwise)
// for a folder, a device or a pipe, which are never waited for.
int ReadTextFile(const std::string& path, std::string& bytes, bool& notRegular);
// The same bytes without the Ctrl-Z rule: the whole ordinary file (the first
// 64 MB) as it is.
int ReadRegularFile(const std::string& path, std::string& bytes, bool& notRegular);
// Closing an output channel syncs, closes and renames (61 disk full, 70...);
// after a failed write, sync or close the old file stays.
void FileClose(int channel);
// Program end: input channels closed, output channels abandoned.
void FileCloseAll();
// Abandons an output channel: the temporary file is removed, the old file kept.
void FileDiscard(int channel);

// Text and CR LF.
void FileWriteLine(int channel, const std::string& text);
// Text without a line end.
void FileWriteText(int channel, const std::string& text);
// The number in the general form plus a blank; then a line end, or (zone) blanks
// up to the next 14-column zone (at least one more).
void FileWriteNumber(int channel, float value, bool zone);
// The integer form (" 6 ") and a line end.
void FileWriteInteger(int channel, int value);

// True when nothing but line ends is left... precisely: when no byte is left.
bool FileAtEnd(int channel);
// The next numeric item (62 past the end). ok is false when the item's text is
// not a number; value is then 0.
bool FileReadNumber(int channel, double& value, bool& ok);
// The next text item (62 past the end).
bool FileReadText(int channel, std::string& text);
// The next whole line (62 past the end).
bool FileReadLine(int channel, std::string& line);
// Everything not yet read (may be empty).
std::string FileReadRest(int channel);

// ---- Drives and directories ----
// 0 = A; always C (2).
int CurrentDriveNumber();
// Drive 1 = A (0 = current). No drive letter, no leading "\", "\" between
// folders (as DOS shows them, aliases for long names), empty at the root.
std::string CurrentDirectoryOf(int drive);
// The DOS form of an absolute Linux folder, as CurrentDirectoryOf gives the
// current one (no drive, no leading "\", aliases for long names).
std::string DosFolderOf(const std::string& linuxFolder);
// The DOS name of a file at a Linux path (relative to the current folder or
// absolute) as the file picker names it: "C:\", its folders' DOS names and
// its own ("C:\HOME\BEAMS\LONGDE~1.KVN"). A path that cannot be made
// absolute comes back as it stands.
std::string DosNameOfLinuxPath(const std::string& path);
// Error 76 when it is missing.
void ChangeDirectory(const std::string& name);

// ---- Directory search (the 43-byte record) ----
// offset 0..18 state, 19..20 reserved, 21 attribute (0x10 folder, 0x20 file),
// 22 time, 24 date, 26 size, 30..42 name ended by a 0 byte.
constexpr int SearchRecordSize = 43;
void SetSearchRecord(uint8_t* record);
// Returns 0 when an entry was found and written into the record, else 18.
// Mask 16 finds folders and files, mask 0 files only; dotfiles never.
int SearchFirst(const std::string& pattern, int attributeMask);
int SearchNext();

// Linux path of a DOS name as the file operations resolve it (for tests and
// the rescue file); "" when it cannot be resolved.
std::string ResolveDosName(const std::string& name);

// The error number of a failing Linux call: 53 ENOENT, 76 ENOTDIR / ELOOP, 64
// ENAMETOOLONG / EINVAL / EILSEQ / EISDIR, 70 EACCES / EPERM / EROFS / ETXTBSY,
// 61 ENOSPC / EDQUOT / EFBIG, 68 ENXIO / ENODEV, 57 EIO (device I/O error),
// 67 EMFILE / ENFILE (too many files), 74 EXDEV (rename across disks); any
// other errno gives 75 (path/file access error), which the handler treats as
// unexpected.
int ErrorNumberOfErrno(int errnoValue);
constexpr int ErrDeviceIO = 57;
constexpr int ErrTooManyFiles = 67;
constexpr int ErrRenameAcrossDisks = 74;

// Further error numbers of misuse of the channels (all unexpected errors):
// 52 a channel other than 1 and 2 or one that is not open, 54 reading from
// an output channel or writing to an input channel, 55 opening a channel
// that is already open.
constexpr int ErrBadFileNumber = 52;
constexpr int ErrBadFileMode = 54;
constexpr int ErrFileAlreadyOpen = 55;

// The one writer that replaces a whole file (the Linux path as it stands), as
// an output channel does, without the error handler: 0, or the error number.
int ReplaceFileWhole(const std::string& path, const std::string& bytes);
// The name of the nth file of a numbered series: first itself for 1, else
// the number put before the extension of its last part (RESCUE.KVN,
// RESCUE2.KVN ... ). False when it does not fit (async-signal-safe).
bool NumberedFileName(const char* first, int number, char* out, size_t capacity);
constexpr int NumberedFileNames = 99;
// Publishes bytes as a new file under the first free name of the series of
// first (NumberedFileName, up to NumberedFileNames): the whole file is written,
// synced and closed under a temporary name in the same folder, then put in
// place so that an existing name refuses it (a rename that never replaces,
// else a hard link), and the next name is tried. No file is ever replaced.
// Returns 0 with the path in published, or the error number.
int PublishNewFile(const std::string& first, const std::string& bytes, std::string& published);
// The same with async-signal-safe calls only, for the endings that cannot
// run program code; the temporary file's name and the folder are given in
// advance. Returns 0 (published holds the path) or the errno of the failure.
int PublishNewFileNow(const char* first, const char* temporary, const char* folder,
                      const char* data, size_t size, char* published, size_t capacity);
// Async-signal-safe: removes the temporary files of saves under way (a crash
// signal ends the program in the middle of one).
void FileRemoveTemporariesNow();
