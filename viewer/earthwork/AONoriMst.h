#pragma once
// Slope styles: the fill, cut and flat earthwork definitions under one name,
// and ordered lists of them with their master files in the master folder.
#include "viewer/earthwork/AOEarth.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TAONoriMstData_Rec {
    double HWidth = 0;
    double HSlope = 0;
};
static_assert(sizeof(TAONoriMstData_Rec) == 16);
#pragma pack(pop)

class TAONoriMstData {
public:
    TAONoriMstData() = default;
    TAONoriMstData(const TAONoriMstData&) = delete;
    TAONoriMstData& operator=(const TAONoriMstData&) = delete;

    TAONoriMstData_Rec* Data() noexcept { return &FData; }
    const TAONoriMstData_Rec* Data() const noexcept { return &FData; }
    // Indexed by TMKHEarthType: 0 fill, 1 cut, 2 flat.
    TAOEarth& GetEarth(int nMkh) { return FEarth[Mkh(nMkh)]; }
    const TAOEarth& GetEarth(int nMkh) const { return FEarth[Mkh(nMkh)]; }
    const std::string& DataName() const noexcept { return FName; }
    void SetName(const std::string& v) { FName = v; }
    // The user's name, or "fill／cut" from the two definitions' names.
    std::string Name() const;

    // Each definition its defaults for its own kind; name and record stay.
    void InitData(int lr = 0);
    void Force2Dto3DMst();
    // The three definitions compared; name and record are not.
    bool SameData(const TAONoriMstData& AData) const;
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);
    void Assign(const TAONoriMstData& Source);

private:
    static std::size_t Mkh(int n) noexcept { return n == mkKiri ? 1 : n == mkFlat ? 2 : 0; }
    TAONoriMstData_Rec FData;
    std::array<TAOEarth, 3> FEarth;
    std::string FName;
};

class TAONoriMstList {
public:
    TAONoriMstList() = default;
    virtual ~TAONoriMstList() = default;
    TAONoriMstList(const TAONoriMstList&) = delete;
    TAONoriMstList& operator=(const TAONoriMstList&) = delete;

    // The default master file of the list.
    virtual std::string GetMstFileName() const;
    std::string MstFileName() const { return GetMstFileName(); }

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // EListError outside the list.
    TAONoriMstData& GetItems(int nIdx) const;
    TAONoriMstData& Last() const { return GetItems(Count() - 1); }
    // The index clamped to the list; EListError on an empty list.
    TAONoriMstData& IndexOfData(int nIndex) const;
    int SearchData(const TAONoriMstData& AData) const;
    // "01:name" per style.
    void GetNameList(std::vector<std::string>& AList) const;

    void Clear() { FList.clear(); }
    // A new style with its defaults, appended.
    int Add();
    void Delete(int nidx);
    void Exchange(int idx1, int idx2);
    // The seven built-in styles.
    void InitData();

    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);
    // Empty name: the default file. A missing or unreadable file leaves the
    // built-in styles and gives false; an error opening an existing file is
    // raised with the built-in styles in place.
    bool LoadFromFile(const std::string& AFileName);
    // Written to a temporary beside the file, then renamed over it.
    void SaveToFile(const std::string& AFileName) const;
    void Assign(const TAONoriMstList& Source);

private:
    std::vector<std::unique_ptr<TAONoriMstData>> FList;
};

// The style master of slope generation.
class TOrvODNNorimenMstList : public TAONoriMstList {
public:
    std::string GetMstFileName() const override;
};

} // namespace kel
