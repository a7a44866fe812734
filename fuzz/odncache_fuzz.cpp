// The cross-section route caches of viewer/routecache (TTeskOdnCache,
// TTeskOdnNrCache) over a ramp and its main line read by name, as the scene
// build opens them: for each route the alignment (.ARA), widths (.AWR),
// profile (.AHR), existing ground (.AGN), fixed elements (.FIX) and the
// ramp's record (.AR1), whose nose names its main line. The input is a list
// of files: a byte choosing route and kind, a 16-bit size and the bytes; a
// main-line name without a folder is the file beside the ramp.
// Properties: whatever the files hold, the caches answer without failing:
// the list holds the ramp and at most its main line, the caches are the
// cross-section class and found by name and identifier, the nose stations
// come sorted, the slope data of this class chain is none, heights and
// dummy widths are computed, and a refresh keeps the list as it was.
#include "core/values/StaList.h"
#include "core/values/StaRange.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkRecords.h"
#include "fuzz/FuzzSupport.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskRampCache.h"
#include "viewer/routecache/tests/RampFiles.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using namespace kel;

const char* const kExt[] = {".ARA", ".AWR", ".AHR", ".AR1", ".FIX", ".AGN"};
const char* const kRoute[] = {"ramp", "main"};
constexpr int kKinds = 12;

std::string FileOf(int k) {
    return fuzz::ScratchFolder() + "/" + kRoute[(k / 6) % 2] + kExt[k % 6];
}

void FakeMaster(TRmpMstData& m) {
    m.SetCount(1);
    std::memset(m.GetBlock(0), 0, sizeof(TTeskRMP_MST_BLOCK));
}

void Quiet() {
    static const bool once = [] {
        ::setenv("KEL_CONFIG_HOME", "/nonexistent-kel-fuzz", 1);
        SetDataNoticeHandler([](TDataNoticeKind, const std::string&) {});
        SetRampMasterLoader(FakeMaster);
        return true;
    }();
    (void)once;
}

// A nose's main-line name without a folder names the file beside the ramp.
void PlaceMainLines(std::string& ar1) {
    constexpr size_t kNose = 232, kNoseSize = 952, kSyuFile = 68, kNameSize = 256;
    for (size_t i = 0; i < 2; ++i) {
        const size_t at = kNose + i * kNoseSize + kSyuFile;
        if (ar1.size() < at + kNameSize)
            return;
        const std::string name(ar1.data() + at, strnlen(ar1.data() + at, kNameSize));
        if (name.empty() || name.find('/') != std::string::npos)
            continue;
        const std::string full = fuzz::ScratchFolder() + "/" + name;
        if (full.size() >= kNameSize)
            continue;
        std::memset(ar1.data() + at, 0, kNameSize);
        std::memcpy(ar1.data() + at, full.data(), full.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Quiet();
    for (int k = 0; k < kKinds; ++k)
        std::filesystem::remove(FileOf(k));
    fuzz::Input in(data, size);
    const int jsfIdx = static_cast<int>(in.Range(-1, 2));
    const int ofkIdx = static_cast<int>(in.Range(-1, 2));
    for (int files = 0; files < kKinds && !in.Empty(); ++files) {
        const int k = in.Byte() % kKinds;
        std::string bytes = in.Bytes(0xFFFF);
        if (k % 6 == 3)
            PlaceMainLines(bytes);
        fuzz::WriteWholeFile(FileOf(k), bytes);
    }

    TTeskOdnNrCacheList l;
    const std::string rampFile = FileOf(0);
    const int at = l.IndexOfName(rampFile, true);
    KEL_FUZZ_CHECK(at == 0);
    TTeskOdnNrCache* ramp = l.GetItems(at);
    KEL_FUZZ_CHECK(ramp != nullptr);
    ramp->SetJsfIdx(jsfIdx);
    ramp->SetOfkIdx(ofkIdx);
    ramp->GetSyuData();
    ramp->GetOfkData();
    ramp->GetJsfData();
    ramp->GetGenData();
    if (ramp->IsNose())
        for (int se = 0; se < 2; ++se) {
            ramp->GetCNoseData(se);
            ramp->GetIsNoseOut(se);
            ramp->GetIsNoseHei(se);
            const std::int32_t id = ramp->GetCCacheID(se);
            if (id >= 0) {
                TTeskOdnNrCache* main = l.GetItemsId(id);
                KEL_FUZZ_CHECK(main != nullptr);
                KEL_FUZZ_CHECK(l.IndexOfName(main->FileName(), false) == l.indexOfID(id));
                main->SetJsfIdx(0);
                main->SetOfkIdx(0);
            }
        }
    KEL_FUZZ_CHECK(l.Count() >= 1 && l.Count() <= 3);
    for (int i = 0; i < l.Count(); ++i)
        KEL_FUZZ_CHECK(l.GetItems(i) != nullptr && l.GetItemsId(l.GetItems(i)->CacheID()) == l.GetItems(i));

    // The slope data of this class chain: none.
    KEL_FUZZ_CHECK(!ramp->IsOdnNr());
    KEL_FUZZ_CHECK(ramp->GetNorimen2D() == nullptr && ramp->GetNorimen3D() == nullptr);
    KEL_FUZZ_CHECK(ramp->GetbNorimenFlg());

    TStaList sta;
    ramp->MakeNoseSta(sta);
    for (int i = 1; i < sta.Count(); ++i)
        KEL_FUZZ_CHECK(!(sta[i] < sta[i - 1]));

    double s1 = 0, s2 = 0;
    if (ramp->GetSyuSta(s1, s2) && std::isfinite(s1) && std::isfinite(s2) && std::fabs(s2 - s1) < 1e7) {
        const TTeskOFK_BLOCK* ofk = ramp->POfkBlock();
        const int breaks = ofk && ofk->nn > 0 && ofk->AREA && ofk->AREA[0].FK.MstBlk
                               ? ofk->AREA[0].FK.MstBlk->DATA[0].nl + ofk->AREA[0].FK.MstBlk->DATA[1].nl
                               : 0;
        for (int i = 0; i <= 4; ++i) {
            const double s = s1 + (s2 - s1) * i / 4;
            double dh[2] = {0, 0}, slp = 0;
            for (int fk : {0, breaks / 2, breaks})
                ramp->CalcStaHeightSlp(s, fk, dh, slp);
            ramp->CalcStaHeightX(s, 1, dh);
            ramp->IsDmyOfkArea(0, 0, 0, s);
        }
        TStaRange range;
        ramp->MakeOdnHeiRange(s1, s2, range, 0, 0);
    }
    l.BeginMakeDmyOfk(false);
    l.EndMakeDmyOfk();
    const int count = l.Count();
    l.UpdateAra();
    KEL_FUZZ_CHECK(l.Count() == count);
    ramp->GetSyuData();
    ramp->GetOfkData();
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    Quiet();
    // A main line along the x axis and a ramp 10 to its left with a nose at
    // its start on the main line, as the design programs write them.
    kel::test::RoadFixture road{1000, 100, 1.0};
    road.AddArea(0, {{16, 3.5, 2.0, 0.0}}, {{16, 3.5, 2.0, 0.0}});
    const std::string& dir = ScratchFolder();
    auto writeRoute = [&](const std::string& base, double y) {
        (void)kel::test::WriteRouteFiles(road, dir + "/" + base + ".ARA", y, 1);
    };
    writeRoute("main", 0);
    writeRoute("ramp", 10);
    TTeskAR1 a;
    kel::test::SetStartNose(a, "main.ARA");
    std::string ar1;
    {
        TMemoryStream ms;
        a.SaveToStream(ms);
        ar1 = StreamBytes(ms);
    }
    for (bool heights : {false, true}) {
        SeedWriter w;
        w.Put<std::uint32_t>(1).Put<std::uint32_t>(1); // profile and width block 0
        for (int k = 0; k < 12; ++k) {
            std::string bytes;
            if (k == 3) {
                TTeskAR1 h;
                TMemoryStream ms(ar1.data(), ar1.size());
                h.LoadFromStream(ms);
                if (heights) {
                    h.AR1HDATA.NOSEH[0].mode1 = 2;
                    h.NoseHei[0].Mode = 1;
                }
                TMemoryStream o;
                h.SaveToStream(o);
                bytes = StreamBytes(o);
            } else if (!ReadWholeFile(FileOf(k), bytes))
                continue;
            w.Byte(static_cast<std::uint8_t>(k)).Bytes(bytes, 0xFFFF);
        }
        out.push_back(w.Str());
    }
}

} // namespace kel::fuzz
