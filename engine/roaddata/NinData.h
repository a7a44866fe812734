#pragma once
// Named stations (.ANP): named groups ("blocks") of stations, each with a
// short comment. The file holds the first block on its own (the older
// single-block form) and then every block again.
#include "core/base/Stream.h"
#include "core/records/TeskNN.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

inline constexpr const char* kNinNoName = "[名称未設定]";
inline constexpr const char* kNinNoData = "[データなし]";
inline constexpr const char* kNinNotUsed = "[使用しない]";

// Record operations of one block over its nn entries (never reallocating:
// the deleting ones lower nn and leave the block's room as it is).
void TeskNN_ShiftSta(TTeskNN& B, double OldSta, double NewSta);
void TeskNN_ReverseSta(TTeskNN& B, double ssta, double esta);
std::string TeskNN_GetStaName(const TTeskNN& B, double sta);
void TeskNN_FixNearSta(TTeskNN& B, const std::vector<double>& List, double Tol);
void TeskNN_PurgeJLXMLDBL(TTeskNN& B);
void TeskNN_DeleteItem(TTeskNN& B, int index);

class TNinData {
public:
    TNinData() = default;
    ~TNinData() = default;
    TNinData(const TNinData& o) { Assign(o.FData); }
    TNinData& operator=(const TNinData& o) {
        if (this != &o)
            Assign(o.FData);
        return *this;
    }

    void clear();
    bool LoadFromFile(const std::string& FileName);
    bool SaveToFile(const std::string& FileName);
    // Reads into a fresh set and takes it over only when the whole stream
    // read; a short or damaged stream raises EReadError, the data unchanged.
    bool LoadFromStream(TStream& Stream);
    bool SaveToStream(TStream& Stream) const;
    bool Modified(const std::string& FileName) const;

    int BlockCount() const { return FData.bnn; }
    int Count() const { return FData.bnn; }
    void SetBlockCount(int Value);
    void SetCount(int Value) { SetBlockCount(Value); }
    TTeskNN* Block() { return FData.Block; }
    const TTeskNN2& Data() const { return FData; }

    bool BlockDelete(int n1);
    bool BlockExchange(int n1, int n2);
    bool BlockInsert(int n1);
    bool BlockCopy(int n1, int n2);
    int GetDataCounts(int n1) const;
    void SetDataCounts(int n1, int Count);
    std::string GetBlockName(int n1) const;
    void SetBlockName(int n1, const std::string& Name);
    std::string GetDataName(int n1, int n2) const;
    void SetDataName(int n1, int n2, const std::string& Name);
    double GetDataSta(int n1, int n2) const;
    void SetDataSta(int n1, int n2, double Sta);
    std::string GetStaName(int n1, double sta) const;
    void AddData(int n1, const std::string& Name, double Sta);
    void AddBlock(const std::string& Name, const TTeskNN* Data = nullptr);
    bool DataSort(int n1);
    void DataExchange(int n1, int n2, int n3);
    bool BlockSort(bool flg);
    int GetBlockList(std::vector<std::string>& List) const;
    int GetBlockListEx(std::vector<std::string>& List) const;
    TTeskNN* GetData(int n1);
    TTeskNN* AllData();
    void Assign(const TTeskNN2& data);
    void ShiftSta(double OldSta, double NewSta);
    void ReverseSta(double ssta, double esta);
    void PurgeJLXMLDBL(int n1);
    void DeleteItem(int n1, int index);

private:
    struct TBlock {
        char Nincom[32]{};
        std::vector<TTeskNN_DATA> entries;
    };
    bool Valid(int n1) const { return n1 >= 0 && n1 < int(FBlocks.size()); }
    bool IsEmptyData() const;
    void Sync();
    void SyncBlock(int n1);
    void ReadInto(TStream& S);

    std::vector<TBlock> FBlocks;
    std::vector<TTeskNN> FHeads;
    TTeskNN2 FData{};
    TTeskNN FAll{};
    std::vector<TTeskNN_DATA> FAllEntries;
    bool FHasAll = false;
};

} // namespace kel
