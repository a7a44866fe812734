#pragma once
// The design-check master file TeskKIKA.MST in the master folder: the named
// condition sets the user chooses among, with the selected one; and the
// route's design-check data (.ARY), one condition set with a flag.
#include "engine/roaddata/AraData.h"
#include "engine/roaddata/KikaMstData.h"

#include <memory>
#include <string>
#include <vector>

namespace kel {

inline constexpr const char* kKikaMstFileName = "TeskKIKA.MST";
inline constexpr const char* kKikaMstSetName = "線形検証条件";

class TKikaMst {
public:
    // One default set, then the default file read over it.
    TKikaMst();
    TKikaMst(const TKikaMst&) = delete;
    TKikaMst& operator=(const TKikaMst&) = delete;

    // The master folder's TeskKIKA.MST, or the file in the folder set by
    // SetDefaultFolder (a host or a test that keeps the master elsewhere;
    // an empty folder returns to the master folder).
    static std::string GetDefaultFilename();
    static void SetDefaultFolder(const std::string& Folder);
    // An empty name means the default file. A missing or damaged file
    // leaves one set (the first kept, or a new default one) and gives false.
    bool LoadFromFile(const std::string& FileName = {});
    bool SaveToFile(const std::string& FileName = {});
    // Reads into fresh sets and takes them over only when the whole image
    // read; a short or damaged image raises EReadError, the master unchanged.
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream);

    int varsion() const { return Fvarsion; }
    int ftype() const { return Fftype; }
    int Count() const { return int(FItems.size()); }
    void SetCount(int Value);
    int SELno() const { return FSELno; }
    void SetSELno(int Value);
    TKikaMst_DATA* items(int no);
    void Setitem(int no, TKikaMst_DATA& Value);
    void GetMNameList(std::vector<std::string>& List) const;
    void MSTDATAInit(int no);
    bool MSTAdd();
    int MSTCopy(int no);
    bool MSTDel(int no);
    bool CheckMST(const std::string& FileName = {});
    int ErrCheckMST(int& TABNO) const;

private:
    // Empty master (no sets, no file read), for the readers' fresh copies.
    struct TEmpty {};
    explicit TKikaMst(TEmpty) {}
    static std::string ResolveName(const std::string& FileName);
    static std::unique_ptr<TKikaMst_DATA> NewSet(int position);

    int32_t Fvarsion = 100;
    int32_t Fftype = 0;
    int32_t FSELno = 0;
    std::vector<std::unique_ptr<TKikaMst_DATA>> FItems;
};

// SpeedOfIndex and StdKmhIndex (AraData.h) come with this header: the
// cross-section tools pick the route's tables with them.

class TARYDATA {
public:
    TARYDATA();
    TARYDATA(const TARYDATA&) = delete;
    TARYDATA& operator=(const TARYDATA&) = delete;

    // KENFLG 0 and the conditions of the master's selected set; without a
    // selected set the built-in defaults.
    void InitData();
    bool LoadFromFile(const std::string& FileName);
    bool SaveToFile(const std::string& FileName);
    // Reads into a fresh object first; a damaged stream raises EReadError
    // and changes nothing.
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream);

    int varsion() const { return Fvarsion; }
    int KENFLG() const { return FKENFLG; }
    void SetKENFLG(int v) { FKENFLG = v; }
    TKikaMst_DATA& CURDATA() { return *FKENDATA; }
    void SetCURDATA(TKikaMst_DATA& Value) { FKENDATA->Assign(Value); }

    // Table of the first set whose SPEED is nKmh, else of the next higher
    // design speed (tables run from high to low speeds), else 0.
    int IndexOfKmh(int nKmh) const;
    int SPEED_INO(int SPEED_NO) const;
    bool CheckMSTDATA(const std::string& FileName);
    bool SaveToMST();
    static bool FILEComp(TKikaMst_DATA& DATA);

private:
    int32_t Fvarsion = 0;
    int32_t FKENFLG = 0;
    std::unique_ptr<TKikaMst_DATA> FKENDATA;
};

} // namespace kel
