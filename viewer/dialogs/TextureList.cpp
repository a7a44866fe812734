/*
 * Reads, edits and saves the texture list of a folder, a text file with a header line followed by
 * lines of name, width and height. In memory the list is a vector of lines whose element 0 is the
 * header, so searches start at 1 and the editing functions put a header into an empty list first.
 * Names are compared without regard to ASCII case. Loading goes from bytes through
 * ParseTextureList to lines, and saving goes back through TextureListBytes and writes only if the
 * bytes differ from the file.
 */
#include "viewer/dialogs/TextureList.h"

#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {

// The order agrees with the results of TextureCategory, 0 for no match and 1 to 6 for its keys, so
// the two must be changed together.
const char* const kTextureBaseLists[7] = {"TXT_SONOTA",   "TXT_HYOANNAI", "TXT_HYOKISEI", "TXT_HYOKEIKAI",
                                          "TXT_HYOKOUJI", "TXT_HYOSIJI",  "TXT_HYOHOJYO"};

namespace {

// Only A to Z are changed, independent of the locale; the bytes of Japanese characters stay as
// they are.
std::string FoldAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

TTextureLines ParseTextureList(std::string_view AnsiBytes) {
    // The text ends at the first NUL or 0x1A byte. The length 2 is required, since a string
    // literal starting with NUL would otherwise count as empty.
    const std::size_t end = AnsiBytes.find_first_of(std::string_view("\0\x1A", 2));
    if (end != std::string_view::npos)
        AnsiBytes = AnsiBytes.substr(0, end);
    TTextureLines lines;
    std::size_t i = 0;
    while (i < AnsiBytes.size()) {
        std::size_t j = AnsiBytes.find_first_of("\r\n", i);
        if (j == std::string_view::npos)
            j = AnsiBytes.size();
        lines.push_back(FromAnsi(AnsiBytes.substr(i, j - i)));
        // CR LF is taken as one line end, while a lone CR or LF also ends a line. Blank lines are
        // kept, but a line end at the very end adds none: "a", CR LF, CR LF, "b", CR LF gives "a",
        // "" and "b".
        if (j < AnsiBytes.size() && AnsiBytes[j] == '\r' && j + 1 < AnsiBytes.size() &&
            AnsiBytes[j + 1] == '\n')
            ++j;
        i = j + 1;
    }
    return lines;
}

std::string TextureListBytes(const TTextureLines& Lines) {
    std::string out;
    for (const auto& l : Lines) {
        out += ToAnsi(l).bytes();
        out += "\r\n";
    }
    return out;
}

// Splits at commas outside quotes and drops blanks around fields. The line "a,""b""" , 3, gives
// a,"b" then 3 then an empty field. An empty line gives one empty field, so the result always has
// at least one.
std::vector<std::string> SplitTextureLine(const std::string& Line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    const std::size_t n = Line.size();
    while (true) {
        while (i < n && IsBlank(Line[i]))
            ++i;
        std::string f;
        if (i < n && Line[i] == '"') {
            ++i;
            while (i < n) {
                if (Line[i] == '"') {
                    // A doubled quote stands for one quote character inside the field; a single
                    // one closes it. If none closes it, the field runs to the end of the line.
                    if (i + 1 < n && Line[i + 1] == '"') {
                        f += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                f += Line[i++];
            }
            // Anything between the closing quote and the next comma is dropped.
            while (i < n && Line[i] != ',')
                ++i;
        } else {
            const std::size_t start = i;
            while (i < n && Line[i] != ',')
                ++i;
            f = Line.substr(start, i - start);
            while (!f.empty() && IsBlank(f.back()))
                f.pop_back();
        }
        fields.push_back(f);
        // Checked after the field is stored, so that a comma at the end of the line still yields
        // an empty last field.
        if (i >= n)
            break;
        ++i; // the comma
    }
    return fields;
}

int FindTextureLine(const TTextureLines& Lines, const std::string& FileName) {
    const std::string key = FoldAscii(FileName);
    for (std::size_t i = 1; i < Lines.size(); ++i) {
        const auto f = SplitTextureLine(Lines[i]);
        if (!f.empty() && FoldAscii(f[0]) == key)
            return static_cast<int>(i);
    }
    return -1;
}

void TextureSizeOf(const TTextureLines& Lines, const std::string& FileName, std::string& Width,
                   std::string& Height) {
    Width = Height = "0.0";
    const int i = FindTextureLine(Lines, FileName);
    if (i < 0)
        return;
    const auto f = SplitTextureLine(Lines[static_cast<std::size_t>(i)]);
    if (f.size() >= 2 && !f[1].empty())
        Width = f[1];
    // The height needs exactly three fields, the width only two or more. The line "a,10" gives
    // width 10 and height "0.0", and so would a line of four fields whose second is 10.
    if (f.size() == 3 && !f[2].empty())
        Height = f[2];
}

std::string ShortestNumber(double v) {
    // Also catches negative zero, which to_chars would write as "-0".
    if (v == 0)
        return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {

// Quotes just the names that SplitTextureLine would otherwise cut or trim: those with a comma, a
// quote, or a blank at either end. Inner quotes are doubled, which the splitter undoes.
std::string QuoteName(const std::string& Name) {
    if (Name.find_first_of(",\"") == std::string::npos &&
        (Name.empty() || (!IsBlank(Name.front()) && !IsBlank(Name.back()))))
        return Name;
    std::string q = "\"";
    for (char c : Name) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + "\"";
}

std::string MakeLine(const std::string& Name, const std::string& W, const std::string& H) {
    return QuoteName(Name) + "," + W + "," + H;
}

} // namespace

void SetTextureSize(TTextureLines& Lines, const std::string& FileName, double Width, double Height) {
    const std::string line = MakeLine(FileName, ShortestNumber(Width), ShortestNumber(Height));
    // The header has to be there before an entry is added; an entry in place 0 would never be
    // found again.
    if (Lines.empty())
        Lines.push_back(kTextureListHeader);
    const int i = FindTextureLine(Lines, FileName);
    if (i < 0)
        Lines.push_back(line);
    else
        Lines[static_cast<std::size_t>(i)] = line;
}

// Brings the list in line with the files present: missing names are added with size 0, lines of
// absent files go, and the rest is sorted. Sizes already known are kept, because existing lines
// are not rewritten.
TTextureLines RebuildTextureList(const TTextureLines& Base, const std::vector<std::string>& Present) {
    TTextureLines lines = Base;
    if (lines.empty())
        lines.push_back(kTextureListHeader);
    for (const auto& name : Present)
        if (FindTextureLine(lines, name) < 0)
            lines.push_back(MakeLine(name, "0", "0"));
    std::vector<std::string> present;
    present.reserve(Present.size());
    for (const auto& p : Present)
        present.push_back(FoldAscii(p));
    // Runs from the last line down to 1, so that erasing does not shift lines still to be visited,
    // and leaves the header out.
    for (std::size_t i = lines.size(); i-- > 1;) {
        const auto f = SplitTextureLine(lines[i]);
        const std::string key = f.empty() ? std::string() : FoldAscii(f[0]);
        if (std::find(present.begin(), present.end(), key) == present.end())
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The header is taken out so that it does not take part in the sort, and the standard one is
    // put in front afterwards whatever Base had.
    lines.erase(lines.begin());
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return FoldAscii(a) < FoldAscii(b); });
    lines.insert(lines.begin(), kTextureListHeader);
    return lines;
}

int TextureCategory(const std::string& Folder) {
    static const char* const keys[6] = {"案内標識", "規制標識", "警戒標識",
                                        "工事標識", "指示標識", "補助標識"};
    const std::string f = FoldAscii(Folder);
    for (int k = 0; k < 6; ++k)
        if (f.find(keys[k]) != std::string::npos)
            return k + 1;
    return 0;
}

std::string TextureListPath(const std::string& Folder) {
    std::string p = Folder;
    // An empty folder gets no slash, which gives a path relative to the current directory instead
    // of one at the root.
    if (!p.empty() && p.back() != '/')
        p += '/';
    return p + kTextureListName;
}

namespace {

bool ReadBytes(const std::string& Path, std::string& Bytes) {
    // Binary mode keeps the line ends as stored, which SaveTextureList needs for its byte
    // comparison. An empty file also succeeds, with empty Bytes.
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    Bytes = ss.str();
    return true;
}

} // namespace

bool TextureFolderWritable(const std::string& Folder) {
    struct stat st {};
    if (::stat(Folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // A folder without any write permission bit counts as read-only also for
    // a user whom the system would let write.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(Folder.c_str(), W_OK) == 0;
}

// Lines is assigned only on success; when the file is missing or cannot be opened, the caller's
// list stays unchanged.
bool LoadTextureList(const std::string& Folder, TTextureLines& Lines) {
    const std::string path = TextureListPath(Folder);
    if (!win::FileExists(path))
        return false;
    std::string bytes;
    if (!ReadBytes(path, bytes))
        return false;
    Lines = ParseTextureList(bytes);
    return true;
}

TTextureListWrite SaveTextureList(const std::string& Folder, const TTextureLines& Lines) {
    const std::string path = TextureListPath(Folder);
    const std::string bytes = TextureListBytes(Lines);
    std::string old;
    // Tested before the folder's permissions, so an unchanged list in a read-only folder reports
    // Unchanged rather than ReadOnly. An old file that cannot be read counts as different.
    if (win::FileExists(path) && ReadBytes(path, old) && old == bytes)
        return TTextureListWrite::Unchanged;
    if (!TextureFolderWritable(Folder))
        return TTextureListWrite::ReadOnly;
    // Any exception from the write becomes Failed, so callers need to check only the result.
    try {
        win::SaveFileSafely(path, bytes);
    } catch (...) {
        return TTextureListWrite::Failed;
    }
    return TTextureListWrite::Written;
}

} // namespace kel
