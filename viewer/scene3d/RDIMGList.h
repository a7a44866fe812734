#pragma once
// The texture images of a road scene, keyed by file name (case ignored):
// each image is held in the scene with its state and the file time it was
// loaded from, so a scene shows its textures where the files are missing.
#include "viewer/scene3d/RDTypes.h"

#include "platform/gdi/Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;

#pragma pack(push, 1)
struct TRDIMGData {
    // -1 no usable image; 0 loaded from / equal to its file; 1 file missing,
    // held image used; 2 file differs from the held image.
    std::int32_t nTexMode = 0;
    TSystemTime STime;
    std::uint8_t fill[40] = {};
};
#pragma pack(pop)
static_assert(sizeof(TRDIMGData) == 60);

class TRDIMGList {
public:
    TRDIMGList();
    ~TRDIMGList();
    TRDIMGList(const TRDIMGList&) = delete;
    TRDIMGList& operator=(const TRDIMGList&) = delete;

    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    // A listed name gives its index; otherwise a new zero item (loaded from
    // its file when nflg) is appended.
    int Add(const std::string& szName, bool nflg);
    void Delete(int nIdx);
    void Clear();
    int IndexOf(const std::string& s) const;
    // Out of range: EListError.
    const std::string& GetName(int nIdx) const;
    TRDIMGData* GetItem(int nIdx);
    const TRDIMGData* GetItem(int nIdx) const;
    gdi::TBitmap* GetItemIMG(int nIdx);
    const gdi::TBitmap* GetItemIMG(int nIdx) const;
    // -2 for a name not listed.
    int TexModeOf(const std::string& s) const;
    bool LoadImageFile(int nIdx);
    // Reloads every image whose file is newer; true when one was reloaded.
    bool UpDateImg();
    int Equal_IMG(int nIdx);
    int Equal_IMG(const std::string& s);
    // Temporary file name for a listed image with a usable picture; -1 and
    // tempPathName unchanged otherwise.
    int GetTmpFilePact(const std::string& szFile, std::string& tempPathName) const;
    bool Equal_RDIMGList(const TRDIMGList& PDst) const;
    void SaveToStream(TStream& Stream) const;
    // Reads into a fresh list and takes it over only when the whole block
    // was read (EReadError otherwise, this list unchanged).
    void LoadFromStream(TStream& Stream);
    void AssignTo(TRDIMGList& Dest) const;
    // Exchanges the images (not the search folders) with another list.
    void Swap(TRDIMGList& o) noexcept { FItems.swap(o.FItems); }

    // Folders under which image files are looked for (the scene's folder and
    // the texture folder). Names never reach files outside them.
    void SetSearchFolders(std::vector<std::string> folders) { FFolders = std::move(folders); }
    const std::vector<std::string>& SearchFolders() const noexcept { return FFolders; }
    // The existing image file of an item, or empty.
    std::string ImageFileOf(int nIdx) const;
    std::string ImageFileOf(const std::string& name) const;
    // The default folders: the program's "TEXTURE/" folder.
    static std::vector<std::string> DefaultFolders();

    // Raises the width of a bitmap to a multiple of 4 pixels, the new
    // columns in the colour of pixel (0, 0).
    static void AlignWidth(gdi::TBitmap& bmp);

private:
    struct TItem {
        std::string Name;
        TRDIMGData Data;
        std::unique_ptr<gdi::TBitmap> Bmp;
    };
    void CheckIndex(int nIdx) const;
    bool ReloadWhenNewer(int nIdx);
    void SaveItem(const TItem& it, TStream& S) const;
    std::vector<TItem> FItems;
    std::vector<std::string> FFolders;
};

// A bitmap from a BMP file (EReadError when unreadable).
void LoadBitmapFile(gdi::TBitmap& bmp, const std::string& FileName);

} // namespace kel
