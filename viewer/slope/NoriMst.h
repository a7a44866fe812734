#pragma once
// The slope master: named slope blocks in a cut list and a fill list, each
// block a stack of tiers (gradient, height, berm, berm shape) with a margin.
// The global master is NORIMEN.MST in the master folder; every slope
// definition carries its own copy in its .ANR file.
#include "platform/sys/AnsiString.h"
#include "platform/sys/KelError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TStream;

// One tier of a block (32 bytes).
struct TNoriMstData {
    double noriG = 0; // gradient 1 : noriG
    double noriH = 0; // tier height
    double kodanW = 0, kodanH = 0;
};
static_assert(sizeof(TNoriMstData) == 32);

#pragma pack(push, 1)
// The berm shape of a tier (84 bytes; packed: its fields are used by
// member access only, never through pointers or references).
struct TKeiD {
    double KW[5] = {0, 0, 0, 0, 0};
    double KH[5] = {0, 0, 0, 0, 0};
    std::int32_t keino = 0;
};
static_assert(sizeof(TKeiD) == 84);
#pragma pack(pop)

// The berm sums of a shape: the widths added, the first three heights
// subtracted and the last two added.
void SumKodan(const double (&KW)[5], const double (&KH)[5], double& W, double& H);
void SumKodan(const TKeiD* Shape, double& W, double& H);

// A master block.
struct TNoriMstDataHead {
    std::int32_t noriflg = 0;
    char noriName[40] = {};
    std::int32_t noriban = 0;
    std::int32_t dansuu = 0;
    std::vector<TNoriMstData> data;
    std::int32_t zkeino = 0;
    std::vector<TKeiD> keijo;
    double yoyuu = 0;
    // 1: from the route's own file, 0: added from the global master; not stored.
    std::int32_t inter = 0;

    // The block form of the current version (164-byte head, 116 bytes a tier).
    void SaveToStream(TStream& S) const;
    // Version -1 reads the current form; versions up to 20 the old form.
    // A negative tier count or one beyond the bytes left raises EReadError.
    void LoadFromStream(TStream& S, std::int32_t Version = -1);
    // Both current forms byte-identical.
    bool CompareData(const TNoriMstDataHead& Other) const;
    // Resizes tiers and shapes (new ones zero) and sets dansuu.
    void SetTierCount(std::int32_t n);
};

// Raised by the master reader for a master of a newer form.
class ENoriMstVersion : public EReadError {
public:
    using EReadError::EReadError;
};

inline constexpr std::int32_t kNoriMstVersion = 23;
inline constexpr const char* kNoriMstReadFailed = "ファイルの読み込みに失敗しました";

class TNoriMst {
public:
    // The built-in master, then NORIMEN.MST when it exists.
    TNoriMst();
    // Without reading any file: the built-in master.
    struct TBuiltIn {};
    explicit TNoriMst(TBuiltIn);
    TNoriMst(const TNoriMst& Other);
    TNoriMst& operator=(const TNoriMst& Other);

    void InitData();
    void Clear();
    static std::string GetDefaultFilename();

    // InitData, then the file when it exists (empty name: the default).
    // True when read; a missing file keeps the built-in master and gives
    // false; a file that fails to read gives the built-in master and false.
    bool LoadFromFile(const std::string& FileName = "");
    // Reads a master form; a newer version raises ENoriMstVersion, a short
    // or damaged one EReadError; the master is replaced only on success.
    void LoadFromStream(TStream& S);
    // Version 23.
    void SaveToStream(TStream& S);
    // True when the file's content differs from this master (or cannot be
    // compared).
    bool NeedSaveToFile(const std::string& FileName = "");
    // Writes through the safe saver when needed; false on any failure.
    bool SaveToFile(const std::string& FileName = "");
    void Assign(const TNoriMst& Source);

    std::int32_t Version() const noexcept { return FVersion; }
    std::int32_t norisuu() const noexcept { return Fnorisuu; }

    // Block access; invalid indexes give nil, 0 or an empty name.
    TNoriMstDataHead* GetBlock(int List, int Index);
    const TNoriMstDataHead* GetBlock(int List, int Index) const;
    std::int32_t GetDATANN(int List, int Index) const;
    void SetDataNN(int List, int Index, std::int32_t Count);
    std::string GetNoriName(int List, int Index) const;
    void SetNoriName(int List, int Index, const std::string& Name);
    std::int32_t GetBlockNN(int List) const;
    void SetBlockNN(int List, std::int32_t Count);
    std::vector<TNoriMstDataHead>& GetHead(int List) { return FHead[L(List)]; }
    const std::vector<TNoriMstDataHead>& GetHead(int List) const { return FHead[L(List)]; }
    // One line "name[1:g]" per block.
    std::int32_t GetBlockList(int List, std::vector<std::string>& Lines) const;
    std::int32_t AddBlock(int List, const TNoriMstDataHead& Block);
    void CopyBlock(int List, int Src, int Dst);
    bool DeleteBlock(int List, int Index);
    void ExChange(int List, int Index1, int Index2);
    bool SortName(int List);
    std::int32_t FindBlock(int List, const TNoriMstDataHead& Block) const;

private:
    static int L(int List) noexcept { return List == 0 ? 0 : 1; }
    bool Valid(int List, int Index) const;

    std::int32_t FVersion = kNoriMstVersion;
    std::int32_t Fnorisuu = 0;
    std::vector<TNoriMstDataHead> FHead[2];
};

} // namespace kel
