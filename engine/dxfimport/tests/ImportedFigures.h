#pragma once
// What a test of the DWG import looks at in the drawing it wrote: the
// progress target keeping the text and the log the import ends with, the
// drawing's figures as texts (kind, layer and rounded values), counted,
// and as described figures (kind, layer, colour, text and every number)
// matched across two drawings within a tolerance, or against what was
// recorded of a drawing (data/figures).
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/dxfimport/BrelProgress.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kel::dxftest {

// Keeps the messages the import ends with.
class TEndProgress : public IBrelProgress, public IBrelProgressItem {
public:
    std::string EndText;
    std::vector<std::string> EndLog;
    TBrelGuid Id() override { return {}; }
    int64_t GetLimit() override { return 100; }
    void SetLimit(int64_t) override {}
    int64_t GetPosition() override { return 0; }
    void SetPosition(int64_t) override {}
    void SetText(const std::u16string&) override {}
    void ProgressStart(const std::string&) override {}
    void ProgressEnd(const std::string& m, const std::vector<std::string>* log) override {
        EndText = m;
        EndLog = log ? *log : std::vector<std::string>();
    }
    void SetReadSection(const std::string&) override {}
    void SetProgressMax(int64_t) override {}
    void SetProgressPos(int64_t) override {}
    bool ProgressTerminated() override { return false; }
    void ErrorEnd(const std::string& m, std::vector<std::string>* log) override {
        EndText = m;
        EndLog = log ? *log : std::vector<std::string>();
    }
    void Show() override {}
    void Hide() override {}
    bool GetModal() override { return true; }
    void SetModal(bool) override {}
    bool GetCancelMode() override { return true; }
    void SetCancel(bool) override {}
    IBrelProgressItem* AddProgress() override { return this; }
    void RemoveProgreass(IBrelProgressItem*) override {}
    IBrelProgressItem* GetProgress(int32_t i) override { return i == 0 ? this : nullptr; }
    void EnabledCloseButton(bool) override {}
};

// Each figure of a drawing file, with the drawing it is loaded in.
template <class F> void EachFigure(const std::string& dov, F&& f) {
    TPlotCtl* plot = NewPlotCtl();
    if (!LoadDrawingFileChecked(dov, plot, nullptr, TBrelReadSkipRec()))
        ADD_FAILURE() << "not loaded: " << dov;
    else
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                f(*plot, h);
    DeletePlotCtl(plot);
}

// The figures of a drawing file: kind, layer and rounded values, counted.
inline std::multiset<std::string> Figures(const std::string& dov) {
    std::multiset<std::string> r;
    auto n = [](double v) { return std::to_string(std::llround(v * 1e6)); };
    EachFigure(dov, [&](TPlotCtl& plot, THeader* h) {
        const TSetLayer* l = h->nLayer < kLayerCount ? plot.lpLayer[h->nLayer] : nullptr;
        std::string s =
            FigureKindName(h) + " " +
            (l ? FromAnsi(std::string_view(l->szName, strnlen(l->szName, sizeof l->szName))) : "?");
        switch (h->nType) {
        case BREL_LINE: {
            const TLine& x = *static_cast<TLine*>(h->lpData);
            s += " " + n(x.dX1) + " " + n(x.dY1) + " " + n(x.dX2) + " " + n(x.dY2);
            break;
        }
        case BREL_CIRCLE: {
            const TCircle& x = *static_cast<TCircle*>(h->lpData);
            s += " " + n(x.dX) + " " + n(x.dY) + " " + n(x.dR) + " " + n(x.dS1) + " " + n(x.dS2);
            break;
        }
        case BREL_TEXT: {
            const TText& x = *static_cast<TText*>(h->lpData);
            s += " " + n(x.dX) + " " + n(x.dY) + " " + n(x.dHeight) + " " +
                 FromAnsi(std::string_view(x.lpStr ? x.lpStr : ""));
            break;
        }
        case BREL_SXFTEXT: {
            const TText_Struct& x = *static_cast<TText_Struct*>(h->lpData);
            s += " " + n(x.text_x) + " " + n(x.text_y) + " " + n(x.height) + " " +
                 FromAnsi(std::string_view(x.str, strnlen(x.str, sizeof x.str)));
            break;
        }
        default:
            break;
        }
        r.insert(s);
    });
    return r;
}

inline std::map<std::string, int> Kinds(const std::multiset<std::string>& f) {
    std::map<std::string, int> k;
    for (const std::string& s : f)
        ++k[s.substr(0, s.find(' '))];
    return k;
}

// A figure of a drawing file as compared across imports: its kind, layer
// and colour, its text, and its numbers (points, radii, angles, heights).
struct TFigure {
    std::string Key;
    std::vector<double> Values;
};

inline std::vector<TFigure> Described(const std::string& dov) {
    std::vector<TFigure> r;
    auto points = [](std::vector<double>& v, const TPointX* p, int32_t n) {
        for (int32_t i = 0; p && i < n; ++i)
            v.insert(v.end(), {p[i].dX, p[i].dY, p[i].dZ});
    };
    EachFigure(dov, [&](TPlotCtl& plot, THeader* h) {
        const TSetLayer* l = h->nLayer < kLayerCount ? plot.lpLayer[h->nLayer] : nullptr;
        TFigure f;
        f.Key = FigureKindName(h) + " " +
                (l ? FromAnsi(std::string_view(l->szName, strnlen(l->szName, sizeof l->szName))) : "?") +
                " " + std::to_string(h->nColor);
        std::vector<double>& v = f.Values;
        switch (h->nType) {
        case BREL_LINE: {
            const TLine& x = *static_cast<TLine*>(h->lpData);
            v = {x.dX1, x.dY1, x.dZ1, x.dX2, x.dY2, x.dZ2};
            break;
        }
        case BREL_CIRCLE: {
            const TCircle& x = *static_cast<TCircle*>(h->lpData);
            v = {x.dX, x.dY, x.dZ, x.dR, x.dS1, x.dS2};
            break;
        }
        case BREL_ELLIPSE: {
            const TEllipse& x = *static_cast<TEllipse*>(h->lpData);
            v = {x.dX, x.dY, x.dZ, x.dR1, x.dR2, x.dRad, x.dS1, x.dS2};
            break;
        }
        case BREL_TEXT: {
            const TText& x = *static_cast<TText*>(h->lpData);
            v = {x.dX, x.dY, x.dHeight, x.dS};
            f.Key += " " + FromAnsi(std::string_view(x.lpStr ? x.lpStr : ""));
            break;
        }
        case BREL_SXFTEXT: {
            const TText_Struct& x = *static_cast<TText_Struct*>(h->lpData);
            v = {x.text_x, x.text_y, x.height, x.width, x.angle};
            f.Key += " " + FromAnsi(std::string_view(x.str, strnlen(x.str, sizeof x.str)));
            break;
        }
        case BREL_POLYLINE:
        case BREL_POLYGON: {
            const TPolyLine& x = *static_cast<TPolyLine*>(h->lpData);
            points(v, x.lpPoint, x.nN);
            break;
        }
        case BREL_HATCHSOLID: {
            const THatchSolid& x = *static_cast<THatchSolid*>(h->lpData);
            points(v, x.Outer.lpPoint, x.Outer.nN);
            for (int32_t k = 0; k < x.nHole && x.lpHole; ++k)
                points(v, x.lpHole[k].lpPoint, x.lpHole[k].nN);
            break;
        }
        case BREL_LINE2: {
            const TBrelLine2& x = *static_cast<TBrelLine2*>(h->lpData);
            v = {x.dX, x.dY, x.dZ, x.dS};
            break;
        }
        case BREL_POINT:
        case BREL_POINTZ: {
            const TPointX& x = *static_cast<TPointX*>(h->lpData);
            v = {x.dX, x.dY, x.dZ};
            break;
        }
        case BREL_POINTCLOUD: {
            const TBrelPointCloud& x = *static_cast<TBrelPointCloud*>(h->lpData);
            for (int32_t k = 0; x.lpPoint && k < x.nN; ++k)
                v.insert(v.end(), {x.lpPoint[k].Pnt.dX, x.lpPoint[k].Pnt.dY, x.lpPoint[k].Pnt.dZ});
            break;
        }
        default:
            break;
        }
        f.Key += " #" + std::to_string(v.size());
        r.push_back(std::move(f));
    });
    return r;
}

// A left-set text's place across its writing direction moved from the
// point it is anchored by to the bottom of its box (the box one height
// high): where a text written from its left end starts, short of the
// font's own offset of its base line from the box bottom.
struct TTextStart {
    std::string Text;
    double X = 0, Y = 0, Height = 0, Angle = 0;
    // Up across the writing direction (the drawing's axes are turned).
    void MoveUp(double by) {
        X += by * std::sin(Angle);
        Y -= by * std::cos(Angle);
    }
};

inline std::vector<TTextStart> LeftTextStarts(const std::string& dov) {
    std::vector<TTextStart> r;
    EachFigure(dov, [&](TPlotCtl&, THeader* h) {
        TTextStart t;
        int row = 0; // 0 bottom, 1 middle, 2 top
        if (h->nType == BREL_TEXT) {
            const TText& x = *static_cast<TText*>(h->lpData);
            if (x.nBase / 10 != 1)
                return;
            t = {FromAnsi(std::string_view(x.lpStr ? x.lpStr : "")), x.dX, x.dY, x.dHeight, x.dS};
            row = x.nBase % 10;
        } else if (h->nType == BREL_SXFTEXT) {
            const TText_Struct& x = *static_cast<TText_Struct*>(h->lpData);
            if (x.b_pnt < 1 || x.b_pnt > 9 || (x.b_pnt - 1) % 3 != 0)
                return;
            t = {FromAnsi(std::string_view(x.str, strnlen(x.str, sizeof x.str))), x.text_x, x.text_y,
                 x.height, x.angle / 57.29577951308232};
            row = (x.b_pnt - 1) / 3;
        } else {
            return;
        }
        t.MoveUp(-row * t.Height / 2);
        r.push_back(std::move(t));
    });
    return r;
}

// The figures of a that no figure of b matches (same key, every number
// within tol of its own), and those of b left over; each figure matches
// once.
inline std::pair<std::vector<TFigure>, std::vector<TFigure>> Unmatched(const std::vector<TFigure>& a,
                                                                       std::vector<TFigure> b, double tol) {
    std::multimap<std::string, size_t> byKey;
    for (size_t i = 0; i < b.size(); ++i)
        byKey.emplace(b[i].Key, i);
    std::vector<bool> used(b.size(), false);
    std::vector<TFigure> left;
    for (const TFigure& f : a) {
        bool found = false;
        const auto [lo, hi] = byKey.equal_range(f.Key);
        for (auto it = lo; it != hi && !found; ++it) {
            if (used[it->second])
                continue;
            const std::vector<double>& w = b[it->second].Values;
            bool same = w.size() == f.Values.size();
            for (size_t k = 0; same && k < w.size(); ++k)
                same = std::fabs(w[k] - f.Values[k]) <= tol * std::max(1.0, std::fabs(w[k]));
            if (same)
                found = used[it->second] = true;
        }
        if (!found)
            left.push_back(f);
    }
    std::vector<TFigure> rest;
    for (size_t i = 0; i < b.size(); ++i)
        if (!used[i])
            rest.push_back(std::move(b[i]));
    return {left, rest};
}

// FNV-1a of the bytes, as 16 hexadecimal digits: a recorded figure's
// description, a recorded drawing file.
inline std::string Hashed(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
    return s;
}

// What was recorded of a drawing's import: the result code, then a line a
// figure, its hashed description and its numbers separated by tabs; before
// the figures, where recorded, the drawing file's hash ("bytes", tab, the
// hash) and the import's messages in order ("log", tab, the message).
struct TRecorded {
    int32_t Code = -1; // -1: nothing recorded
    std::string Bytes;
    std::vector<std::string> Log;
    std::vector<TFigure> Figures;
};

inline TRecorded Recorded(const std::filesystem::path& file) {
    std::ifstream in(file);
    TRecorded r;
    std::string line;
    if (!std::getline(in, line))
        return r;
    r.Code = std::stoi(line);
    while (std::getline(in, line)) {
        if (line.starts_with("bytes\t")) {
            r.Bytes = line.substr(6);
            continue;
        }
        if (line.starts_with("log\t")) {
            r.Log.push_back(line.substr(4));
            continue;
        }
        std::istringstream fields(line);
        TFigure f;
        std::getline(fields, f.Key, '\t');
        for (std::string v; std::getline(fields, v, '\t');) {
            double d = 0;
            std::from_chars(v.data(), v.data() + v.size(), d);
            f.Values.push_back(d);
        }
        r.Figures.push_back(std::move(f));
    }
    return r;
}

inline std::string Listed(const std::vector<TFigure>& f) {
    std::string s;
    for (size_t i = 0; i < f.size() && i < 12; ++i) {
        s += "  " + f[i].Key;
        for (size_t k = 0; k < f[i].Values.size() && k < 6; ++k)
            s += " " + std::to_string(f[i].Values[k]);
        s += "\n";
    }
    return s;
}

} // namespace kel::dxftest
