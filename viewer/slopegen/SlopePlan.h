#pragma once
// The 3D slope plan of a project, kept in a ".N3DPLN" file beside the
// project file: the route files taking part, the reference files (entries
// of data type 2 name structure slope files), the slope lines with their
// settings and results, the blends between lines and the free earthwork
// areas with their merged ground.
//
// Stream: Int32 head (110 when written; any value read), then blocks of
// the route files, the reference files, the slope lines and the blends,
// and (only when the stream continues) a block of the earthwork areas.
// The structure slope files themselves are not stored: they are loaded by
// name on first use of StructFile and left out when they cannot be read.
//
// Readers read into a fresh plan swapped in on success; a file that cannot
// be read leaves the plan cleared and is never changed. Saves write a
// temporary file renamed over the target.
#include "viewer/slopegen/EarthArea.h"
#include "viewer/slopegen/NorimenInfo.h"
#include "viewer/slopegen/SlopeBlend.h"
#include "viewer/slopegen/SlopeLine.h"
#include "viewer/slopegen/SlopeStruct.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TTeskAraCacheList;
class TPolylineList;

// Reference-file data type of a structure slope file.
constexpr std::int32_t kStructRefDataType = 2;

// Bits of the slope data asked of a plan: slope lines, structure slopes,
// merged-ground areas; 0 asks for all three.
enum : std::uint8_t { kPlanLines = 1, kPlanStructs = 2, kPlanMergeGrd = 4 };

class TOrv3DNorimenFile {
public:
    static constexpr std::int32_t kFileHead = 110;

    TOrv3DNorimenFile();
    ~TOrv3DNorimenFile();
    TOrv3DNorimenFile(const TOrv3DNorimenFile&) = delete;
    TOrv3DNorimenFile& operator=(const TOrv3DNorimenFile&) = delete;

    std::int32_t FFileHead = 0;

    const std::string& FileName() const noexcept { return FFileName; }
    void SetFileName(const std::string& v) { FFileName = v; }
    TOrvODNnorimenRefList& AraFileList() noexcept { return *FAraFileList; }
    TOrvODNnorimenRefList& RefFileList() noexcept { return *FRefFileList; }
    TOrv3DNorimenLineList& LineList() noexcept { return *FLineList; }
    TOrv3DBlendList& BlendList() noexcept { return *FBlendList; }
    TOrv3DMergeGrdMesh& MergeGrd() noexcept { return *FMergeGrd; }
    // The structure slope lists of the reference files of type 2, loaded in
    // reference order on first use after creation or ClearStruct; a file
    // that cannot be opened or read is left out. Never raises for a file.
    TAoStructFiles& StructFile();
    bool IsInitStructFile() const noexcept { return FIsInitStructFile; }

    void Clear();
    void ClearInfo();
    void ClearArea();
    void ClearStruct();

    // AFileName with its extension replaced by ".N3DPLN".
    static std::string GetFileName(const std::string& AFileName);

    void SaveToStream(TStream& AStream);
    // The whole stream read into a fresh plan swapped in at the end; the
    // plan is left as it was when the stream is short or damaged (the
    // reader's error goes on).
    void LoadFromStream(TStream& AStream);
    // Writes the ".N3DPLN" of AFileName with head 110 through a temporary
    // file; errors go on to the caller and leave the old file.
    bool SaveToFile(const std::string& AFileName);
    // Reads the ".N3DPLN" of AFileName (kept in FileName even when it is
    // missing); false and a cleared plan when it is missing or unreadable.
    bool LoadFromFile(const std::string& AFileName);
    // Why the last LoadFromFile gave false; empty after one that worked.
    const std::string& LastError() const noexcept { return FLastError; }

    // The slope data (borrowed) of the parts ATypes selects, lines and
    // structures only when a visible route cache of AraList has their route
    // (all without AraList); the merged-ground areas unfiltered. AList is
    // emptied first; true when it holds something.
    bool MakeNorimenList(std::vector<TOrvODNnorimenData*>& AList, TTeskAraCacheList* AraList = nullptr,
                         std::uint8_t ATypes = 0);
    // The structures' clip polygons (copies); AList emptied first.
    bool MakeClipInnerList(TPolylineList& AList);
    // Copies of the earthwork outlines of every slope datum of every line,
    // fill then cut, appended.
    void GetOuter(TPolylineList& APolygon);
    // Clips every slope datum of every line in plan by ANonePolygon and the
    // outlines of the box culverts bound to its line, the data in parallel
    // on the module's pool. The polygons are only read.
    void Norimen3DClip2DPoly(const TPolylineList& ANonePolygon);
    // Takes the user names and the blends of this plan over into rebuilt
    // lines: names by chain hash (among equal hashes the line whose stations
    // overlap most), blends copied and moved to their rebuilt lines.
    void TakeOverData(TOrv3DNorimenLineList& ADstLine, TOrv3DBlendList& ADstBlend);
    // The plan's lines take over the stations of the lines of ALineList
    // with their chain hash.
    void UpdateLineAreaInfo(const TOrv3DNorimenLineList& ALineList);
    // Removes the lines whose chain includes route aid, the blends following
    // their lines; true when a line was removed.
    bool DeleteRef(std::int32_t aid);

    void Swap(TOrv3DNorimenFile& AOther) noexcept;

private:
    std::string FFileName;
    std::unique_ptr<TOrvODNnorimenRefList> FAraFileList;
    std::unique_ptr<TOrvODNnorimenRefList> FRefFileList;
    std::unique_ptr<TOrv3DNorimenLineList> FLineList;
    std::unique_ptr<TOrv3DBlendList> FBlendList;
    bool FIsInitStructFile = false;
    std::unique_ptr<TAoStructFiles> FStructFile;
    std::unique_ptr<TOrv3DMergeGrdMesh> FMergeGrd;
    std::string FLastError;
};

// The structure slope items of AData lying on ALine, as running-length
// ranges on the line: a box culvert when the box is bound to the line's
// index (the whole reference line), any other structure through the road
// parts of the line's chain by route, side and stations.
bool IsIncludeStruct(const TOrv3DNorimenLineData& ALine, TAoStructData& AData,
                     std::vector<TPtStructNorimenRec>& AList);

} // namespace kel
