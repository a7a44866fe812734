// Writes the sample road scene: make_sample_scene [--length METRES]
// [--platform FOLDER] [--out FILE]. With --platform a railway line beside
// the road's first straight is written into FOLDER (alignment, profile and
// track files) with a 90 m platform on it, whose models go into the scene.
#include "viewer/scene/PlatformModels.h"
#include "viewer/scene/SampleScene.h"
#include "viewer/scene/TeskAPE.h"

#include "alignment/tests/SorvanTestSupport.h"
#include "core/base/ProjectLib.h"
#include "core/records/TeskJsf.h"
#include "engine/rail/RailList.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/JsfData.h"
#include "platform/sys/Codec.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// A straight track 14 m left of the road's first straight, 110 m long at
// the road's height there, with a one-edge platform from 10 to 100 on its
// left. False when a file cannot be written or the platform fails.
bool AddPlatform(kel::TTeskAPE& doc, const kel::TSampleSceneParams& p, const std::string& folder) {
    using namespace kel;
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    const std::string file = (fs::path(folder) / "TRACK.ARA").string();
    const double h = 0.35;
    testing::TestAlignment a;
    a.Build({p.OriginX - 14 * std::sin(h), p.OriginY + 14 * std::cos(h), h}, 0, {testing::Straight(110)});
    if (!TeskSYU_WriteFile(file, a.syu))
        return false;
    TTeskJSF_DATA pts[2] = {};
    pts[0].sta = 0;
    pts[0].hyoko = p.OriginZ + 0.5;
    pts[1].sta = 110;
    pts[1].hyoko = p.OriginZ + 0.5 + 0.02 * 110;
    TTeskJSF_BLOCK blk{};
    std::strcpy(blk.Title, "FH");
    blk.nn = 2;
    blk.Data = pts;
    TTeskJSF root{};
    root.bnn = 1;
    root.BLOCK = &blk;
    TJsfData jsf;
    jsf.Assign(&root);
    if (!jsf.SaveToFile(file))
        return false;
    TRailList rails(false);
    rails.SetSYU(&a.syu);
    rails.Add(true);
    rails.ResetData();
    if (!rails.SaveToFile(file))
        return false;
    static std::u16string name, text;
    name = Utf8ToUtf16(file);
    text = u"TRACK";
    static TDataFileCtl ctl{};
    ctl.lpName = name.data();
    ctl.lpText = text.data();
    ctl.nType = -1;
    TRDPFormList& list = doc.PFormList();
    list.Resolver = [](const std::string& f) { return f == Utf16ToUtf8(name) ? &ctl : nullptr; };
    TPFromData& pf = list.GetItems(list.Add());
    TJpmData& d = pf.PForm();
    d.init();
    if (!d.ALine().LoadFromDataFileCtl(&ctl))
        return false;
    d.ALine().SetSSta(10);
    d.ALine().SetESta(100);
    d.ALine().SetdPit(5);
    if (!d.ChkData()) {
        std::fprintf(stderr, "make_sample_scene: %s\n", d.ERRMes().c_str());
        return false;
    }
    pf.MakeObjectModel();
    return pf.Model().VertexCount() > 0;
}

} // namespace

int main(int argc, char** argv) {
    kel::TSampleSceneParams p;
    std::string out = "sample.orv3d", platform;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--length" && i + 1 < argc) {
            char* end = nullptr;
            p.Length = std::strtod(argv[++i], &end);
            if (!end || *end || !(p.Length > 0) || p.Length > 1e6) {
                std::fprintf(stderr, "make_sample_scene: bad length\n");
                return 2;
            }
            if (p.Length > 2000)
                p.Step = 10.0;
        } else if (a == "--platform" && i + 1 < argc) {
            platform = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: make_sample_scene [--length METRES] [--platform FOLDER] [--out FILE]\n");
            return 2;
        }
    }
    try {
        kel::TTeskAPE doc;
        kel::BuildSampleScene(doc, p);
        if (!platform.empty() && !AddPlatform(doc, p, platform)) {
            std::fprintf(stderr, "make_sample_scene: the platform could not be built\n");
            return 1;
        }
        doc.Road3DSaveToFile(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_scene: %s\n", e.what());
        return 1;
    }
    return 0;
}
