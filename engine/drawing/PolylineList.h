#pragma once
// TPolylineList: an ordered list of point lists (the outlines of one figure,
// a clipping or offset result, contour lines), owning its polylines or not
// as its creator decides; deep copies, area sorting, its stream record, CSV
// and debug forms, and a text script writer for debug dumps.
// An owning list makes its own polylines (Add, Insert, copies, stream reads)
// past its first eight in blocks of slots rather than one heap object each:
// a list of many small polylines (triangles) then costs one allocation per
// block, a short list no more than before. A polyline keeps its address
// until it is deleted; a deleted one's slot serves the next polyline made,
// and the blocks are freed by Clear and the destructor.
// Polylines handed over by Add_NoCopy stay heap objects, deleted as before;
// a list without ownership makes heap polylines its caller frees.
#include "engine/drawing/MakePolyline.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kel {

class TPolylineList {
public:
    explicit TPolylineList(bool ownsObjects = true) : FOwns(ownsObjects) {}
    TPolylineList(const TPolylineList&) = delete;
    TPolylineList& operator=(const TPolylineList&) = delete;
    virtual ~TPolylineList();

    bool OwnsObjects() const noexcept { return FOwns; }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // EListError outside 0 .. Count - 1.
    TMakePolyline& Items(int idx) const;
    TMakePolyline& operator[](int idx) const { return Items(idx); }
    TMakePolyline& Last() const { return Items(Count() - 1); }
    const std::vector<TMakePolyline*>& List() const noexcept { return FList; }

    // Removes every polyline (freeing them when owning).
    void Clear();
    // Appends a new empty polyline and returns its index.
    int Add();
    // Appends poly itself (the list frees it when owning).
    int Add_NoCopy(TMakePolyline* poly);
    // Inserts a copy of poly at idx.
    void Insert(int idx, const TMakePolyline& poly);
    void Delete(int idx);
    // Removes every polyline whose flag is set (freeing them when owning),
    // the others keeping their order; entries past the flags stay.
    void DeleteFlagged(const std::vector<char>& flags);
    // Copies of every polyline of lines (nothing when null).
    void AddLines(const TPolylineList* lines);
    // Copies of every element; with freeMem each element is freed and its
    // slot set to null.
    void AddLines(TMakePolyLineDynArray& lines, bool freeMem);
    // The list's own polylines (bShare) or new copies the caller owns.
    TMakePolyLineDynArray MakeDynArray(bool bShare) const;
    // Deep copy of source.
    void Assign(const TPolylineList& source);

    void AdjustCapacity();
    void ExchangeXY();
    void OffesetPoints(double mx, double my, double mz);
    // Negative, zero or positive as a sorts before, with or after b.
    using TCompare = std::function<int(const TMakePolyline& a, const TMakePolyline& b)>;
    void SortList(const TCompare& compare);
    // By absolute area, ascending (or descending when bRev).
    void SortMenseki(bool bRev);

    // Int32 polyline count, then each point-list record.
    void SaveToStream(TStream& S) const;
    // Reads into a fresh list (EReadError on short or corrupt input, the
    // list left as it was). A list without ownership hands the polylines
    // read to its caller, as Add does.
    void LoadFromStream(TStream& S);
    void SaveToCSV(const std::string& fileName, bool bTypeCP) const;
    std::string DebugList() const;

private:
    // A new empty polyline: in a slot of an owning list, else on the heap.
    TMakePolyline* Make();
    // Destroys p, an entry of this owning list, returning its slot.
    void Free(TMakePolyline* p) noexcept;
    // p lies in one of the list's blocks.
    bool InBlocks(const TMakePolyline* p) const noexcept;
    void NewBlock();
    void ReleaseBlocks() noexcept;
    void SwapStorage(TPolylineList& other) noexcept;

    struct TBlock {
        unsigned char* Begin;
        unsigned char* End;
    };
    std::vector<TMakePolyline*> FList;
    std::vector<TBlock> FBlocks;        // by address
    void* FFreeSlots = nullptr;         // chain of returned slots
    unsigned char* FNextSlot = nullptr; // the newest block's unused part
    unsigned char* FBlockEnd = nullptr;
    std::size_t FForeign = 0; // Add_NoCopy entries of an owning list
    bool FOwns;
};

// Writes the polylines as a text file of drawing commands (debug dumps).
void SavePolylineListText(const std::string& fileName, const std::string& colorName,
                          const TPolylineList& list, bool closed, bool swapXY, bool labels);
// A coordinate with 15 significant digits, trailing zeros removed down to
// one decimal ("12.5", "7.0").
std::string FormatScriptNumber(double v);

} // namespace kel
