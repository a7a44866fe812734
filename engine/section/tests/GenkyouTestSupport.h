#pragma once
// Existing-ground fixtures and a scratch folder.
#include "engine/section/Genkyou.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace kel::test {

class ScratchDir {
public:
    ScratchDir() {
        static int n = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("kel_genkyou_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// A line from (offset, elevation) pairs.
inline void SetLine(TGenkyou_Ore& l, std::initializer_list<std::pair<double, double>> pts) {
    l.clear();
    for (auto [h, z] : pts)
        l.Add(h, z);
}

// A small existing ground: sections at the given stations with a ground
// line and one soil line each, names, thicknesses, coefficients and one
// calculated soil entry.
inline void FillSample(TGenkyou& g, const std::vector<double>& stations) {
    g.SetCount(static_cast<int32_t>(stations.size()));
    for (size_t i = 0; i < stations.size(); ++i) {
        TGenKyou_Data& d = g.Getdata(int32_t(i));
        d.Setsta(stations[i]);
        d.SetHanare(0.5 * double(i));
        d._FNo = int32_t(i) + 1;
        d.Setstatype(int32_t(i % 3));
        d.SetMemo("メモ" + std::to_string(i));
        SetLine(d.Data(0), {{-10, 5 + double(i)}, {0, 4}, {10, 6}});
        SetLine(d.Data(1), {{-10, 3}, {10, 2.5}});
        g.DosouList().Items(int32_t(i)).dSta = stations[i];
    }
    g.SetDosouName(0, "地表");
    g.SetDosouName(1, "砂");
    g.SetOffset(0, 1.5);
    g.SetDosouKei(1, 0.9);
    g.dSta1 = 10;
    g.dSta2 = 90;
    g.StaFlg = true;
    g.JSFlg = true;
    g.Pitch = 10.0;
    g.Syuyou = 2;
    g.DosouMode = 1;
    g.PreData().OudanApt = "ground.dov";
    g.PreData().CalcModes = TJO_CalcModes{5};
    if (g.Count() > 0) {
        TAowDosouData& e = g.DosouList().Items(0);
        e.IsCalced = true;
        e.GenLine().AddPoint(TPointX{4, -10, 0});
        e.GenLine().AddPoint(TPointX{6, 10, 0});
        int32_t k = e.SoilLines().AddLine();
        e.SoilLines().Items(k).Upper = "砂";
        e.SoilLines().Items(k).Lower = "粘土";
        e.SoilLines().Items(k).SoilLine().AddPoint(TPointX{2, -10, 0});
        e.SoilLines().Items(k).SoilLine().AddPoint(TPointX{2, 10, 0});
        e.AttrList() = {"砂", "粘土"};
        g.DosouList().AttrList().AddAttr("砂", 1.2);
    }
}

inline std::vector<uint8_t> Image(TGenkyou& g) {
    TMemoryStream ms;
    g.SaveToStream(ms);
    return ms.Bytes();
}

} // namespace kel::test
