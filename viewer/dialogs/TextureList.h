#pragma once
// "Texturelist.csv": the list of a texture folder's bitmap files with the
// width and height each texture takes in the scene. Text in the system
// code page, lines ended by CR LF, the header "ファイル名,幅,高さ", then one
// line "name,width,height" per bitmap. Lines are held here in UTF-8, header
// included, in file order.
#include <string>
#include <string_view>
#include <vector>

namespace kel {

inline constexpr const char* kTextureListName = "Texturelist.csv";
inline constexpr const char* kTextureListHeader = "ファイル名,幅,高さ";

using TTextureLines = std::vector<std::string>;

// Lines of a list's bytes: split at CR, LF or CR LF, ending at a NUL or a
// Ctrl-Z; bytes the code page cannot convert are replaced.
TTextureLines ParseTextureList(std::string_view AnsiBytes);
// The bytes of a list: each line converted to the code page and ended by CR LF.
std::string TextureListBytes(const TTextureLines& Lines);

// The fields of a line: separated by commas, blanks around a field skipped,
// a field may be enclosed in double quotes (a doubled quote inside is one).
std::vector<std::string> SplitTextureLine(const std::string& Line);
// The line of a file (first field compared ignoring case) from line 2 on; -1.
int FindTextureLine(const TTextureLines& Lines, const std::string& FileName);
// Width and height texts of a file: a missing line or empty field gives "0.0".
void TextureSizeOf(const TTextureLines& Lines, const std::string& FileName, std::string& Width,
                   std::string& Height);
// A number in its shortest form ("0", "1.5").
std::string ShortestNumber(double v);
// Replaces the file's line or appends one.
void SetTextureSize(TTextureLines& Lines, const std::string& FileName, double Width, double Height);
// The list rebuilt from Base for the bitmaps Present (names with ".bmp"):
// a 0 x 0 line for each present name Base lacks, lines of absent names
// dropped, the lines sorted ignoring case under the header. Base's first
// line is taken to be its header.
TTextureLines RebuildTextureList(const TTextureLines& Base, const std::vector<std::string>& Present);

// Sign category of a folder: the first of "案内標識" (1), "規制標識" (2),
// "警戒標識" (3), "工事標識" (4), "指示標識" (5), "補助標識" (6) its path
// contains, ignoring case; 0 for none.
int TextureCategory(const std::string& Folder);
// Resource names of the seven base lists, by category.
extern const char* const kTextureBaseLists[7];

// The folder's list file.
std::string TextureListPath(const std::string& Folder);
// Reads the folder's list; false (Lines untouched) when it has none.
bool LoadTextureList(const std::string& Folder, TTextureLines& Lines);

// False for a folder that is missing, lacks every write permission bit or
// cannot be written by this process.
bool TextureFolderWritable(const std::string& Folder);

enum class TTextureListWrite { Written, Unchanged, ReadOnly, Failed };
// Writes the list beside its bitmaps only when its bytes differ from the
// file, through a temporary file renamed over it; a folder that cannot be
// written is left alone.
TTextureListWrite SaveTextureList(const std::string& Folder, const TTextureLines& Lines);

} // namespace kel
