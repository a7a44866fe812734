#pragma once
// The width master: named standard width compositions of a cross-section
// (components left and right of the centre line, each with a kind, a name,
// a width, a second value mh and a flag byte), the master file TeskOFK.MST,
// the flag ranges of a block and the built-in templates.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records/TeskOfkMst.h"

namespace kel {

class TStream;

// Bytes of a component's name cell: 18 name bytes, a zero, the flag byte.
constexpr int kOfkNameCell = 20;
constexpr int kOfkNameBytes = 18;
constexpr int kOfkBlockNameBytes = 38;

// The header text of a new master file.
extern const char* const kOfkMstHeader; // "[横断幅員マスターファイル]"

// --- companions of the records ---

// Mends n consecutive 20-byte name cells: a full-width ")" at bytes 17-18
// becomes ")", a double-byte character cut at byte 17 is dropped, byte 18
// becomes 0. The flag bytes are kept.
void TrimSjisNames20(int n, char* cells);
// Frees a heap block with its side arrays; false for nullptr.
bool FreeOfkMstBlock(TTeskOFK_MST_BLOCK*& P);
// Deep copy of Src into Dest (name cell with its flag byte, cl, both sides).
// Dest's own arrays are freed first; Dest and Src may be the same block.
bool CopyOfkMstBlock(TTeskOFK_MST_BLOCK& Dest, const TTeskOFK_MST_BLOCK& Src);
// Frees the four arrays of a side (nl is kept) / of both sides.
void FreeData(TTeskOFK_MST_DATA& side) noexcept;
void FreeData(TTeskOFK_MST_BLOCK& block) noexcept;
// Block name: bytes 0..38 zeroed, at most 38 bytes of the ANSI text copied.
void SetName(TTeskOFK_MST_BLOCK& block, std::string_view name);
std::string BlockName(const TTeskOFK_MST_BLOCK& block);
std::string ComponentName(const TTeskOFK_MST_DATA& side, int n2);
// Mirrors a block for a reversed station direction.
void ReverseSta(TTeskOFK_MST_BLOCK& block, double ssta, double esta);
// The highest component index of side lr whose kind is one of fkFlgs (0 when
// none), in mode 1 or 2 turned into a width-line number from the left edge.
int SY_SERCH_HeiNO(const TTeskOFK_MST_BLOCK& block, int lr, int nMode, const std::vector<int>& fkFlgs);

// One block in the file layout (name cell, cl, per side the count and its
// four arrays). Reading checks every count against the bytes left; trimNames
// mends the name cells as the master file reader does.
void ReadMstBlock(TStream& S, TTeskOFK_MST_BLOCK& block, bool trimNames);
void WriteMstBlock(TStream& S, const TTeskOFK_MST_BLOCK& block);

// Kind names ("車線", ...); unknown codes are "その他".
std::string GetFkTypeName(int code);
// Kind code of a name (trimmed); anything unknown gives 240.
int GetFkTypeCode(std::string_view name);
// The AWRTP_ constant name of a kind (AWRTP_OH for unknown codes).
std::string GetAwrtpName(int code);

// Boundaries of a block are numbered -nL..nR, ranges of one flag level run
// from a begin boundary to an end boundary.
using Integer2 = std::pair<int, int>;
using THataIndex = std::vector<Integer2>;

class TOfkMstData {
public:
    TOfkMstData();
    virtual ~TOfkMstData();
    TOfkMstData(const TOfkMstData&) = delete;
    TOfkMstData& operator=(const TOfkMstData&) = delete;
    TOfkMstData(TOfkMstData&& other) noexcept;
    TOfkMstData& operator=(TOfkMstData&& other) noexcept;

    static std::string GetDefaultFilename();

    // The header text (40 bytes, ANSI) of the file.
    const char* Comment() const { return Fcomment; }

    void SaveToStream(TStream& Stream);
    void LoadFromStream(TStream& Stream);
    bool SaveToFile(const std::string& FileName = "");
    bool LoadFromFile(const std::string& FileName = "");
    bool ModifiedFile(const std::string& FileName = "");
    void MakeInitText(const std::string& FileName);

    int BlockCount() const { return static_cast<int>(FBLOCK.size()); }
    void SetBlockCount(int Value);
    TTeskOFK_MST_BLOCK* Block() { return FBLOCK.data(); }

    bool ValidBlock(int n1) const { return n1 >= 0 && n1 < BlockCount(); }
    bool BlockDelete(int nn);
    bool BlockInsert(int nn);
    bool BlockExchange(int n1, int n2);
    bool BlockCopy(int SrcIndex, int DstIndex);
    int AddNewBlock(const TTeskOFK_MST_BLOCK& Blk);
    // Valid index required (checked: ERangeError otherwise).
    TTeskOFK_MST_BLOCK& GetData(int n1);
    int GetBlockNameList(std::vector<std::string>& List) const;
    // Appends a block of that name; -1 when a block has it (any case).
    int AddBlock(const std::string& Name);
    // Sets one component (lr < 0: both sides) and clears its flags.
    void SETFK_DATA(int n1, int lr, int n2, int kind, const std::string& name, double dd, double mh);

    std::string GetNames(int nn) const;
    void SetNames(int nn, const std::string& Name);
    double GetFK_CL(int nn) const;
    void SetFK_CL(int nn, double cl);
    // Component count of a side; 0 for an invalid block or side.
    int GetFK_Counts(int nn, int lr) const;
    void SetFK_Counts(int nn, int lr, int Count);
    std::string GetFK_Names(int n1, int n2, int lr) const;
    void SetFK_Names(int n1, int n2, int lr, const std::string& Name);
    int GetFK_TP(int n1, int n2, int lr) const;
    void SetFK_TP(int n1, int n2, int lr, int dat);
    double GetFK_DD(int n1, int n2, int lr) const;
    void SetFK_DD(int n1, int n2, int lr, double dat);
    double GetFK_MH(int n1, int n2, int lr) const;
    void SetFK_MH(int n1, int n2, int lr, double dat);
    double GetFK_DX(int n1, int n2, int lr) const;

    // --- flag ranges ---
    std::uint8_t GetFK_HATA(int n1, int n2, int lr) const;
    void SetFK_HATA(int n1, int n2, int lr, std::uint8_t Value);
    std::uint8_t GetFK_HATA2(int n1, int n2, int lr, int lv) const;
    void SetFK_HATA2(int n1, int n2, int lr, int lv, std::uint8_t Value);
    std::uint8_t GetFK_HataEx(int n1, int n2) const;
    void SetFK_HataEx(int n1, int n2, std::uint8_t Value);
    std::uint8_t GetFK_HataEx2(int n1, int n2, int lv) const;
    void SetFK_HataEx2(int n1, int n2, int lv, std::uint8_t Value);
    // Kind at a signed position (left component i at -(i+1), right at i+1).
    int GetFK_TPEx(int n1, int position) const;
    bool CheckHata(int n1) const;
    void CheckHataError(int n1);
    bool InitHata(int n1, bool InitFlg);
    void ResetHata1(int n1, int Lv);
    void ResetHata2(int n1, int Lv);
    void ResetHata3(int n1, int Lv);
    void RemoveDuplicates(int n1, int Lv1, int Lv2);
    bool SerchHataEx(int n1, int lv, int& ix, int& jx) const;
    THataIndex GetHataIndex(int n1, int lv) const;

protected:
    // Built-in templates.
    void InitStdTemplates();
    void AddMetroExpresswayTemplates();
    void AddRampAndForestTemplates();
    void AddRampTemplates();
    void AddForestRoadTemplates();
    void AddNexcoAndFarmTemplates();

private:
    TTeskOFK_MST_DATA* Side(int n1, int lr);
    const TTeskOFK_MST_DATA* Side(int n1, int lr) const;
    bool ValidComponent(int n1, int n2, int lr) const;
    void OuterLimits(int n1, int& s, int& e) const;

    char Fcomment[40];
    std::vector<TTeskOFK_MST_BLOCK> FBLOCK;
};

// A master holding the 17 ramp templates, for lookups by name.
class TOfkMstRsmp : public TOfkMstData {
public:
    TOfkMstRsmp();
};

} // namespace kel
