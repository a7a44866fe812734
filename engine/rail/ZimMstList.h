#pragma once
// The list part the railway masters share: owned entries, one of which is
// current (its index kept in the master record, following its entry through
// insertions, deletions and exchanges), and the file entry points around the
// master's own stream reader and writer.
//
// Derived provides static MstFileName(), LoadFromStream and SaveToStream;
// Data is default-constructible with Name, SetName and Assign; Rec is the
// raw master record, with CurIndex and Reserved.
#include "core/base/Stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

template <class Derived, class Data, class Rec> class TZimMstList {
public:
    // No entries, the master record zeroed.
    void Clear();
    void Delete(int nIndex);
    void Copy(int DstIdx, int SrcIdx) { GetItems(DstIdx).Assign(GetItems(SrcIdx)); }
    void Exchange(int nIndex1, int nIndex2);
    Data& Last() { return GetItems(Count() - 1); }
    int Count() const { return static_cast<int>(FList.size()); }
    Data& GetItems(int nIndex);
    std::string GetName(int nIndex) { return GetItems(nIndex).Name(); }
    void SetName(int nIndex, const std::string& v) { GetItems(nIndex).SetName(v); }
    std::vector<std::string> Names() const;
    int32_t CurIndex() const { return FDATA.CurIndex; }
    void SetCurIndex(int32_t v) { FDATA.CurIndex = v; }
    // The current entry; EListError when there is none.
    Data& CurData() { return GetItems(FDATA.CurIndex); }
    uint32_t VER() const { return FVER; }
    void Assign(const Derived& Src);

    static bool IsMstFile();
    bool LoadFromFile();
    // False when the file does not exist.
    bool LoadFromFile(const std::string& FileName);
    bool SaveToFile();
    bool SaveToFile(const std::string& FileName);

protected:
    explicit TZimMstList(uint32_t Ver) : FVER(Ver) {}

    // Checks nIndex (0 to Count), then puts the entry Make() builds there.
    void InsertItem(int nIndex, const std::function<std::unique_ptr<Data>()>& Make);
    // Count fresh entries, each filled by Read(entry).
    template <class ReadEntry>
    static std::vector<std::unique_ptr<Data>> ReadEntries(int32_t Count, ReadEntry&& Read) {
        std::vector<std::unique_ptr<Data>> r;
        r.reserve(Count);
        for (int32_t i = 0; i < Count; ++i) {
            auto e = std::make_unique<Data>();
            Read(*e);
            r.push_back(std::move(e));
        }
        return r;
    }
    // Takes over a completely read master: the current index clamped to the
    // entries (-1 when there is none).
    void TakeOver(Rec R, std::vector<std::unique_ptr<Data>> Fresh);
    // The master record (its reserved bytes zeroed) and the Int32 entry count.
    void WriteHead(TStream& S) const;

    uint32_t FVER;
    Rec FDATA{};
    std::vector<std::unique_ptr<Data>> FList;
};

} // namespace kel
