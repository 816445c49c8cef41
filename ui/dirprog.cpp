// DIRPROG: the current drive and directory, the directory list of
// subdirectories and matching files, and the scrolling selector over it.
#include "ui/dirprog.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/files.h"
#include "platform/number_form.h"
#include "ui/fields.h"
#include "ui/main_display.h"
#include "ui/makewind.h"

namespace {

// The name field of a DOS search record: 8 characters, a dot, 3 more and the closing code 0 make
// 13 bytes.
constexpr int NameOffset = 30;
constexpr int NameLength = 13;

// Before each search call: byte 19 blank, bytes 20-29 zero, name field blanks.
void ClearSearchRecord(uint8_t* record) {
    record[19] = ' ';
    std::memset(record + 20, 0, 10);
    std::memset(record + NameOffset, ' ', NameLength);
}

// 20 blanks with the record's name field in positions 1-13: the name, one
// character of code 0 right after it, blanks up to 13 characters.
std::string EntryFromRecord(const uint8_t* record) {
    std::string name;
    for (int i = 0; i < NameLength && record[NameOffset + i] != 0; ++i) {
        name += static_cast<char>(record[NameOffset + i]);
    }
    std::string field = name;
    if (static_cast<int>(field.size()) < NameLength) field += '\0';
    field.resize(NameLength, ' ');
    return field + std::string(20 - NameLength, ' ');
}

// Only the low four bits count: an answer of 18 leaves 2 and ends the search loop.
bool Found(int answer) {
    return (answer & 0x0F) == 0;
}

}  // namespace

// Byte 21 must be exactly 0x10 and byte 20 must be 0. A directory with a further attribute bit,
// such as 0x12, does not match, and ListDirectory then leaves it out.
bool IsDirectoryRecord(const uint8_t* record) {
    return (record[20] | (record[21] << 8)) == 0x1000;
}

// Drive numbers count from 0 here, so 0 gives A; CurrentDirectory counts from 1.
std::string CurrentDrive() {
    return std::string(1, static_cast<char>(CurrentDriveNumber() + 65));
}

std::string CurrentDirectory(const std::string& drive) {
    int number = 0;
    // C or c gives 67 - 64 = 3. An empty drive keeps the number 0, which in DOS calls means the
    // current drive.
    if (!drive.empty()) number = static_cast<unsigned char>(UpperCase(drive[0])) - 64;
    std::string path = CurrentDirectoryOf(number);
    const size_t end = path.find('\0');
    if (end != std::string::npos) path.resize(end);
    return path;
}

// Entries run from list[1] to list[count], subdirectories first, then files; list[0] is not used.
// The vector only grows, so slots above count may hold text from an earlier call and count alone
// marks the end.
void ListDirectory(const std::string& pattern, std::vector<std::string>& list, int& attribute,
                   int& count) {
    if (static_cast<int>(list.size()) < DirListCapacity + 1) list.resize(DirListCapacity + 1);
    uint8_t record[SearchRecordSize] = {};
    ClearSearchRecord(record);
    // The search calls fill this local buffer, so it has to be unregistered before the function
    // returns.
    SetSearchRecord(record);
    count = 0;

    // Directory pass: only the subdirectories are kept ("." is dropped, ".." stays).
    int answer = SearchFirst("*.*", attribute);
    while (Found(answer)) {
        ++count;
        if (count >= static_cast<int>(list.size())) list.resize(count + DirListCapacity);
        list[count] = EntryFromRecord(record);
        if (IsDirectoryRecord(record)) {
            // Index 14 lies past the 13-character name field, so the mark never overwrites a name.
            list[count].replace(14, 5, "<DIR>");
            // Any name starting with a dot is first taken off the count, and the entry, still in
            // its slot, is counted again if it starts with two dots. A dropped entry's slot is
            // reused by the next one.
            if (list[count][0] == '.') {
                --count;
                if (list[count + 1].compare(0, 2, "..") == 0) ++count;
            }
        } else {
            // A plain file is uncounted here; the file pass finds it again if it matches the
            // pattern.
            --count;
        }
        ClearSearchRecord(record);
        answer = SearchNext();
    }

    // File pass: the files that match the pattern.
    const int saved = attribute;
    attribute = 0;
    ClearSearchRecord(record);
    answer = SearchFirst(pattern, 0);
    while (Found(answer)) {
        ++count;
        if (count >= static_cast<int>(list.size())) list.resize(count + DirListCapacity);
        list[count] = EntryFromRecord(record);
        ClearSearchRecord(record);
        answer = SearchNext();
    }
    // The caller gets its attribute back unchanged.
    attribute = saved;
    SetSearchRecord(nullptr);
}

namespace {

// The selector's state during one PickFromList call.
struct Selector {
    const std::vector<std::string>* List = nullptr;
    int Count = 0;
    int Visible = 0;
    // First is the list index shown in the top row, while Current and Previous are window rows
    // from 1 to Visible. The selected entry is therefore First + Current - 1.
    int First = 1;
    int Current = 1;
    int Previous = 0;
    int Top = 0, Left = 0, Width = 0;
    int Normal = 0, Highlight = 0, Heading = 0;

    // Entries outside 1..count are shown as nothing.
    std::string Entry(int index) const {
        if (index < 1 || index > Count || index >= static_cast<int>(List->size())) return "";
        return (*List)[index];
    }

    void PutEntry(int position, int attribute) const {
        // Previous starts at 0, so the first Refresh relies on this test to skip it.
        if (position < 1 || position > Visible) return;
        // Row Top holds the heading and Top + 1 the separator, so entry row 1 lands on Top + 2.
        PutClipped(Entry(First + position - 1), Top + 1 + position, Left, attribute);
    }

    // Paints every row in the normal colours, the current one included; the highlight returns with
    // the next Refresh.
    void RedrawRows() const {
        for (int k = 1; k <= Visible; ++k) PutEntry(k, Normal);
    }

    // Previous must be painted before Current: after a scroll or a page key both can be the same
    // row, and the reverse order would wipe out the highlight.
    void Refresh() const {
        PutEntry(Previous, Normal);
        PutClipped(std::string(Width, ' '), Top, Left, Heading);
        PutClipped(Entry(First + Current - 1).substr(0, 12), Top, Left, Heading);
        PutEntry(Current, Highlight);
    }

    // The highest First that still fills the window: 25 entries in 10 rows give 16. A list shorter
    // than the window gives 1.
    int LastFirst() const { return Count - Visible + 1 > 1 ? Count - Visible + 1 : 1; }
};

// Quadrant centres (row, column) for the codes 0 to 4.
constexpr int QuadrantRow[5] = {12, 7, 7, 18, 18};
// Code 0 is the screen centre; 1 to 4 run clockwise from the upper left.
constexpr int QuadrantColumn[5] = {40, 20, 60, 60, 20};

// Text without leading digits gives 0, so an empty position means the centre.
int TwoDigits(const std::string& text) {
    return std::atoi(text.c_str());
}

}  // namespace

// The position is either a quadrant code or row:column with two digits each. The window is fitted
// to the screen first, then drawn, then the key loop runs. visible returns the rows really used,
// and choice the list index, or 0 after Esc.
void PickFromList(const std::string& title, int& visible, int count,
                  const std::vector<std::string>& list, int style, int fore, int back, int headFore,
                  int headBack, const std::string& position, int shadow, int& choice) {
    if (count < visible) visible = count;
    if (visible < 0) visible = 0;
    ShowStatus("SELECT A FILE OR DIRECTORY USING THE ARROWS OR ESC TO QUIT");

    Selector s;
    s.List = &list;
    s.Count = count;
    s.First = 1;
    s.Previous = 0;
    const int titleLength = static_cast<int>(title.size());
    int width = titleLength + 3 < 20 ? 20 : titleLength + 3;

    const size_t colon = position.find(':');
    const bool explicitPlace = colon != std::string::npos;
    int quadrant = 0;
    if (!explicitPlace) {
        quadrant = TwoDigits(position);
        if (quadrant < 0 || quadrant > 4) quadrant = 0;
    }
    const int leftLimit = shadow != 0 ? 4 : 2;  // room for the frame and the shadow band
    auto placeTop = [&](int rows) {
        if (explicitPlace) return TwoDigits(position.substr(0, 2)) + 1;
        // Nine rows around row 12 give 12 - (5.5 - 0.5) = 7, and the bottom then falls on 7 + 9 +
        // 1 = 17.
        return RoundHalfEven(QuadrantRow[quadrant] - ((rows + 2) / 2.0 - 0.5));
    };
    auto placeLeft = [&](int w) {
        if (explicitPlace) return TwoDigits(position.substr(colon + 1, 2));
        return RoundHalfEven(QuadrantColumn[quadrant] - (w / 2.0 - 0.5));
    };

    // A title longer than the screen allows: the widest window that fits, which
    // then shows the end of the title (the folder and the mask).
    auto fitsAcross = [&](int w) {
        const int l = placeLeft(w);
        // Narrowing a window in a quadrant moves its left edge inwards, so both sides can be
        // tested. An explicit left column does not move, and only the right side counts.
        return l + w - 1 <= ScreenColumns - 1 && (explicitPlace || l >= leftLimit);
    };
    while (width > 20 && !fitsAcross(width)) --width;
    // Keep the frame on the screen when more rows are asked for than it holds.
    auto fitsDown = [&](int rows) {
        const int t = placeTop(rows);
        return t + rows + 1 <= ScreenRows - 1 && (explicitPlace || t >= 2);
    };
    while (visible > 1 && !fitsDown(visible)) --visible;
    // Set only after both shrinking steps, because scrolling and LastFirst depend on the final row
    // count.
    s.Visible = visible;

    std::string shownTitle = title;
    // With a width of 76, a title of 90 characters loses its first 17 and keeps the last 73.
    if (titleLength > width - 3) shownTitle = title.substr(titleLength - (width - 3));

    s.Top = placeTop(visible);
    s.Left = placeLeft(width);
    s.Width = width;
    const int bottom = s.Top + visible + 1;
    const int right = s.Left + width - 1;

    int16_t explode = 0;
    int16_t shadowFlag = static_cast<int16_t>(shadow != 0 ? -1 : 0);
    MakeWindow(s.Top, s.Left, bottom, right, style, fore, back, explode, shadowFlag, shownTitle);

    s.Normal = TextAttribute(fore, back);
    // The colours swapped, the foreground not masked: a bright one blinks.
    s.Highlight = SwappedAttribute(fore, back);
    s.Heading = TextAttribute(headFore, headBack);

    PutClipped(std::string(width, ' '), s.Top, s.Left, s.Heading);
    std::string separator(1, static_cast<char>(199));
    // Two characters longer than the content and started one column to its left, so the end pieces
    // fall on the frame.
    separator += std::string(width, static_cast<char>(196));
    separator += static_cast<char>(182);
    PutClipped(separator, s.Top + 1, s.Left - 1, s.Normal);

    s.RedrawRows();
    s.Current = 1;
    s.PutEntry(s.Current, s.Highlight);

    bool escaped = false;
    for (bool done = false; !done;) {
        s.Refresh();
        // The inner loop waits until a key does something; an unknown key sounds the tones and
        // causes no redraw.
        for (bool acted = false; !acted;) {
            const std::string key = WaitKey();
            acted = true;
            if (key == "\r") {
                done = true;
            } else if (key == EscKeyText) {
                escaped = true;
                done = true;
            } else if (IsExtended(key, KeyDown)) {
                s.Previous = s.Current;
                ++s.Current;
                // At the bottom row the list scrolls under the highlight, which steps back to the
                // same row. At the end of the list First stays and nothing moves.
                if (s.Current > s.Visible) {
                    if (s.First + 1 <= s.LastFirst()) ++s.First;
                    s.RedrawRows();
                    --s.Current;
                }
            } else if (IsExtended(key, KeyUp)) {
                s.Previous = s.Current;
                --s.Current;
                // The mirror case at the top row: First goes down to 1 at the lowest.
                if (s.Current < 1) {
                    if (s.First > 1) --s.First;
                    s.RedrawRows();
                    ++s.Current;
                }
            } else if (IsExtended(key, KeyPgDn)) {
                s.Previous = s.Current;
                // The highlight keeps its row while the list pages. With 25 entries in 10 rows
                // First goes 1, 11, then 21 cut to 16, so the last page stays full.
                s.First += s.Visible;
                if (s.First > s.LastFirst()) s.First = s.LastFirst();
                s.RedrawRows();
            } else if (IsExtended(key, KeyPgUp)) {
                s.Previous = s.Current;
                s.First -= s.Visible;
                if (s.First < 1) s.First = 1;
                s.RedrawRows();
            } else if (IsExtended(key, KeyEnd)) {
                s.First = s.LastFirst();
                s.Previous = s.Current;
                // With 25 entries in 10 rows this selects 16 + 10 - 1 = 25, the last entry.
                s.Current = s.Visible;
                s.RedrawRows();
            } else if (IsExtended(key, KeyHome)) {
                s.Previous = s.Current;
                s.Current = 1;
                s.First = 1;
                s.RedrawRows();
            } else {
                ErrorTones();
                acted = false;
            }
        }
    }
    // First 11 with row 3 gives entry 13. Entries count from 1, so 0 is free to mean Esc.
    choice = escaped ? 0 : s.First + s.Current - 1;
}
