#pragma once
// Design-check condition sets: a name, ten check switches, the selections
// of the standard values and one table of limit values per design speed.
// The stream image is shared by the master file (TeskKIKA.MST) and the
// route's design-check data (.ARY).
#include "core/base/Stream.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// One value of a condition. In the image it takes 13 bytes (KIJYUN, DATA,
// CHECK); in memory it is aligned, so that grid entries may point at DATA.
struct DATACHECK {
    double KIJYUN = 0;
    std::int32_t DATA = 0; // -999: no value at this design speed
    bool CHECK = false;
};
inline constexpr std::int32_t kKikaNoValue = -999;

struct TKikaMstTBL {
    DATACHECK SPEED, L, CL_I, CL_K, CL_T, SKyoku, CYO_D, MINR_R, MINR_H;
    std::int32_t MINR_NN = 0;
    std::vector<DATACHECK> MINR_MAX;
    DATACHECK MINR_T;
    std::int32_t PARA1_NN = 0;
    std::vector<DATACHECK> PARA1;
    std::int32_t PARA2_NN = 0;
    std::vector<DATACHECK> PARA2;
    DATACHECK GENR_K, GENR_T;
    std::int32_t ENKA_NN[2] = {0, 0};
    std::vector<DATACHECK> ENKA1, ENKA2;
    std::int32_t ENTO_NN[2] = {0, 0};
    std::vector<DATACHECK> ENTO1, ENTO2;
    std::int32_t HOJA_NN[2] = {0, 0};
    std::vector<DATACHECK> HOSO, JARI;
    double Aplha[4] = {0, 0, 0, 0}; // derived; never stored
};

#pragma pack(push, 1)
struct TKikaKenchk {
    std::int32_t KEN_DAN, KEN_DOU, KEN_CHO, KEN_KYO, KEN_PARA, KEN_GEN, KEN_PCC, KEN_LLSC, KEN_CLOB, KEN_CLOR;
    std::uint8_t Reserve1[84];
    std::int32_t L_flg, LS_FLG, CL_flg, CYO_HSYO, CYO_HGOKU, CYO_DOKU, MINR_flg, PARA_flg, GENR_flg,
        PCC_Index;
    std::int32_t LLSC_Index1, LLSC_Index2, CLOB_Index1, CLOB_Index2, CLOR_Index;
    std::uint8_t Reserve2[76];
};
static_assert(sizeof(TKikaKenchk) == 260);
#pragma pack(pop)

struct TKikaMstData {
    char name[40] = {};
    std::int32_t Version = 0;
    std::uint8_t Reserve1[96] = {};
    std::int32_t TBL_nn = 0;
    TKikaKenchk Ken{};
    std::uint8_t Reserve2[100] = {};
    std::vector<TKikaMstTBL> MSTTBL;
};

// The grid accessors' arrays: markers point at the ANSI texts kKikaMarkOn
// ("■") or kKikaMarkOff ("□"), values at the DATA of a DATACHECK inside the
// set's tables; unused entries are null.
using Array_Pointer = std::vector<void*>;
extern const char kKikaMarkOn[];
extern const char kKikaMarkOff[];

inline constexpr int kKikaStdSpeeds[8] = {120, 100, 80, 60, 50, 40, 30, 20};

class TKikaMst_DATA {
public:
    TKikaMst_DATA();
    virtual ~TKikaMst_DATA() = default;
    TKikaMst_DATA(const TKikaMst_DATA&) = delete;
    TKikaMst_DATA& operator=(const TKikaMst_DATA&) = delete;

    void InitData();
    // A missing or unreadable file gives the defaults and false.
    bool LoadFromFile(const std::string& FileName);
    bool SaveToFile(const std::string& FileName);
    // Reads into a fresh record and takes it over only when the whole image
    // read; a short or damaged image raises EReadError and changes nothing.
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream);
    // Copies the image; the destination keeps its own Aplha values.
    void AssignTo(TKikaMst_DATA& Dest);
    void Assign(TKikaMst_DATA& Source) { Source.AssignTo(*this); }

    std::string MName() const;
    void SetMName(const std::string& Value);
    int TBLnn() const { return FData.TBL_nn; }
    void SetTBLnn(int Value);
    TKikaMstData CURDATA() const { return FData; }
    void SetCURDATA(const TKikaMstData& Value) { FData = Value; }
    TKikaMstData& PDATA() { return FData; }
    TKikaKenchk& PKEN() { return FData.Ken; }

    bool CheckRange(int ix) const { return ix >= 0 && ix < FData.TBL_nn && ix < int(FData.MSTTBL.size()); }
    TKikaMstTBL* GetPTBL(int ix) { return CheckRange(ix) ? &FData.MSTTBL[size_t(ix)] : nullptr; }
    // A copy of table ix; out of range leaves Result as it is.
    void GetCURTBL(int ix, TKikaMstTBL& Result) const;
    void SetCURTBL(int ix, const TKikaMstTBL& Value);
    int GetKenFlg(int ix) const;
    void SetKenFlg(int ix, int Value);

    int GetMINRNN(int ix) const;
    int GetPARA1NN(int ix) const;
    int GetPARA2NN(int ix) const;
    void SetMINRNN(int ix, int Value);
    void SetPARA1NN(int ix, int Value);
    void SetPARA2NN(int ix, int Value);
    int GetENKANN(int ix, int kou) const;
    int GetENTONN(int ix, int kou) const;
    int GetHOJANN(int ix, int kou) const;
    void SetENKANN(int ix, int kou, int Value);
    void SetENTONN(int ix, int kou, int Value);
    void SetHOJANN(int ix, int kou, int Value);
    DATACHECK GetENKA(int ix, int kou, int jx) const;
    DATACHECK GetENTO(int ix, int kou, int jx) const;
    DATACHECK GetHOJA(int ix, int kou, int jx) const;
    void SetENKA(int ix, int kou, int jx, const DATACHECK& Value);
    void SetENTO(int ix, int kou, int jx, const DATACHECK& Value);
    void SetHOJA(int ix, int kou, int jx, const DATACHECK& Value);

    static int SPEED_Check(int SPEED);
    double KOUBAI_Check1(int kou, int SPEED, double r, int& flg) const;
    double KOUBAI_Check2(int kou, int SPEED, double r, int& flg) const;
    bool ErrCheckMSTTBL(int& TABNO) const;

    Array_Pointer USGSPEED();
    Array_Pointer USGL1();
    Array_Pointer USGL2();
    Array_Pointer GetUSGL3(int ino);
    Array_Pointer GetUSGCL(int ino, int jx);
    Array_Pointer GetUSGSKyoku1(int ino);
    Array_Pointer GetUSGSKyoku2(int ino);
    Array_Pointer GetUSGCYOD(int ino);
    Array_Pointer GetUSGMINR(int ino, int jx);
    Array_Pointer GetUSGPARA1(int ino, int jx);
    Array_Pointer GetUSGPARA2(int ino, int jx);
    Array_Pointer GetUSGGENR(int ino, int jx);
    Array_Pointer GetUSGPCC(int nIdx);
    Array_Pointer GetUSGENKA1(int ino, int jx);
    Array_Pointer GetUSGENKA2(int ino, int jx);
    Array_Pointer GetUSGENTO1(int ino, int jx);
    Array_Pointer GetUSGENTO2(int ino, int jx);
    Array_Pointer GetUSGHOSO(int ino, int jx);
    Array_Pointer GetUSGJARI(int ino, int jx);

    // The Aplha coefficients of design speed V (km/h), as InitData sets them.
    static void CalcAplha(double V, double (&Aplha)[4]);

private:
    static void SizeNewTable(TKikaMstTBL& t);
    static void ReadImage(TStream& S, TKikaMstData& d);
    const TKikaMstTBL& Tbl(int ix) const { return FData.MSTTBL[size_t(ix)]; }

    TKikaMstData FData;
};

} // namespace kel
