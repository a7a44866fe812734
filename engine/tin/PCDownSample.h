#pragma once
// Thinning of point clouds larger than memory: points are sorted into grid
// cells (plan columns or cubes); when the points held in memory reach a
// limit the fullest cell is appended to a work file of its own; each cell
// is finally reduced to one representative point (highest, average, or one
// kept point).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Stream.h"

namespace kel {

struct TRoundPos {
    int32_t ID = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;
    friend bool operator==(const TRoundPos& a, const TRoundPos& b) {
        return a.ID == b.ID && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
    }
    // Path/ID/X/Y/ (decimal, "/" separators) and that folder + Z.
    std::string Directory(const std::string& APath) const;
    std::string FileName(const std::string& APath) const;
};

struct TRoundPosHash {
    size_t operator()(const TRoundPos& k) const noexcept;
};

// Class codes of a cloud, each stored once; points refer to them by number.
class TClassCodes {
public:
    TClassCodes() { Intern(std::string()); }
    uint32_t Intern(const std::string& ACode);
    const std::string& Code(uint32_t AIdx) const { return FCodes.at(AIdx); }
    size_t Count() const { return FCodes.size(); }

private:
    std::vector<std::string> FCodes;
    std::unordered_map<std::string, uint32_t> FIndex;
};

// One point as the callers see it (the representative of a cell).
class TCoordData {
public:
    double PosX = 0, PosY = 0, PosZ = 0;
    uint8_t Red = 0, Green = 0, Blue = 0;
    bool ExistColorData = false;
    std::string ClassID;  // code-page bytes as stored

    // The cell index floor(Pos / Size + 0.5). A size that is not above 0 or
    // a cell index outside Int32 raises ERangeError.
    static int32_t RoundPos(double Pos, double Size);
    // The work-file record: X, Y, Z, R, G, B, colour flag, class code
    // (UInt32 byte count and bytes); the code is read only when the stream
    // has not ended after the colour flag.
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
};

// A point held in memory: 32 bytes, the class code by number.
struct TCoordRec {
    double X, Y, Z;
    uint8_t R, G, B, HasColor;
    uint32_t ClassIdx;
};
static_assert(sizeof(TCoordRec) <= 40, "points in memory stay compact");

// One cell: its points in memory and its representative point.
class TCoordDataList {
public:
    explicit TCoordDataList(std::shared_ptr<TClassCodes> ACodes = nullptr);

    TCoordData& CoordData() { return FCoordData; }
    const TCoordData& CoordData() const { return FCoordData; }
    std::vector<TCoordRec>& List() { return FList; }
    const std::vector<TCoordRec>& List() const { return FList; }
    int Count() const { return static_cast<int>(FList.size()); }
    TClassCodes& Codes() { return *FCodes; }
    void Add(const TCoordData& APoint);
    TCoordData Item(int AIdx) const;
    void FreePoints() { std::vector<TCoordRec>().swap(FList); }

    // A work file: Int32 count at offset 0, then the records. Loading
    // replaces the points only when the whole file was read; a count that
    // the bytes left cannot hold or a short record raises EReadError.
    void LoadFromStream(TStream& S);
    // Adds the own count to the count at offset 0 in place (writes it for an
    // empty stream) and appends the records at the end.
    void AppendToStream(TStream& S) const;
    void LoadFromFile(const TRoundPos& AKey, const std::string& APath);
    void AppendToFile(const TRoundPos& AKey, const std::string& APath) const;

    // Mode 0 the highest point, 1 the average, 2 one kept point; any other
    // mode, or a cell without points, leaves the representative unchanged.
    void Totalize(int AMode);

private:
    friend class TPCDownSample;
    TCoordData FCoordData;
    std::vector<TCoordRec> FList;
    std::shared_ptr<TClassCodes> FCodes;
    // The owning down-sampler's bookkeeping: key and place in its buckets.
    TRoundPos FKey;
    size_t FSlot = 0;
};

class TPCDownSample {
public:
    // Points held in memory in file mode before the fullest cell spills.
    static constexpr int64_t DefaultMemoryLimit = 67108864;

    // The work folder: <application temporary folder>/<base name of
    // AFileName without extension><counter>.folder; only the file's base
    // name is used. A name with a NUL or control character raises
    // EInOutError "パスに無効な文字が含まれています".
    explicit TPCDownSample(const std::string& AFileName);
    // Removes the work folder with its files (only inside the temporary
    // folder it was made in).
    ~TPCDownSample();
    TPCDownSample(const TPCDownSample&) = delete;
    TPCDownSample& operator=(const TPCDownSample&) = delete;

    int Mode(int id) const { return FMode[id & 1]; }
    void SetMode(int id, int v) { FMode[id & 1] = v; }
    double Size(int id) const { return FSize[id & 1]; }
    void SetSize(int id, double v) { FSize[id & 1] = v; }
    const std::string& Path() const { return FPath; }
    const std::string& KelTempPath() const { return FKelTempPath; }
    int64_t Count() const { return FCount; }
    int64_t MemoryLimit() const { return FLimit; }
    void SetMemoryLimit(int64_t v) { FLimit = v < 1 ? 1 : v; }
    std::shared_ptr<TClassCodes> Codes() const { return FCodes; }

    // Cells in the order they were made.
    int CellCount() const { return static_cast<int>(FOrder.size()); }
    const TRoundPos& CellKey(int i) const { return FOrder.at(static_cast<size_t>(i)).first; }
    TCoordDataList& Cell(int i) const { return *FOrder.at(static_cast<size_t>(i)).second; }
    TCoordDataList* Find(const TRoundPos& AKey) const;

    TRoundPos Key(double X, double Y, double Z, int id) const;
    void Process(double PosX, double PosY, double PosZ, int64_t Red, int64_t Green, int64_t Blue,
                 const std::string& ClassID, bool IsAppendToFile, bool IsColorData,
                 std::vector<TCoordDataList*>* NewItemList, int id);
    // With IsAppendToFile and the limit reached: the fullest cell goes to
    // its work file and leaves memory.
    void SaveMaxList(bool IsAppendToFile);
    // Every cell holding points goes to its work file.
    void Flush();
    // Totals every cell holding points on the current pool and frees its
    // points; cells without points in memory are skipped.
    void Totalize(int AMode);

    int64_t FilesWritten() const { return FFilesWritten; }

private:
    void Spill(TCoordDataList& ACell, const TRoundPos& AKey);
    // Cells bucketed by their point count, for finding the fullest.
    void Bucket(TCoordDataList* ACell, int AOld, int ANew);
    // Cells by key: an open-addressing table of indices into FCells.
    std::vector<std::unique_ptr<TCoordDataList>> FCells;
    struct TSlot {
        TRoundPos Key;
        int32_t Cell = -1;
    };
    std::vector<TSlot> FTable;
    TCoordDataList* FindCell(const TRoundPos& AKey) const;
    void InsertCell(TCoordDataList* ACell);
    // The last cell and class code met: runs of points share them.
    TCoordDataList* FLastCell = nullptr;
    std::string FLastCode;
    uint32_t FLastCodeIdx = 0;
    std::vector<std::pair<TRoundPos, TCoordDataList*>> FOrder;
    std::vector<std::vector<TCoordDataList*>> FBuckets;
    int FMaxBucket = 0;
    int FMode[2] = {0, 0};
    double FSize[2] = {1.0, 1.0};
    std::string FPath, FKelTempPath, FTempRoot;
    int64_t FCount = 0;
    int64_t FLimit = DefaultMemoryLimit;
    int64_t FFilesWritten = 0;
    std::shared_ptr<TClassCodes> FCodes;
};

}  // namespace kel
