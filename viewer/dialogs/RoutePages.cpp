#include "viewer/dialogs/RoutePages.h"

#include "viewer/earthwork/OdnDataReaders.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/scene3d/RDMST.h"

#include "core/records/TeskHei.h"
#include "engine/roaddata/HeiData.h"

#include <algorithm>
#include <cmath>

namespace kel {

const char* const kFixedLineKinds[5] = {"実線(白)", "破線(白)", "実線(黄)", "破線(黄)", "線なし"};

namespace {

std::string FoldAscii(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

const std::vector<std::string>* NamesOf(const TRDMST& M, std::int32_t nID) {
    return const_cast<TRDMST&>(M).GetListNames(nID);
}

} // namespace

std::int32_t GblIndexOf(const TRDMST& Gbl, const TRDMST& Lcl, std::int32_t nID, std::int32_t Local) {
    return Gbl.Get_SelfIndex(Lcl, nID, Local);
}

std::int32_t LclIndexOf(const TRDMST& Gbl, const TRDMST& Lcl, std::int32_t nID, std::int32_t Global) {
    return Lcl.Get_SelfIndex(Gbl, nID, Global);
}

void MakeComboItemsDistinct(std::vector<std::string>& Items) {
    std::vector<std::string> folded;
    folded.reserve(Items.size());
    for (auto& item : Items) {
        std::string f = FoldAscii(item);
        while (std::find(folded.begin(), folded.end(), f) != folded.end()) {
            item += sFullWidthSpace;
            f += sFullWidthSpace;
        }
        folded.push_back(f);
    }
}

std::vector<std::string> MstComboItems(const TRDMST& Gbl, std::int32_t nID) {
    std::vector<std::string> items;
    if (nID == kMstWLine)
        items.assign(kFixedLineKinds, kFixedLineKinds + kFixedLineKindCount);
    if (const auto* names = NamesOf(Gbl, nID))
        items.insert(items.end(), names->begin(), names->end());
    MakeComboItemsDistinct(items);
    return items;
}

std::string LocalEntryName(const TRDMST& Lcl, std::int32_t nID, std::int32_t Ref) {
    if (Ref >= 0)
        return {};
    const std::int64_t idx = -static_cast<std::int64_t>(Ref) - 1;
    const auto* names = NamesOf(Lcl, nID);
    if (!names || idx >= static_cast<std::int64_t>(names->size()))
        return {};
    return (*names)[static_cast<std::size_t>(idx)];
}

int MstRefMark(const TRDMST& Gbl, const TRDMST& Lcl, std::int32_t nID, std::int32_t Ref) {
    if (Ref >= 0)
        return 0;
    const std::string name = LocalEntryName(Lcl, nID, Ref);
    const auto* names = NamesOf(Gbl, nID);
    if (names && std::find(names->begin(), names->end(), name) != names->end())
        return 1;
    return 2;
}

int MstNoteMarks(const TRDMST& Gbl, const TRDMST& Lcl, std::int32_t nID,
                 const std::vector<std::int32_t>& Refs) {
    int marks = 0;
    for (std::int32_t r : Refs) {
        marks |= MstRefMark(Gbl, Lcl, nID, r);
        if (marks == 3)
            break;
    }
    return marks;
}

int ImgNoteMarks(const std::vector<std::int32_t>& States) {
    int marks = 0;
    for (std::int32_t s : States) {
        if (s == 2)
            marks |= 1;
        if (s == 1 || s == -1)
            marks |= 2;
    }
    return marks;
}

std::int32_t LStyleToRef(const TRDMST& Gbl, const TRDMST& Lcl, std::int32_t LStyle) {
    std::int32_t ref = LStyle + 4;
    if (ref < 0)
        return 0; // a kind below the fixed kinds reads as the first
    if (ref > 4) {
        const std::int32_t g = GblIndexOf(Gbl, Lcl, kMstWLine, LStyle - 1);
        ref = g < 0 ? g : g + kFixedLineKindCount;
    }
    return ref;
}

std::int32_t RefToLStyle(const TRDMST& Gbl, const TRDMST& Lcl, std::int32_t Pos, std::int32_t Old) {
    if (Pos < 0)
        return Old;
    if (Pos < kFixedLineKindCount)
        return Pos - 4;
    return LclIndexOf(Gbl, Lcl, kMstWLine, Pos - kFixedLineKindCount) + 1;
}

void AddStaRange(TStaRanges& Ranges, double s, double e) {
    if (e < s)
        std::swap(s, e);
    Ranges.emplace_back(s, e);
    std::sort(Ranges.begin(), Ranges.end());
    TStaRanges merged;
    for (const auto& r : Ranges) {
        if (!merged.empty() && r.first <= merged.back().second + kStaRangeEps)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    Ranges.swap(merged);
}

void JoinRangeGaps(TStaRanges& Ranges, double ConnectLen) {
    if (!(ConnectLen > 0))
        return;
    for (std::size_t i = Ranges.size(); i-- > 1;) {
        if (Ranges[i].first - Ranges[i - 1].second <= ConnectLen) {
            Ranges[i - 1].second = Ranges[i].second;
            Ranges.erase(Ranges.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void DropShortRanges(TStaRanges& Ranges, double SkipLen) {
    if (!(SkipLen > 0))
        return;
    for (std::size_t i = Ranges.size(); i-- > 0;)
        if (Ranges[i].second - Ranges[i].first <= SkipLen)
            Ranges.erase(Ranges.begin() + static_cast<std::ptrdiff_t>(i));
}

TStaRanges EmbankmentRangesOfModel(const TOrvODNNRData& Model, int lr, double s, double e) {
    TStaRanges out;
    if (lr < 0 || lr > 1)
        return out;
    auto clamp = [&](double x) { return std::min(e, std::max(s, x)); };
    const TAONrFixHeadList& fix = Model.Items(lr).NrFixHead();
    for (int g = 0; g < fix.Count(); ++g) {
        const TAONrFixHeads& h = fix.GetItems(g);
        if (h.IsNrNone() || h.EarthDir() != 0)
            continue;
        for (int k = 0; k + 1 < h.Count(); ++k)
            if (h.GetItems(k).EarthDir() == 0 && h.GetItems(k + 1).EarthDir() == 0)
                AddStaRange(out, clamp(h.GetItems(k).Sta()), clamp(h.GetItems(k + 1).Sta()));
    }
    return out;
}

TStaRanges EmbankmentRanges(TRDRouteData& Route, int lr, double s, double e) {
    TStaRanges out;
    if (Route.NoriModeIdx() != 0) {
        const TRDRouteServices* sv = Route.Services();
        auto* readers = sv ? dynamic_cast<TOdnDataReaders*>(sv->Readers) : nullptr;
        const TOrvODNNRData* m = readers ? readers->Model(Route) : nullptr;
        return m ? EmbankmentRangesOfModel(*m, lr, s, e) : out;
    }
    THeiData* hei = Route.GetNoriHei_Mori(lr);
    if (!hei || hei->BlockCount() < 1)
        return out;
    TTeskHEI_BLOCK* b = hei->GetBlocks(0);
    if (!b || b->NN <= 0 || !b->DATA)
        return out;
    auto clamp = [&](double x) { return std::min(e, std::max(s, x)); };
    for (std::int32_t i = 0; i < b->NN; ++i)
        AddStaRange(out, clamp(b->DATA[i].lsta1), clamp(b->DATA[i].lsta2));
    return out;
}

void PlaceEmbankmentGuards(TGuardInfo& Rows, const TAutoGuardInfo& Info, TStaRanges Ranges[2],
                           const std::int32_t Kind[2]) {
    for (int lr = 0; lr < 2; ++lr) {
        JoinRangeGaps(Ranges[lr], Info.ConnectLen);
        DropShortRanges(Ranges[lr], Info.SkipLen);
    }
    if (Info.Overwrite)
        Rows.Clear();
    for (int lr = 0; lr < 2; ++lr) {
        if (!Info.ValidFlg[lr])
            continue;
        const TGuardInfoRec& t = Info.GuardInfo[lr];
        for (const auto& r : Ranges[lr]) {
            if (std::fabs(r.second - r.first) < kStaRangeEps)
                continue;
            TGuardInfoRec* row = Rows.GetItem(Rows.Add());
            row->GStyle = Kind[lr];
            row->FkIndex = t.FkIndex;
            row->Dist = t.Dist;
            row->GPos = t.GPos;
            row->SSta = r.first;
            row->ESta = r.second;
            row->bErase = 0;
        }
    }
}

} // namespace kel
