#pragma once
// The base of the railway drawing settings: TPlotInfoBase, one named
// settings record with its stream form (Name as an ANSI string, then the
// descendant's fields), and TPlotInfoListBase, an owning list of records
// with a current selection (stream: Int32 Select, Int32 Count, the items).
// Copies go through a memory stream (save, then load), so whatever a load
// does to older data happens on every copy too.
//
// The railway drawing project frames its sections as chunks: the 12-byte
// TMultiBlockHead (UInt32 kind, UInt16 major, UInt16 minor, Int32 size)
// followed by exactly size bytes.
#include "core/base/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TMultiBlockHead {
    uint32_t KIND = 0;
    uint16_t MAJOR = 0;
    uint16_t MINOR = 0;
    int32_t Size = 0;
    void Init(uint32_t AKind, uint16_t AMajor, uint16_t AMinor) {
        KIND = AKind;
        MAJOR = AMajor;
        MINOR = AMinor;
        Size = 0;
    }
};
#pragma pack(pop)
static_assert(sizeof(TMultiBlockHead) == 12);

// Header with the content's size, then the whole content.
void WriteMultiBlock(TStream& AStream, uint32_t AKind, uint16_t AMajor, uint16_t AMinor,
                     TMemoryStream& AContent);
void WriteMultiBlock(TStream& AStream, const TMultiBlockHead& AHead, TMemoryStream& AContent);
// False when fewer than 12 bytes are left (the end of the sequence, the
// stray bytes consumed). A size that is negative or runs past the stream's
// end raises EReadError before anything is allocated. The content is left
// at position 0.
bool ReadMultiBlock(TStream& AStream, TMultiBlockHead& AHead, TMemoryStream& AContent);

class TPlotInfoBase {
public:
    TPlotInfoBase() = default;
    virtual ~TPlotInfoBase() = default;
    TPlotInfoBase(const TPlotInfoBase&) = delete;
    TPlotInfoBase& operator=(const TPlotInfoBase&) = delete;

    std::string Name;
    virtual void Init() {}
    virtual void Clear() {}
    virtual void SaveToStream(TStream& AStream) const;
    // Clear, then the name.
    virtual void LoadFromStream(TStream& AStream);
    // Through a memory stream into this record.
    void Assign(const TPlotInfoBase& Source);
};

class TPlotInfoListBase {
public:
    TPlotInfoListBase() = default;
    virtual ~TPlotInfoListBase() = default;
    TPlotInfoListBase(const TPlotInfoListBase&) = delete;
    TPlotInfoListBase& operator=(const TPlotInfoListBase&) = delete;

    int32_t Select = -1;
    std::string FileName;

    int Count() const { return static_cast<int>(FItems.size()); }
    // ERangeError for an index outside the list.
    TPlotInfoBase& GetItems(int Idx) const;

    // A new record named "新規<n>", n counting from 1 (the count + 1), with
    // its defaults; not yet in the list.
    std::unique_ptr<TPlotInfoBase> NewItem() const;
    virtual void NewMst() = 0;
    virtual void Clear() { FItems.clear(); }
    int Add();
    int AddAndCopy(int Idx);
    void Delete(int Idx);
    void Exchange(int Idx1, int Idx2);
    bool Equal(const TPlotInfoListBase& AMst) const;
    int IndexOf(const std::string& AName, bool IgnoreCase) const;
    std::vector<std::string> GetNames() const;
    virtual void SaveToStream(TStream& AStream) const;
    // Clear, Select, Count (checked against the bytes left), the items.
    virtual void LoadFromStream(TStream& AStream);
    void SaveToFile(const std::string& AFileName) const;
    void LoadFromFile(const std::string& AFileName);
    void Assign(const TPlotInfoListBase& Source);
    void Swap(TPlotInfoListBase& O) {
        FItems.swap(O.FItems);
        std::swap(Select, O.Select);
        FileName.swap(O.FileName);
    }

protected:
    virtual std::unique_ptr<TPlotInfoBase> CreateItem() const = 0;

private:
    std::vector<std::unique_ptr<TPlotInfoBase>> FItems;
};

} // namespace kel
