// Survey data of a 100 km road: the IP element table of an alignment of
// 3,000 elements (600 IPs) with every road IP table, control points (.ACP)
// and width stakes (.AWP) read and written in memory, and control points
// written as LandXML. Each is measured beside a reference in the same
// program: the alignment library's own IP-line conversion for the table, a
// plain copy of the same bytes for the files, and the same document built
// directly with pugixml for LandXML.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "alignment/Sorvan.h"
#include "alignment/SorvanSolve.h"
#include "core/base/XMLDocument.h"
#include "engine/controls/GdCellGrid.h"
#include "engine/roaddata/AcpData.h"
#include "engine/roaddata/HabData.h"
#include "engine/roaddata/LandXmlPoints.h"
#include "engine/roaddata/OrvIpList.h"

#include <pugixml.hpp>

#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

namespace {

using namespace kel;

// 600 IPs of five elements each (straight, clothoid, two arcs of a compound
// curve, clothoid), turning left and right in turn: 100 km.
struct Alignment {
    // syu.data points into rows, so rows must not be resized after construction, and a copied
    // object would still point at the first one's storage. Road() therefore hands out a reference.
    TTeskSYU syu{};
    std::vector<TTeskSYU_DATA> rows;
    Alignment() {
        std::vector<TTeskKAT_DATA> k;
        auto add = [&k](double sr, double para, double er, double ll) {
            TTeskKAT_DATA r{};
            r.sr = sr;
            r.para = para;
            r.er = er;
            r.ll = ll;
            k.push_back(r);
        };
        for (int i = 0; i < 600; ++i) {
            // The sign flips with each IP: even ones take radii of -400 and -300, odd ones 400 and
            // 300.
            const double s = i % 2 ? 1.0 : -1.0;
            add(0, 0, 0, 100);
            // A clothoid is given by its para with a length of 0 and a zero radius on the straight
            // side; the arcs below carry equal start and end radii and a length. The radii match
            // where a clothoid meets an arc and change from 400 to 300 between the two arcs.
            add(0, 150, s * 400, 0);
            add(s * 400, 0, s * 400, 20);
            add(s * 300, 0, s * 300, 20);
            add(s * 300, 130, 0, 0);
        }
        TTeskKAT kat{};
        kat.curve = 3;
        kat.nn = int32_t(k.size());
        kat.data = k.data();
        // 3000 elements are bounded by 3001 main points, so this leaves one row to spare. The
        // resize must come before data() is taken below, because it may move the storage.
        rows.resize(k.size() + 2);
        syu.curve = 3;
        syu.data = rows.data();
        int32_t err = 0;
        // Computes the main points into syu from the element list. The list is local, so it is
        // needed only until the constructor ends.
        orvSyu1(2, &kat, &syu, &err);
    }
};

const Alignment& Road() {
    static Alignment a;
    return a;
}

// On Linux ru_maxrss is the peak resident size in kilobytes. A peak does not fall, so a difference
// of two readings shows only growth beyond the highest level reached so far.
long MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_IpTableAndRoadTables(benchmark::State& state) {
    const Alignment& a = Road();
    // Read after the alignment exists, so building it does not count as growth.
    const long before = MaxRssKb();
    // One grid serves all IPs and all passes, so at the end it holds what the last MakeIpFig left
    // in it.
    TGdCellGrid g;
    int rows = 0;
    for (auto _ : state) {
        TIPList t;
        t.Init(&a.syu);
        for (int k = 0; k < t.Count(); ++k)
            t.GetItems(k)->MakeIpFig(g);
        rows = t.Count();
        benchmark::DoNotOptimize(g.RowCount());
    }
    state.counters["IPs"] = rows;
    state.counters["main_points"] = a.syu.nn;
    state.counters["rss_growth_MB"] = double(MaxRssKb() - before) / 1024.0;
    // Heap held by one built table with its last road table.
    const size_t heap0 = mallinfo2().uordblks;
    {
        // The heap is read while this table is still alive, inside the block; after the closing
        // brace its memory would no longer be counted.
        TIPList t;
        t.Init(&a.syu);
        for (int k = 0; k < t.Count(); ++k)
            t.GetItems(k)->MakeIpFig(g);
        state.counters["table_heap_MB"] = double(mallinfo2().uordblks - heap0) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_IpTableAndRoadTables)->Unit(benchmark::kMillisecond);

// Reference: the library's IP-line conversion alone.
void BM_IpLineReference(benchmark::State& state) {
    const Alignment& a = Road();
    // The caller owns the output rows. They are allocated once and reused, so the loop times the
    // conversion without allocation.
    std::vector<TTeskIPL2_DATA> rows(size_t(a.syu.nn) + 10);
    for (auto _ : state) {
        TTeskIPL2 ipl{};
        ipl.DATA = rows.data();
        // The library takes a non-const pointer, while Road() gives out a const alignment.
        orvSyuToIPL2(const_cast<TTeskSYU*>(&a.syu), &ipl);
        benchmark::DoNotOptimize(ipl.ipnn);
    }
}
BENCHMARK(BM_IpLineReference)->Unit(benchmark::kMillisecond);

// Writes the object's image into memory, or reads its image back.
template <class T> void WriteImage(benchmark::State& state, T& d) {
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream ms;
        d.SaveToStream(ms);
        // Adds up the sizes actually written, so the caller need not know the image size
        // beforehand.
        bytes += ms.Size();
    }
    state.SetBytesProcessed(bytes);
}

// T appears only inside the body, so it cannot be deduced and callers must name it. The object is
// new in each pass, so its construction and destruction are timed along with the load.
template <class T> void ReadImage(benchmark::State& state, const std::vector<uint8_t>& img) {
    for (auto _ : state) {
        T d;
        TMemoryStream ms(img);
        d.LoadFromStream(ms);
        benchmark::DoNotOptimize(&d);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(img.size()));
}

TACPData& Points() {
    static TACPData d;
    // The count check fills the object on the first call only; later calls return the same 100,000
    // points. The benchmarks share it, so none of them may change it.
    if (d.Count() == 0)
        for (int i = 0; i < 100000; ++i)
            d.Add("P" + std::to_string(i), 1000 + i * 0.5, 2000 - i * 0.25, 10 + (i % 100) * 0.01, 0, 0);
    return d;
}

std::vector<uint8_t> AcpImage() {
    TMemoryStream ms;
    Points().SaveToStream(ms);
    return ms.Bytes();
}

void BM_AcpWrite(benchmark::State& state) {
    WriteImage(state, Points());
}
BENCHMARK(BM_AcpWrite)->Unit(benchmark::kMillisecond);

void BM_AcpRead(benchmark::State& state) {
    // The temporary image lives until ReadImage returns, so the reference parameter stays valid
    // through the loop.
    ReadImage<TACPData>(state, AcpImage());
}
BENCHMARK(BM_AcpRead)->Unit(benchmark::kMillisecond);

void BM_CopyReference(benchmark::State& state) {
    const std::vector<uint8_t> img = AcpImage();
    for (auto _ : state) {
        // Allocation and zero filling of the target are timed too, as each pass builds a new
        // vector. This one copy of the .ACP image is also the reference for the .AWP ratios.
        std::vector<uint8_t> copy(img.size());
        std::memcpy(copy.data(), img.data(), img.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(img.size()));
}
BENCHMARK(BM_CopyReference)->Unit(benchmark::kMillisecond);

THabData& Stakes() {
    static THabData d;
    if (d.BlockCount() == 0) {
        d.SetBlockCount(4);
        for (int b = 0; b < 4; ++b) {
            d.SetBlockName(b, "幅杭" + std::to_string(b));
            // A reference to the block's own rows, so the push_back calls below fill the stored
            // data. The 5000 stakes lie 20 apart and end at 99980.
            auto& rows = d.Block()[size_t(b)].data;
            for (int i = 0; i < 5000; ++i) {
                TINP r;
                r.sta = i * 20.0;
                r.dl = 12.5;
                r.dr = 13.5;
                r.dxl = r.dyl = r.dxr = r.dyr = i;
                r.name[0] = "L" + std::to_string(i);
                r.name[1] = "R" + std::to_string(i);
                rows.push_back(r);
            }
        }
    }
    return d;
}

void BM_AwpWrite(benchmark::State& state) {
    WriteImage(state, Stakes());
}
BENCHMARK(BM_AwpWrite)->Unit(benchmark::kMillisecond);

void BM_AwpRead(benchmark::State& state) {
    TMemoryStream img;
    // The image is made once before the loop, so the benchmark times reading alone.
    Stakes().SaveToStream(img);
    ReadImage<THabData>(state, img.Bytes());
}
BENCHMARK(BM_AwpRead)->Unit(benchmark::kMillisecond);

void BM_LandXml(benchmark::State& state) {
    TACPData& d = Points();
    int64_t bytes = 0;
    for (auto _ : state) {
        // A new document in each pass means that building the tree and turning it into text are
        // both measured, as in the pugixml reference.
        auto doc = TXMLDocument::Create();
        doc->SetActive(true);
        auto root = doc->AddChild("LandXML");
        d.ExportToLandXML1(root);
        std::string out;
        doc->SaveToXML(out);
        bytes += int64_t(out.size());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_LandXml)->Unit(benchmark::kMillisecond);

// Reference: the same document through pugixml directly.
void BM_LandXmlPugiReference(benchmark::State& state) {
    TACPData& d = Points();
    int64_t bytes = 0;
    for (auto _ : state) {
        pugi::xml_document doc;
        auto g = doc.append_child("LandXML").append_child("CgPoints");
        for (const auto& p : d.Memory().DataAry) {
            auto c = g.append_child("CgPoint");
            c.append_attribute("name") = p.Name.c_str();
            // Uses the project's own XYZText with 8 as its last argument, so number formatting is
            // part of the reference time as well.
            c.text() = XYZText(p.xx, p.yy, p.ph, 8).c_str();
        }
        std::ostringstream os;
        // format_raw writes no indentation or line breaks.
        doc.save(os, "", pugi::format_raw);
        bytes += int64_t(os.str().size());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_LandXmlPugiReference)->Unit(benchmark::kMillisecond);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("IP table and road tables, beside the alignment library's IP-line conversion",
                "BM_IpTableAndRoadTables", "BM_IpLineReference");
KEL_BENCH_RATIO(".ACP write, beside a copy of the bytes", "BM_AcpWrite", "BM_CopyReference");
KEL_BENCH_RATIO(".ACP read, beside a copy of the bytes", "BM_AcpRead", "BM_CopyReference");
KEL_BENCH_RATIO(".AWP write, beside a copy of the bytes", "BM_AwpWrite", "BM_CopyReference");
KEL_BENCH_RATIO(".AWP read, beside a copy of the bytes", "BM_AwpRead", "BM_CopyReference");
KEL_BENCH_RATIO("control points as LandXML, beside pugixml", "BM_LandXml", "BM_LandXmlPugiReference");
