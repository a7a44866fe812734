#pragma once
// The ramp design master "TeskRMP.MST" (TRmpMstData): named sets of design
// conditions, each for nine design speeds (vertical-curve radii and length,
// maximum grades, superelevation steps with their curve radii).
#include "core/base/Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TTeskRMP_MST_BLOCK {
    char comment[40];
    // Nine speed rows, fastest first: speed, crest radius, sag radius, curve
    // length, maximum grade, composite grade, ten superelevation steps, the
    // ten radii that go with them.
    double data[9][26];
};
#pragma pack(pop)
static_assert(sizeof(TTeskRMP_MST_BLOCK) == 1912);

class TRmpMstData {
public:
    // The two built-in sets; no file is read.
    TRmpMstData();
    virtual ~TRmpMstData() = default;

    static std::string GetRmpMstFile();
    // True when the file was read; a missing or bad file gives the built-in
    // sets and false.
    bool LoadFromFile(const std::string& FileName = {});
    // Raises EReadError on a short or corrupt stream and then keeps its sets.
    void LoadFromStream(TStream& Stream);
    // Adds the check set when no set equals it, as reading a master does.
    void AddMissingCheckSet();
    // Writes the fixed text into the comment field first.
    void SaveToStream(TStream& Stream);
    bool SaveToFile(const std::string& FileName = {});
    bool Modified(const std::string& FileName = {});

    int32_t Count() const { return int32_t(FData.size()); }
    void SetCount(int32_t n);
    void Add() { SetCount(Count() + 1); }
    void Delete(int32_t Index);
    void Insert(int32_t Index);
    void Copy(int32_t Src, int32_t Dst);
    bool IsValidIndex(int32_t Index) const { return Index >= 0 && Index < Count(); }
    TTeskRMP_MST_BLOCK* GetBlock(int32_t Index) { return &FData[size_t(Index)]; }
    const TTeskRMP_MST_BLOCK* GetBlock(int32_t Index) const { return &FData[size_t(Index)]; }
    void SetBlock(int32_t Index, const TTeskRMP_MST_BLOCK& Block) { FData[size_t(Index)] = Block; }
    std::string GetNames(int32_t Index) const;
    void SetNames(int32_t Index, const std::string& Name);
    void GetList(std::vector<std::string>& Strings) const;
    void GetSokuList(std::vector<std::string>& Strings, int32_t Index) const;
    // The first row whose speed is not above Speed, 8 when none.
    int32_t SerchSoku(int32_t Index, double Speed) const;
    int32_t GetSelectData(int32_t Index);
    int32_t GetEqualIndex(const TRmpMstData& Mst, int32_t Index) const;
    void AssignTo(TRmpMstData& Dest) const;
    void SetDefaultData();

    void SetRampDefault(int32_t Index);
    void SetCheckDefault(int32_t Index);
    static TTeskRMP_MST_BLOCK MakeRampDefaultBlock();
    static TTeskRMP_MST_BLOCK MakeCheckDefaultBlock();
    int32_t IndexOfData(const TTeskRMP_MST_BLOCK& Block) const;

    const char* Comment() const { return FComment; }

private:
    char FComment[40]{};
    std::vector<TTeskRMP_MST_BLOCK> FData;
};

} // namespace kel
