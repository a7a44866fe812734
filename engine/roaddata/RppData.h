#pragma once
// The paper master "TeskRPP.MST" (TRppData): paper sizes with their frames
// and margins, on which alignment and profile drawings are laid out.
#include "core/base/Stream.h"
#include "engine/drawing/PlotCtl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TTeskRPP_DATA {
    char Comment[80];
    int32_t Num;
    double Cutline[4]; // frame height, frame width, paper height, paper width (mm)
    double Margin[4];  // left, right, top, bottom (mm)
    int32_t RectNum[4];
    double RectSize[4][2];

    void Clear();
    int32_t FrameHeight() const { return int32_t(Cutline[0]); }
    int32_t FrameWidth() const { return int32_t(Cutline[1]); }
    int32_t PaperHeight() const { return int32_t(Cutline[2]); }
    int32_t PaperWidth() const { return int32_t(Cutline[3]); }
    // Left, top, right, bottom margins (truncated).
    void Blank(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const;
    std::string MakeDefComment() const;
    void SetDefComment();
    bool bDefComment() const;
    std::string GetComment() const;
    void SetComment(const std::string& Name);
    bool Same(const TTeskRPP_DATA& Other) const;
    // The drawing's paper record in whole millimetres, and the frame's centre.
    void RppToPaperRect(TDiskSetPaper& Paper, double& CX, double& CY) const;
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;
};
#pragma pack(pop)
static_assert(sizeof(TTeskRPP_DATA) == 228);

// Equality of the profile drawing master: Num, frames, margins and rectangles.
bool SameRppData(const TTeskRPP_DATA& A, const TTeskRPP_DATA& B);

class TRppData {
public:
    TRppData();

    void InitData();
    int32_t Count() const { return int32_t(FDATA.size()); }
    int32_t nn() const { return Count(); }
    void SetCount(int32_t n);
    TTeskRPP_DATA* Getdata2(int32_t Index);
    const TTeskRPP_DATA* Getdata2(int32_t Index) const;
    std::string GetComment(int32_t Index) const;
    void SetComment(int32_t Index, const std::string& Name);
    void GetNameList(std::vector<std::string>& List) const;
    int32_t IndexOf(const TTeskRPP_DATA* Rec) const;
    int32_t FindData(const TTeskRPP_DATA& Rec) const;
    bool Add_PatData(const TTeskRPP_DATA& Rec);
    void Add();
    void Insert(int32_t Index);
    void Copy(int32_t Index);
    void Delete(int32_t Index);
    void Exchange(int32_t A, int32_t B);
    bool Merge(const TRppData& Other);
    void CopyMstFile(const TRppData& Other);
    void Assign(const TRppData& Source);
    bool SameMstFile(const TRppData& Other) const;

    static std::string GetDefaultFileName();
    // 1 in every case: a missing or bad file gives the built-in list.
    int LoadFromFile(const std::string& FileName = {});
    int SaveToFile(const std::string& FileName = {}) const;
    bool NeedSaveToFile(const std::string& FileName = {}) const;
    // Raises EReadError on a short or corrupt stream, keeping the list.
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;
    // The stream preceded by its byte length (Int32), inside another file.
    void LoadFromFilefp(TStream& F);
    void SaveToFilefp(TStream& F) const;
    void RppToPaperRect(int32_t Index, TDiskSetPaper& Paper, double& CX, double& CY) const;
    void RppToPaperRect(int32_t Index, TDiskSetPaper& Paper) const;

    uint32_t FVer = 12;

private:
    std::vector<TTeskRPP_DATA> FDATA;
};

// The six built-in papers.
std::vector<TTeskRPP_DATA> BuiltInPapers();

} // namespace kel
