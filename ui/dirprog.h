// DIRPROG: current drive and directory, directory listing, list selector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int DirListCapacity = 256;

std::string CurrentDrive();
std::string CurrentDirectory(const std::string& drive);
// list holds every entry of the folder (index 0 unused; it grows beyond its
// first DirListCapacity + 1 entries as needed); each entry is 20
// characters: name field (13, name ended by a code-0 character), blank,
// "<DIR>" or 5 blanks, blank.
void ListDirectory(const std::string& pattern, std::vector<std::string>& list, int& attribute,
                   int& count);
void PickFromList(const std::string& title, int& visible, int count,
                  const std::vector<std::string>& list, int style, int fore, int back, int headFore,
                  int headBack, const std::string& position, int shadow, int& choice);

// True when a search record names a directory: bytes 20 and 21 read as one
// little-endian word are exactly 0x1000 (the directory bit alone, no
// read-only, hidden, system or archive bit with it).
bool IsDirectoryRecord(const uint8_t* record);
