/*
 * Keeps a list of named texture bitmaps, loads them from files in the texture folders and stores
 * them in compressed stream records. Names are matched without regard to case, and Add returns the
 * existing entry for a known name. The nTexMode of an item records how the held image stands to
 * its file: -1 no image, 0 the same, 1 file not found, 2 file different or unreadable.
 * LoadImageFile and Equal_IMG set that state, while UpDateImg reloads items whose file has become
 * newer. Copying and comparing lists both go through the stream form.
 */
#include "viewer/scene3d/RDIMGList.h"

#include "core/deflate/ZLibStream.h"

#include "core/base/AppPaths.h"
#include "core/base/Stream.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kel {

namespace fs = std::filesystem;

void LoadBitmapFile(gdi::TBitmap& bmp, const std::string& FileName) {
    TMemoryStream m;
    if (!ReadFileToMemory(FileName, m))
        throw EReadError("画像ファイルを開けません: " + FileName);
    bmp.LoadFromBytes(m.Bytes().data(), static_cast<std::size_t>(m.Size()));
}

TRDIMGList::TRDIMGList() : FFolders(DefaultFolders()) {}
TRDIMGList::~TRDIMGList() = default;

std::vector<std::string> TRDIMGList::DefaultFolders() {
    return {ExeFolder() + "TEXTURE/"};
}

// Widens the bitmap to the next multiple of 4: width 5 becomes (5 + 3) / 4 * 4 = 8. The added
// columns on the right take the colour of the top left pixel. A 32-bit image stays 32-bit and
// other widened images become 24-bit. A second call changes nothing.
void TRDIMGList::AlignWidth(gdi::TBitmap& bmp) {
    const int w = bmp.Width();
    if (w <= 0 || w % 4 == 0)
        return;
    const int h = bmp.Height();
    const int nw = (w + 3) / 4 * 4;
    gdi::TBitmap out(nw, h, bmp.BitCount() == 32 ? 32 : 24);
    const std::uint32_t fill = bmp.Pixel(0, 0);
    out.Fill(fill);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.SetPixel(x, y, bmp.Pixel(x, y));
    bmp = std::move(out);
}

void TRDIMGList::CheckIndex(int nIdx) const {
    if (nIdx < 0 || nIdx >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(nIdx) + ")");
}

int TRDIMGList::IndexOf(const std::string& s) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (SameTextNoCase(FItems[i].Name, s))
            return static_cast<int>(i);
    return -1;
}

// A known name returns its index at once, without a reload even when nflg is set. With nflg false
// the entry is only registered, which LoadFromStream uses to fill in the data itself.
int TRDIMGList::Add(const std::string& szName, bool nflg) {
    const int found = IndexOf(szName);
    if (found >= 0)
        return found;
    FItems.push_back({szName, TRDIMGData{}, std::make_unique<gdi::TBitmap>()});
    const int idx = Count() - 1;
    if (nflg) {
        try {
            LoadImageFile(idx);
        } catch (const EReadError&) {
            // An unreadable file leaves the item without image (mode -1).
        }
    }
    return idx;
}

// Later items move down by one, so indexes held by callers have to be looked up again.
void TRDIMGList::Delete(int nIdx) {
    CheckIndex(nIdx);
    FItems.erase(FItems.begin() + nIdx);
}

void TRDIMGList::Clear() {
    FItems.clear();
}

const std::string& TRDIMGList::GetName(int nIdx) const {
    CheckIndex(nIdx);
    return FItems[static_cast<std::size_t>(nIdx)].Name;
}
// The pointer leads into the list's own entry, so it should be used only until items are added,
// removed or loaded from a stream.
TRDIMGData* TRDIMGList::GetItem(int nIdx) {
    CheckIndex(nIdx);
    return &FItems[static_cast<std::size_t>(nIdx)].Data;
}
const TRDIMGData* TRDIMGList::GetItem(int nIdx) const {
    CheckIndex(nIdx);
    return &FItems[static_cast<std::size_t>(nIdx)].Data;
}
gdi::TBitmap* TRDIMGList::GetItemIMG(int nIdx) {
    CheckIndex(nIdx);
    return FItems[static_cast<std::size_t>(nIdx)].Bmp.get();
}
const gdi::TBitmap* TRDIMGList::GetItemIMG(int nIdx) const {
    CheckIndex(nIdx);
    return FItems[static_cast<std::size_t>(nIdx)].Bmp.get();
}

// -2 means that the name is not in the list, as distinct from -1 for an item without an image.
int TRDIMGList::TexModeOf(const std::string& s) const {
    const int i = IndexOf(s);
    return i < 0 ? -2 : FItems[static_cast<std::size_t>(i)].Data.nTexMode;
}

// A relative name without ".." is looked for as it stands under each
// folder, then every name by its file-name part; nothing outside the folders
// is ever opened.
std::string TRDIMGList::ImageFileOf(const std::string& name) const {
    if (name.empty())
        return {};
    std::string n = name;
    // Names may carry Windows separators; with "/" the path splits into the same parts on other
    // platforms too.
    for (char& c : n)
        if (c == '\\')
            c = '/';
    const fs::path p(n);
    // The test for ':' catches names such as "C:/a.bmp", which count as relative where drive
    // letters are unknown.
    bool plain = !p.is_absolute() && !(n.size() > 1 && n[1] == ':');
    for (const auto& part : p)
        if (part == "..")
            plain = false;
    const std::string base = p.filename().string();
    std::error_code ec;
    std::vector<std::string> tries;
    // Both candidates of one folder come before those of the next. For "road/a.bmp" the order is
    // "road/a.bmp" and then "a.bmp" in the first folder, so a bare-name match there wins over the
    // full relative path in a second folder.
    for (const auto& f : FFolders) {
        if (plain)
            tries.push_back(ExpandPathUnder(f, n));
        if (!base.empty())
            tries.push_back(ExpandPathUnder(f, base));
    }
    for (const auto& t : tries)
        if (fs::is_regular_file(t, ec))
            return t;
    return {};
}

std::string TRDIMGList::ImageFileOf(int nIdx) const {
    return ImageFileOf(GetName(nIdx));
}

bool TRDIMGList::LoadImageFile(int nIdx) {
    CheckIndex(nIdx);
    TItem& it = FItems[static_cast<std::size_t>(nIdx)];
    // Set before any step that can fail, so a missing or unreadable file leaves the item marked as
    // having no image, even if it had one before.
    it.Data.nTexMode = -1;
    const std::string file = ImageFileOf(nIdx);
    if (file.empty())
        return false;
    // Decoding into a local keeps the held bitmap intact when LoadBitmapFile throws.
    gdi::TBitmap bmp;
    LoadBitmapFile(bmp, file);
    AlignWidth(bmp);
    *it.Bmp = std::move(bmp);
    it.Data.nTexMode = 0;
    it.Data.STime = GetFileWriteTime(file);
    return true;
}

// nIdx must be valid; UpDateImg passes only indexes below Count. A missing file leaves the item
// and its state alone.
bool TRDIMGList::ReloadWhenNewer(int nIdx) {
    TItem& it = FItems[static_cast<std::size_t>(nIdx)];
    const std::string file = ImageFileOf(nIdx);
    if (file.empty())
        return false;
    // A year of 0 means no file time has been recorded, so the file is loaded. Otherwise only a
    // strictly later time triggers a reload.
    if (it.Data.STime.wYear == 0 || SystemTimeBefore(it.Data.STime, GetFileWriteTime(file)))
        return LoadImageFile(nIdx);
    return false;
}

bool TRDIMGList::UpDateImg() {
    bool any = false;
    for (int i = 0; i < Count(); ++i) {
        try {
            // The call stands before "|| any" on purpose: the other way round, the first
            // successful reload would stop all later items from being checked.
            any = ReloadWhenNewer(i) || any;
        } catch (const EReadError&) {
        }
    }
    return any;
}

int TRDIMGList::Equal_IMG(int nIdx) {
    if (nIdx < 0 || nIdx >= Count())
        return -1;
    TItem& it = FItems[static_cast<std::size_t>(nIdx)];
    if (it.Data.nTexMode < 0)
        return -1;
    const std::string file = ImageFileOf(nIdx);
    if (file.empty()) {
        it.Data.nTexMode = 1;
        return 1;
    }
    gdi::TBitmap disk;
    try {
        LoadBitmapFile(disk, file);
    } catch (const EReadError&) {
        it.Data.nTexMode = 2;
        return 2;
    }
    AlignWidth(disk);
    // The file image has gone through the same widening as the held one, so a width that is not a
    // multiple of 4 does not count as a difference.
    it.Data.nTexMode = disk.SaveToBytes() == it.Bmp->SaveToBytes() ? 0 : 2;
    return it.Data.nTexMode;
}

int TRDIMGList::Equal_IMG(const std::string& s) {
    const int i = IndexOf(s);
    return i < 0 ? -1 : Equal_IMG(i);
}

// Only builds a path and returns the item's index; no file is written. On -1 tempPathName is left
// as it was. For "tex\a.bmp" the result is the temporary folder followed by "a.bmp".
int TRDIMGList::GetTmpFilePact(const std::string& szFile, std::string& tempPathName) const {
    if (szFile.empty())
        return -1;
    const int i = IndexOf(szFile);
    if (i < 0 || FItems[static_cast<std::size_t>(i)].Data.nTexMode < 0)
        return -1;
    std::string n = szFile;
    for (char& c : n)
        if (c == '\\')
            c = '/';
    tempPathName = GetAppTempDir() + fs::path(n).filename().string();
    return i;
}

void TRDIMGList::SaveItem(const TItem& it, TStream& S) const {
    WriteString(S, it.Name);
    // The structure is written as it lies in memory, so its layout is part of the stream format.
    S.WriteBuffer(&it.Data, sizeof(TRDIMGData));
    // The image has no length of its own and must stay last, because the reader takes the rest of
    // the record as the image.
    if (it.Data.nTexMode >= 0) {
        const auto bytes = it.Bmp->SaveToBytes();
        S.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
}

void TRDIMGList::SaveToStream(TStream& Stream) const {
    WriteValue(Stream, static_cast<std::int32_t>(FItems.size()));
    for (const auto& it : FItems) {
        TMemoryStream rec;
        SaveItem(it, rec);
        // Packing replaces the contents of rec, so the size written next is the compressed one.
        PackZLib(rec);
        WriteValue(Stream, static_cast<std::int32_t>(rec.Size()));
        rec.SetPosition(0);
        Stream.CopyFrom(rec, rec.Size());
    }
}

// Everything is read into fresh and swapped in at the end, so an exception leaves the current
// items unchanged. If a name occurs twice, Add returns the first entry and the later record
// overwrites it.
void TRDIMGList::LoadFromStream(TStream& Stream) {
    TRDIMGList fresh;
    // The lookups made while loading must search the folders of this list, not the default ones.
    fresh.FFolders = FFolders;
    std::int32_t n = 0;
    ReadValue(Stream, n);
    // Each record needs at least its 4-byte size. The product is taken in 64 bits, since a count
    // such as 1000000000 times 4 would overflow 32 bits.
    if (n < 0 || static_cast<int64_t>(n) * 4 > BytesLeft(Stream))
        throw EReadError("テクスチャの数が不正です");
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t s = 0;
        ReadValue(Stream, s);
        if (s < 0 || s > BytesLeft(Stream))
            throw EReadError("テクスチャのサイズが不正です");
        TMemoryStream rec;
        rec.SetSize(s);
        rec.SetPosition(0);
        if (s > 0) {
            std::vector<std::uint8_t> buf(static_cast<std::size_t>(s));
            Stream.ReadBuffer(buf.data(), s);
            rec.WriteBuffer(buf.data(), s);
        }
        UnpackZLib(rec);
        std::string name = ReadString(rec);
        TRDIMGData data;
        rec.ReadBuffer(&data, sizeof(data));
        const int idx = fresh.Add(name, false);
        TItem& it = fresh.FItems[static_cast<std::size_t>(idx)];
        // Must precede the calls below: LoadImageFile writes its mode and time into this data, and
        // Equal_IMG ignores an item whose mode is negative.
        it.Data = data;
        if (data.nTexMode < 0) {
            try {
                fresh.LoadImageFile(idx);
            } catch (const EReadError&) {
            }
        } else {
            const std::vector<std::uint8_t> bytes = ReadRestOfStream(rec);
            gdi::TBitmap bmp;
            bmp.LoadFromBytes(bytes.data(), bytes.size());
            AlignWidth(bmp);
            *it.Bmp = std::move(bmp);
            // The held image stays: a differing or newer file only changes
            // the state (2), so an embedded texture is never replaced
            // silently; UpDateImg reloads on request.
            fresh.Equal_IMG(idx);
        }
    }
    FItems.swap(fresh.FItems);
}

// Compares the saved bytes, so the order and the exact spelling of names count, as do the state
// and file time of each item and not just the images.
bool TRDIMGList::Equal_RDIMGList(const TRDIMGList& PDst) const {
    if (Count() != PDst.Count())
        return false;
    TMemoryStream a, b;
    SaveToStream(a);
    PDst.SaveToStream(b);
    return a.Size() == b.Size() && a.Bytes() == b.Bytes();
}

// Dest keeps its own folders and checks the images against the files found there, so its states
// can differ from those of the source. Assigning a list to itself works because the stream is
// complete before loading starts.
void TRDIMGList::AssignTo(TRDIMGList& Dest) const {
    TMemoryStream m;
    SaveToStream(m);
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

} // namespace kel
