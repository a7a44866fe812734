#pragma once
// The two per-user master files of registered drawing files: the frame
// master (paper frames drawn around height-view sheets, with a scale pair
// and a frame line width) and the raster master (raster figures, a display
// name and an image file each).
//
// File: 16-byte magic ("Orv-Lu FRMFILE" / "Orv-Lu RSTFILE", 1A 00), Int32
// version 0x00010000 (a major version above 1 is refused), Int32 count, then
// the entries: frame = SclDxf, SclMM, LineWidth (Double each), Int32 Lc,
// Int32 Lf, Lc name bytes, Lf file-name bytes; raster = Int32 Lc, Int32 Lf
// and the bytes. Names are code-page bytes kept exactly as read or set
// (the file systems here are case-sensitive, so names are neither
// upper-cased nor compared without case).
//
// Reading checks every count and length against the bytes left before
// anything is allocated and reads into a fresh list: a refused file leaves
// the list empty, never partly filled.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Stream.h"
#include "platform/sys/AnsiString.h"

namespace kel {

struct TLuFrame {
    AnsiString szComment;
    AnsiString szFileName;
    double SclDxf = 1.0;
    double SclMM = 1.0;
    double LineWidth = 0.1;
};

struct TLuRaster {
    AnsiString szComment;
    AnsiString szFileName;
};

// What differs between the two masters.
struct TLuMasterKind {
    const char* Magic;        // 14 characters
    const char* NewName;      // UTF-8 display name of a new entry, before its number
    const char* NotMaster;    // UTF-8 message of a wrong magic
    const char* NewerVersion; // UTF-8 message of a newer major version
    const char* Folder;       // below the user's TeskLu folder
    const char* FileName;
    int FixedBytes; // fixed part of an entry before the names
};

template <class TItem, const TLuMasterKind& Kind> class TLuMasterList {
public:
    static constexpr int32_t kVersion = 0x00010000;

    int Count() const { return static_cast<int>(FList.size()); }
    void Add();
    void Insert(int nIdx);
    void Delete(int nIdx);
    void Exchange(int nIdx1, int nIdx2);
    void Clear() { FList.clear(); }

    const AnsiString& GetComment(int nIdx) const { return Item(nIdx).szComment; }
    void SetComment(int nIdx, const AnsiString& Value) { Item(nIdx).szComment = Value; }
    // FindFile of the stored name.
    AnsiString GetFileName(int nIdx) const { return FindFile(Item(nIdx).szFileName); }
    const AnsiString& StoredFileName(int nIdx) const { return Item(nIdx).szFileName; }
    void SetFileName(int nIdx, const AnsiString& Value) { Item(nIdx).szFileName = Value; }
    // Appends every display name in list order (the list is not cleared).
    void GetCommentsList(std::vector<AnsiString>& AStrings) const;
    // The first index whose resolved file name equals FindFile(szFile)
    // exactly; -1 when none.
    int IndexOf(const AnsiString& szFile) const;
    // The first existing file of: szFile itself, the master folder followed
    // by the name part of szFile (split at '/' and '\'); szFile unchanged
    // when neither exists.
    static AnsiString FindFile(const AnsiString& szFile);
    // Same count, and at every index the same display-name bytes, the same
    // resolved file names and (frames) exactly equal numbers.
    bool Equal(const TLuMasterList& AList) const;
    // Entry by entry with the resolved file names.
    void Assign(const TLuMasterList& Src);

    // An empty name means GetDefaultFile. A missing file: the list is
    // cleared and saved to that name (its folders are made).
    void LoadFromFile(const std::string& szFile = std::string());
    // As LoadFromFile, but a missing file only clears the list (for callers
    // that only look entries up).
    void LoadFromFileNoCreate(const std::string& szFile = std::string());
    // Makes the missing folders; written through the safe saver.
    void SaveToFile(const std::string& szFile = std::string()) const;
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;

    // <user data folder>/TeskLu/<Folder>/<FileName>.
    static std::string GetDefaultFile();
    // The folder of GetDefaultFile, with a trailing '/'.
    static std::string GetMasterFolder();
    // <folder of the program>/<Folder>/<FileName> (older installations).
    static std::string GetDefaultFileOld();

    TItem& Item(int nIdx);
    const TItem& Item(int nIdx) const;

private:
    TItem NewItem() const;
    std::vector<TItem> FList;
};

extern const TLuMasterKind kLuFrameKind;
extern const TLuMasterKind kLuRasterKind;

class TLuFrameList : public TLuMasterList<TLuFrame, kLuFrameKind> {
public:
    double GetSclDxf(int nIdx) const { return Item(nIdx).SclDxf; }
    void SetSclDxf(int nIdx, double v) { Item(nIdx).SclDxf = v; }
    double GetSclMM(int nIdx) const { return Item(nIdx).SclMM; }
    void SetSclMM(int nIdx, double v) { Item(nIdx).SclMM = v; }
    double GetLineWidth(int nIdx) const { return Item(nIdx).LineWidth; }
    void SetLineWidth(int nIdx, double v) { Item(nIdx).LineWidth = v; }
    // Trunc(SclDxf / SclMM * 1000), 0 when that is no Int32 number.
    int32_t GetScale(int nIdx) const;
    static std::string GetFrameFolder() { return GetMasterFolder(); }
};

class TLuRasterList : public TLuMasterList<TLuRaster, kLuRasterKind> {
public:
    static std::string GetRasterFolder() { return GetMasterFolder(); }
};

// The user's TeskLu folder: <user data folder>/TeskLu/.
std::string LuUserFolder();

} // namespace kel
