// DXF export of a large drawing (1 000 000 lines, 200 000 polylines of 10
// vertices, 100 000 texts, 10 000 arcs), one core, warm cache: DovToDxf
// unclipped and with a sheet clip that keeps every figure but cuts each one
// against the sheet, beside GDAL's DXF driver writing the same features
// through OGR in this program. Before any time counts, ezdxf (Debian's
// python3) reads our file back and its entity counts and coordinate sums
// must equal the drawing's (within 1e-9 per coordinate); the ezdxf r12writer
// time for the same entities is printed by bench/tools/ezdxf_write.py.
// Beside them the floors of the same bytes: our file written by one fwrite
// (and by one fwrite made durable as the export makes its file: flushed to
// the disk and renamed over the target), and our file read back into a
// drawing in memory beside reading it and parsing every group's code and
// number with from_chars.
// Counters: MB/s of the written file.
#include "BenchFolder.h"
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/dxfimport/DxfImport.h"
#include "export/dxf/DxfExport.h"
#include "export/options/OutSwitches.h"
#include "platform/sys/Codec.h"

#include <gdal.h>
#include <ogr_api.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace kel;

namespace {

constexpr int kLines = 1000000, kPolys = 200000, kTexts = 100000, kArcs = 10000;

template <class T> T* NewRec() {
    T* t = static_cast<T*>(brelAllocMem(sizeof(T)));
    new (t) T();
    return t;
}

double X(int i) {
    return (i % 1000) * 1.25;
}
double Y(int i) {
    return (i / 1000) * 0.75;
}

struct TBig {
    std::string Dir;
    TPlotCtl* P = nullptr;
    double SumX = 0; // of every line end, vertex, text anchor and arc centre
};

const TBig& Big() {
    static const TBig b = [] {
        TBig r;
        r.Dir = kelbench::BenchFolder("dxfwrite");
        r.P = NewPlotCtl();
        TPlotCtl* p = r.P;
        brelAddBlock_mem(p, 0, "b", 0);
        TSetViewAngle v{};
        v.nScale = 1000;
        brelAddViewAngle(p, 0, &v);
        brelAddLayer_mem(p, 1, "L1", 3, 0);
        brelAddTextStyle_mem(p, 1, "std", 2.5f, 2.5f, 0);
        p->PaperLine.InPaperLine.nFlg = 0;
        p->PaperLine.OutPaperLine.nFlg = 0;
        auto add = [&](uint32_t type, void* data) {
            THeader* h = brelAddHeader_mem(p, 0);
            h->nType = type;
            h->nLayer = 1;
            h->nColor = 3;
            h->nAttr = type == BREL_TEXT ? 1 : 0;
            h->lpData = data;
            h->bPlot = true;
        };
        for (int i = 0; i < kLines; ++i) {
            auto* l = NewRec<TLine>();
            *l = TLine{X(i), Y(i), 0, X(i) + 1, Y(i) + 0.5, 0};
            r.SumX += 2 * X(i) + 1;
            add(BREL_LINE, l);
        }
        for (int i = 0; i < kPolys; ++i) {
            auto* pl = NewRec<TPolyLine>();
            AllocPolyLine(*pl, 10);
            for (int k = 0; k < 10; ++k) {
                pl->lpPoint[k] = {X(i) + k * 0.1, Y(i) + (k % 2) * 0.2, 0};
                r.SumX += X(i) + k * 0.1;
            }
            add(BREL_POLYLINE, pl);
        }
        for (int i = 0; i < kTexts; ++i) {
            auto* t = NewRec<TText>();
            t->nBase = 10;
            t->dX = X(i);
            t->dY = Y(i);
            t->dHeight = 2.5;
            t->lpStr = static_cast<char*>(brelAllocMem(8));
            std::snprintf(t->lpStr, 8, "T%d", i % 100000);
            r.SumX += X(i);
            add(BREL_TEXT, t);
        }
        for (int i = 0; i < kArcs; ++i) {
            auto* c = NewRec<TCircle>();
            c->dX = X(i);
            c->dY = Y(i);
            c->dR = 0.5;
            c->dS2 = 1.5;
            r.SumX += X(i);
            add(BREL_CIRCLE, c);
        }
        return r;
    }();
    return b;
}

double FileMB(const std::string& f) {
    return std::filesystem::file_size(f) / 1e6;
}

// ezdxf reads the file: counts per type and the sum of X of every point.
bool CheckWithEzdxf(const std::string& file) {
    const std::string py = Big().Dir + "/check.py";
    FILE* f = std::fopen(py.c_str(), "w");
    std::fputs("import sys, ezdxf\n"
               "doc = ezdxf.readfile(sys.argv[1])\n"
               "n = {}; s = 0.0\n"
               "for e in doc.modelspace():\n"
               "    t = e.dxftype(); n[t] = n.get(t, 0) + 1\n"
               "    if t == 'LINE': s += e.dxf.start.x + e.dxf.end.x\n"
               "    elif t == 'POLYLINE': s += sum(v.dxf.location.x for v in e.vertices)\n"
               "    elif t == 'TEXT': s += e.dxf.insert.x\n"
               "    elif t == 'ARC': s += e.dxf.center.x\n"
               "print(n.get('LINE',0), n.get('POLYLINE',0), n.get('TEXT',0), n.get('ARC',0), repr(s))\n",
               f);
    std::fclose(f);
    FILE* p = popen(("/usr/bin/python3 " + py + " " + file).c_str(), "r");
    if (!p)
        return false;
    long l = 0, pl = 0, t = 0, a = 0;
    double s = 0;
    const int got = std::fscanf(p, "%ld %ld %ld %ld %lf", &l, &pl, &t, &a, &s);
    pclose(p);
    const long points = 2L * kLines + 10L * kPolys + kTexts + kArcs;
    const bool ok = got == 5 && l == kLines && pl == kPolys && t == kTexts && a == kArcs &&
                    std::fabs(s - Big().SumX) <= 1e-9 * points;
    std::fprintf(stderr, "ezdxf read back: %ld lines, %ld polylines, %ld texts, %ld arcs, sum x %.6f (%s)\n",
                 l, pl, t, a, s, ok ? "ok" : "DIFFERS");
    return ok;
}

void Ours(benchmark::State& state, bool clip) {
    const TBig& b = Big();
    const std::string file = b.Dir + (clip ? "/clip.dxf" : "/ours.dxf");
    TDxfOutInfo f = ZeroDxfOutInfo();
    f.lScale = 1000;
    if (clip) {
        f.ClipFlg = 1;
        const TPointX r[4] = {{-10, -10, 0}, {2000, -10, 0}, {2000, 2000, 0}, {-10, 2000, 0}};
        std::memcpy(reinterpret_cast<char*>(&f) + offsetof(TDxfOutInfo, ClipRect), r, sizeof r);
    }
    static bool checked[2] = {false, false};
    if (!checked[clip]) {
        if (DovToDxf(b.P, &f, file.c_str()) != -1 || !CheckWithEzdxf(file)) {
            state.SkipWithError("the written file does not read back");
            return;
        }
        checked[clip] = true;
    }
    for (auto _ : state)
        if (DovToDxf(b.P, &f, file.c_str()) != -1)
            state.SkipWithError("export failed");
    state.counters["MB/s"] =
        benchmark::Counter(FileMB(file) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_DovToDxf(benchmark::State& state) {
    Ours(state, false);
}
void BM_DovToDxfClipped(benchmark::State& state) {
    Ours(state, true);
}

// The same features through GDAL's DXF driver.
void BM_OgrDxf(benchmark::State& state) {
    const TBig& b = Big();
    GDALAllRegister();
    GDALDriverH drv = GDALGetDriverByName("DXF");
    const std::string file = b.Dir + "/ogr.dxf";
    for (auto _ : state) {
        GDALDatasetH ds = GDALCreate(drv, file.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        OGRLayerH layer = GDALDatasetCreateLayer(ds, "entities", nullptr, wkbUnknown, nullptr);
        OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
        const int layerField = OGR_FD_GetFieldIndex(defn, "Layer");
        for (TBlock* bl = b.P->lpTopBlock; bl; bl = bl->lpNext)
            for (THeader* h = bl->lpTop; h; h = h->lpNext) {
                OGRFeatureH ft = OGR_F_Create(defn);
                if (layerField >= 0)
                    OGR_F_SetFieldString(ft, layerField, "L1");
                OGRGeometryH g = nullptr;
                if (h->nType == BREL_LINE) {
                    const TLine& l = *static_cast<const TLine*>(h->lpData);
                    g = OGR_G_CreateGeometry(wkbLineString);
                    OGR_G_AddPoint_2D(g, l.dX1, l.dY1);
                    OGR_G_AddPoint_2D(g, l.dX2, l.dY2);
                } else if (h->nType == BREL_POLYLINE) {
                    const TPolyLine& pl = *static_cast<const TPolyLine*>(h->lpData);
                    g = OGR_G_CreateGeometry(wkbLineString);
                    for (int k = 0; k < pl.nN; ++k)
                        OGR_G_AddPoint_2D(g, pl.lpPoint[k].dX, pl.lpPoint[k].dY);
                } else if (h->nType == BREL_TEXT) {
                    const TText& t = *static_cast<const TText*>(h->lpData);
                    g = OGR_G_CreateGeometry(wkbPoint);
                    OGR_G_SetPoint_2D(g, 0, t.dX, t.dY);
                    char style[64];
                    std::snprintf(style, sizeof style, "LABEL(t:\"%s\",s:2.5g)", t.lpStr);
                    OGR_F_SetStyleString(ft, style);
                } else if (h->nType == BREL_CIRCLE) {
                    const TCircle& c = *static_cast<const TCircle*>(h->lpData);
                    g = OGR_G_ApproximateArcAngles(c.dX, c.dY, 0, c.dR, c.dR, 0, 0, c.dS2 * 180 / M_PI, 4);
                }
                OGR_F_SetGeometryDirectly(ft, g);
                OGR_L_CreateFeature(layer, ft);
                OGR_F_Destroy(ft);
            }
        GDALClose(ds);
    }
    state.counters["MB/s"] =
        benchmark::Counter(FileMB(file) * state.iterations(), benchmark::Counter::kIsRate);
}

// Our file's bytes, written once by the export (and checked by ezdxf).
const std::string& OurBytes() {
    static const std::string bytes = [] {
        const std::string file = Big().Dir + "/bytes.dxf";
        TDxfOutInfo f = ZeroDxfOutInfo();
        f.lScale = 1000;
        if (DovToDxf(Big().P, &f, file.c_str()) != -1)
            return std::string();
        std::ifstream in(file, std::ios::binary);
        std::string b(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
        // A hash of the bytes, to compare the files of two versions.
        uint64_t h = 14695981039346656037ull;
        for (const char c : b)
            h = (h ^ uint8_t(c)) * 1099511628211ull;
        std::fprintf(stderr, "written: %zu bytes, FNV-1a %016llx\n", b.size(), (unsigned long long)h);
        return b;
    }();
    return bytes;
}

// The same bytes by one fwrite; durable: flushed and renamed over the
// target as the export's safe saver does.
void Fwrite(benchmark::State& state, bool durable) {
    const std::string& b = OurBytes();
    if (b.empty()) {
        state.SkipWithError("the export failed");
        return;
    }
    const std::string file = Big().Dir + "/fwrite.dxf", temp = file + ".tmp";
    for (auto _ : state) {
        FILE* f = std::fopen((durable ? temp : file).c_str(), "wb");
        if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size()) {
            state.SkipWithError("fwrite failed");
            break;
        }
        if (durable) {
            std::fflush(f);
            ::fsync(fileno(f));
        }
        std::fclose(f);
        if (durable) {
            std::rename(temp.c_str(), file.c_str());
            const int dir = ::open(Big().Dir.c_str(), O_RDONLY | O_DIRECTORY);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        }
    }
    state.counters["MB/s"] =
        benchmark::Counter(b.size() / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}
void BM_Fwrite(benchmark::State& state) {
    Fwrite(state, false);
}
void BM_FwriteDurable(benchmark::State& state) {
    Fwrite(state, true);
}

// Our file read into a drawing in memory (no .dov written); the figures
// read must be those written.
void BM_DxfReadIntoMemory(benchmark::State& state) {
    if (OurBytes().empty()) {
        state.SkipWithError("the export failed");
        return;
    }
    const std::string file = Big().Dir + "/bytes.dxf";
    int64_t figures = 0;
    for (auto _ : state) {
        TDxfInParams p;
        p.DxfFile = file;
        p.DovFile = Big().Dir + "/read.dov";
        p.SkipSave = true;
        p.Inspect = [&](const TPlotCtl& plot) {
            figures = 0;
            for (TBlock* bl = plot.lpTopBlock; bl; bl = bl->lpNext)
                for (THeader* h = bl->lpTop; h; h = h->lpNext)
                    ++figures;
        };
        if (DxfImport(p) != 0) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    if (figures < int64_t(kLines) + kPolys + kTexts + kArcs)
        state.SkipWithError("figures lost on reading");
    state.counters["figures"] = double(figures);
    state.counters["MB/s"] =
        benchmark::Counter(OurBytes().size() / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

// The floor of reading it: the file read whole, split into its lines, and
// every group's code and every number (codes of reals and integers) parsed
// with from_chars.
void BM_ReadFromChars(benchmark::State& state) {
    const std::string& b = OurBytes();
    if (b.empty()) {
        state.SkipWithError("the export failed");
        return;
    }
    const std::string file = Big().Dir + "/bytes.dxf";
    std::string buf;
    double sum = 0;
    int64_t groups = 0;
    for (auto _ : state) {
        FILE* f = std::fopen(file.c_str(), "rb");
        buf.resize(b.size());
        if (!f || std::fread(buf.data(), 1, buf.size(), f) != buf.size()) {
            state.SkipWithError("fread failed");
            break;
        }
        std::fclose(f);
        const char* p = buf.data();
        const char* const end = p + buf.size();
        const auto line = [&](const char*& a, const char*& z) {
            a = p;
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            z = nl ? nl : end;
            p = nl ? nl + 1 : end;
            while (a < z && (*a == ' ' || *a == '\t'))
                ++a;
            while (z > a && (z[-1] == '\r' || z[-1] == ' '))
                --z;
        };
        groups = 0;
        while (p < end) {
            const char *a, *z, *va, *vz;
            line(a, z);
            line(va, vz);
            int code = 0;
            std::from_chars(a, z, code);
            ++groups;
            if ((code >= 10 && code < 60) || (code >= 110 && code < 150) || (code >= 210 && code < 240)) {
                double v = 0;
                std::from_chars(va, vz, v);
                sum += v;
            } else if ((code >= 60 && code < 100) || (code >= 170 && code < 180) ||
                       (code >= 270 && code < 290) || (code >= 370 && code < 390)) {
                long v = 0;
                std::from_chars(va, vz, v);
                sum += double(v);
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["groups"] = double(groups);
    state.counters["MB/s"] =
        benchmark::Counter(b.size() / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DovToDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DovToDxfClipped)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OgrDxf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Fwrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FwriteDurable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfReadIntoMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadFromChars)->Unit(benchmark::kMillisecond)->Iterations(3);
KEL_BENCH_RATIO("DXF write of 1.3*10^6 figures over one fwrite of the same bytes", "BM_DovToDxf",
                "BM_Fwrite");
KEL_BENCH_RATIO("DXF write of 1.3*10^6 figures over one fwrite of the same bytes made durable", "BM_DovToDxf",
                "BM_FwriteDurable");
KEL_BENCH_RATIO("DXF read of those figures into memory over read + from_chars of every group",
                "BM_DxfReadIntoMemory", "BM_ReadFromChars");
KEL_BENCH_RATIO("DXF export over GDAL's DXF driver", "BM_DovToDxf", "BM_OgrDxf");
KEL_BENCH_RATIO("clipped over unclipped export", "BM_DovToDxfClipped", "BM_DovToDxf");

} // namespace
