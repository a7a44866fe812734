/*
 * Holds the slope settings and the generated slope layers of a route, one object for a side, and
 * turns the first into the second. ConfigToData reduces the editable styles and patterns to
 * working copies; MakeEarthAuto then builds the layers against the ground meshes, or rebuilds just
 * their faces when a hash of points, patterns, styles and ground has not changed. The working
 * copies therefore have to be current before generation, and the rounding ranges are worked out
 * before the layers. Save and load share one fixed field order. A list is read into a fresh object
 * and swapped in on success.
 */
#include "viewer/slopegen/OrvODNNorimen20.h"

#include <array>

#include "core/base/ByteView.h"
#include "core/base/CacheStream.h"
#include "core/base/Stream.h"
#include "core/values/StaRange.h"
#include "core/values/ToleranceMath.h"
#include "engine/render/Lookup3.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxExports.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kel {

namespace {

// One callback shared by the whole program. As a local static it is built on the first call,
// whatever the order in which other statics are set up.
TBusyTextProc& BusyProc() {
    static TBusyTextProc proc;
    return proc;
}

// Gives the saved form of an object as bytes, so that the AssignConfig methods can detect a change
// by comparing two forms instead of field by field.
std::vector<std::uint8_t> BytesOf(const std::function<void(TStream&)>& Writer) {
    TMemoryStream m;
    Writer(m);
    return m.Bytes();
}

template <class L> void CopyByStream(L& Dest, const L& Src) {
    if (&Dest == &Src)
        return;
    TMemoryStream m;
    Src.SaveToStream(m);
    // Writing leaves the position at the end; without the step back the load would find nothing to
    // read.
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

// Rows keep their stations as given; these set the smaller and the larger.
void SetRange(TAOPtnDataBase& R, double ASta1, double ASta2) {
    R.SetSta1(ASta1);
    R.SetSta2(ASta2);
}

// Run after loading, since stored bits can form a NaN or an infinity. A NaN compares false with
// everything, which would upset sorting and range tests later. The rounding lengths at both ends
// are checked along with the raw stations.
void CheckPatternStations(const TAOPtnStdNoriList& L) {
    for (int i = 0; i < L.Count(); ++i) {
        const TAOPtnStdNoriData* r = L.GetItems(i);
        if (!std::isfinite(r->RawSta1()) || !std::isfinite(r->RawSta2()) ||
            !std::isfinite(r->GetDispEarthRoundLen(0)) || !std::isfinite(r->GetDispEarthRoundLen(1)))
            throw EReadError("slope pattern row " + std::to_string(i) + " with a station that is not finite");
    }
}

// Null stands for an index that names no style; MergeSamePattern then never counts the row as
// equal to its reference.
const TAONoriMstData* StyleAt(const TAONoriMstList& AMst, int i) {
    return i >= 0 && i < AMst.Count() ? &AMst.GetItems(i) : nullptr;
}

// Copies styles of one list into another on first use.
class TMstIndexMap {
public:
    TMstIndexMap(const TAONoriMstList& ASrc, TAONoriMstList& ADest) : FSrc(ASrc), FDest(ADest) {}
    // Rows that share a style in the source share one copy in the destination. Rows naming styles
    // 3, 1, 3 add two copies, and the third row gets the index given to the first. The map lives
    // for one call of its user, so a later call copies the styles again.
    int MapIndex(int i) {
        for (const auto& p : FPairs)
            if (p.first == i)
                return p.second;
        const int k = FDest.Add();
        FDest.GetItems(k).Assign(FSrc.IndexOfData(i));
        FPairs.emplace_back(i, k);
        return k;
    }

private:
    const TAONoriMstList& FSrc;
    TAONoriMstList& FDest;
    std::vector<std::pair<int, int>> FPairs;
};

// Stored paths may use backslashes, which the file functions here would take as part of a name.
std::string MappedPath(std::string AName) {
    std::replace(AName.begin(), AName.end(), '\\', '/');
    return AName;
}

// The existing file of that name, its name compared without case in its
// folder when the exact name is missing; empty when there is none.
std::string ExistingFile(const std::string& AName) {
    if (win::FileExists(AName))
        return AName;
    // For a bare name the folder is empty: the search then runs in "./", while the result is still
    // put together without a folder.
    const std::string folder = win::ExtractFilePath(AName);
    std::vector<std::string> found =
        win::FindNamesNoCase(folder.empty() ? "./" : folder, win::ExtractFileName(AName));
    // Several names can differ in case alone; sorting makes the choice the same on every run. Of
    // "Road.x" and "ROAD.x" the second comes first, capitals sorting before small letters.
    std::sort(found.begin(), found.end());
    for (const std::string& n : found)
        if (win::FileExists(folder + n))
            return folder + n;
    return {};
}

// Plain function with an untyped context, as the mesh loader calls it. The context has to be a
// TDwaDelaunayList, which is what LoadFromGrdFile passes.
void ReadMeshList(void* AContext, TStream& S) {
    static_cast<TDwaDelaunayList*>(AContext)->LoadFromStream(S);
}

} // namespace

void SetSlopeBusyTextProc(TBusyTextProc AProc) {
    BusyProc() = std::move(AProc);
}

// Does nothing until a callback has been set, so callers need not test for one.
void SlopeBusyText(const std::string& AText) {
    if (BusyProc())
        BusyProc()(AText);
}

TGUID TGUID::Create() {
    std::random_device rd;
    // Two draws of the random device are joined into one 64-bit seed; two outputs of the generator
    // then fill the 128 bits of the id.
    std::mt19937_64 g((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    TGUID id;
    const std::uint64_t a = g(), b = g();
    id.Data1 = static_cast<std::uint32_t>(a);
    id.Data2 = static_cast<std::uint16_t>(a >> 32);
    // Version 4, variant 1.
    id.Data3 = static_cast<std::uint16_t>(((a >> 48) & 0x0FFFu) | 0x4000u);
    // The bytes are taken from b by shifting, lowest first, so the result does not depend on the
    // byte order of the machine.
    for (std::size_t i = 0; i < 8; ++i)
        id.Data4[i] = static_cast<std::uint8_t>(b >> (8 * i));
    // Keeps the low six bits and sets the top two to binary 10: 0xFF becomes 0xBF and 0x00 becomes
    // 0x80.
    id.Data4[0] = static_cast<std::uint8_t>((id.Data4[0] & 0x3Fu) | 0x80u);
    return id;
}

// --- pattern conversion ---

const TAONoriMstData& FindMstDataAtSta(const TAONoriMstList& AMst, const TAOPtnStdNoriList& APtn,
                                       double ASta) {
    // A row covering the station decides the style; a negative result means no row does, and the
    // default index of the list applies.
    const int r = APtn.FindSta(ASta);
    const int idx = r >= 0 ? APtn.GetItems(r)->DataIndex() : APtn.DataIndex();
    return AMst.IndexOfData(idx);
}

// Drops the styles that neither the default nor a row names, and renumbers the references. With
// five styles of which 1 and 3 are named, styles 4, 2 and 0 are deleted, index 1 becomes 0 and
// index 3 becomes 1. The rows are left sorted by station.
void PackMstList(TAONoriMstList& AMst, TAOPtnStdNoriList& APtn) {
    APtn.Sort();
    std::vector<int> kept;
    const auto use = [&](int i) {
        if (i >= 0 && i < AMst.Count())
            kept.push_back(i);
    };
    use(APtn.DataIndex());
    for (int i = 0; i < APtn.Count(); ++i)
        use(APtn.GetItems(i)->DataIndex());
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    // Thrown before a style is deleted, so the style list is still whole when a caller catches
    // this.
    if (kept.empty())
        throw EKelError("the slope patterns name no style of the slope style list (" +
                        std::to_string(AMst.Count()) + " styles)");
    // Runs from the end so that a deletion does not move the styles still to be tested.
    for (int i = AMst.Count() - 1; i >= 0; --i)
        if (!std::binary_search(kept.begin(), kept.end(), i))
            AMst.Delete(i);
    // The position in the sorted kept list equals the new index, since the remaining styles keep
    // their order. An index that was outside the list becomes -1.
    const auto pos = [&](int i) {
        const auto it = std::lower_bound(kept.begin(), kept.end(), i);
        return it != kept.end() && *it == i ? static_cast<int>(it - kept.begin()) : -1;
    };
    APtn.SetDataIndex(pos(APtn.DataIndex()));
    for (int i = 0; i < APtn.Count(); ++i)
        APtn.GetItems(i)->SetDataIndex(pos(APtn.GetItems(i)->DataIndex()));
}

// Joins rows that say the same as what precedes them. The reference is the row before when it
// reaches this row's start, otherwise the default of the list. Rows 0 to 40 and 40 to 100 of equal
// style and earth kinds become 0 to 100 and an empty row at 100.
void MergeSamePattern(const TAONoriMstList& AMst, TAOPtnStdNoriList& APtn) {
    TAOPtnStdNoriData* prev = nullptr;
    for (int i = 0; i < APtn.Count(); ++i) {
        TAOPtnStdNoriData* r = APtn.GetItems(i);
        const TAONoriMstData* style = StyleAt(AMst, r->DataIndex());
        TMKHEarthTypes refKinds;
        const TAONoriMstData* refStyle;
        // IsRange gives 0 for a station inside a row, so this asks whether the previous row covers
        // the start of this one.
        if (prev && prev->IsRange(r->Sta1()) == 0) {
            refKinds = prev->ValidEarthType();
            refStyle = StyleAt(AMst, prev->DataIndex());
        } else {
            refKinds = APtn.ValidEarthType();
            refStyle = StyleAt(AMst, APtn.DataIndex());
            prev = nullptr;
        }
        // Styles are compared by content, not by index, so two copies of one style also merge. A
        // missing style on either side prevents the merge.
        if (r->ValidEarthType() == refKinds && style && refStyle && style->SameData(*refStyle)) {
            const double end = r->Sta2();
            if (prev) {
                // The absorbed row shrinks to no length at its end while the earlier row grows
                // over it and takes over its end rounding. The earlier row stays the reference for
                // the next one.
                SetRange(*r, end, end);
                SetRange(*prev, prev->Sta1(), end);
                prev->SetDispIsEarthRound(1, r->GetDispIsEarthRound(1));
                prev->SetDispEarthRoundLen(1, r->GetDispEarthRoundLen(1));
                r = prev;
            } else if (r->GetIsEarthRound(1)) {
                // The row equals the default, yet its rounding at the end must survive, so just
                // that stretch is kept: a row 0 to 100 with a rounding of 5 becomes 95 to 100.
                SetRange(*r, end - r->GetEarthRoundLen(1), end);
                r->SetDispIsEarthRound(0, false);
            } else {
                // Equal to the default and without end rounding, the row has nothing to add. It is
                // emptied, and the next row is again compared with the default.
                SetRange(*r, end, end);
                r = nullptr;
            }
        }
        prev = r;
    }
    // Rows are removed after the loop, not in it: prev points at a row, and the loop counts by
    // index.
    APtn.DeleteOverlap();
}

// Puts the flat earth in front of the rows of both other kinds. Flat rows A and B and an existing
// row M give A, B, M and one newly initialised row of the kind. The shoulder is replaced, and the
// end of the earth and the wall are reset.
void FlatEarthToMoriKiri(TAONoriMstData& AMstData) {
    const TAOEarth& flat = AMstData.GetEarth(mkFlat);
    for (int mk = mkMori; mk <= mkKiri; ++mk) {
        TAOEarth& e = AMstData.GetEarth(mk);
        e.Hogo().Assign(flat.Hogo());
        TAOERSlpList& rows = e.ERSlpList();
        // Flat rows already present are removed first, otherwise they would stand beside the ones
        // inserted below. The backward run keeps the remaining indices valid.
        for (int i = rows.Count() - 1; i >= 0; --i)
            if (rows.GetItems(i).Data()->TypeOfEarth == mkFlat)
                rows.Delete(i);
        rows.GetItems(rows.Add()).InitData(mk);
        // Inserting at 0 turns the order round, so the flat rows are taken last to first to end up
        // in their own order.
        for (int j = flat.ERSlpList().Count() - 1; j >= 0; --j) {
            rows.Insert(0);
            rows.GetItems(0).Assign(flat.ERSlpList().GetItems(j));
        }
        e.EndOfEarth().Clear();
        e.WallEarth()->InitData();
    }
}

void ConvertFlatPattern(TAONoriMstList& AMst, TAOPtnStdNoriList& APtn) {
    std::vector<int> styles;
    // A style shared by several rows is listed once. Converting it again would append a further
    // initial row to both kinds.
    const auto add = [&](int i) {
        if (std::find(styles.begin(), styles.end(), i) == styles.end())
            styles.push_back(i);
    };
    // The default of the list and the rows are treated alike: the flat bit gives way to fill and
    // cut together, and the style is noted for conversion.
    if ((APtn.ValidEarthType() & kEarthFlat) != 0) {
        add(APtn.DataIndex());
        APtn.SetValidEarthType(kEarthFill | kEarthCut);
    }
    for (int i = 0; i < APtn.Count(); ++i) {
        TAOPtnStdNoriData* r = APtn.GetItems(i);
        if ((r->ValidEarthType() & kEarthFlat) != 0) {
            add(r->DataIndex());
            r->SetValidEarthType(kEarthFill | kEarthCut);
        }
    }
    for (int i : styles)
        if (i >= 0 && i < AMst.Count())
            FlatEarthToMoriKiri(AMst.GetItems(i));
}

// --- one side ---

TOrvODNnorimenData::TOrvODNnorimenData(TOrvODNnorimenList* AOwner) : FOwner(AOwner) {
    // Both layer lists exist from construction on, and the other methods use them without a null
    // test.
    for (int mk = 0; mk < 2; ++mk) {
        FEarthList[static_cast<std::size_t>(mk)] = std::make_unique<TaoStdEarthList>(this);
        FEarthList[static_cast<std::size_t>(mk)]->InitData(0, mk);
    }
}

TOrvODNnorimenData::~TOrvODNnorimenData() = default;

// Null for a side that stands alone, without a list; MakeHogoRound tests for that.
const TOrvODNnorimenInfo* TOrvODNnorimenData::DataInfo() const {
    return FOwner ? &FOwner->ConfigInfo() : nullptr;
}

// The side number is held here and in both layer lists. Changing it through this method keeps the
// three equal.
void TOrvODNnorimenData::SetLR(int v) {
    FLR = v;
    for (auto& l : FEarthList)
        l->FLr = v;
}

// Resets the configuration alone; the working copies stay until Clear or the next ConfigToData.
void TOrvODNnorimenData::InitData() {
    FConfigMstNorimen.InitData();
    FConfigPtnNorimen.Clear();
    FConfigNoneNorimen.Clear();
}

// Empties configuration, working copies, layers and rounding. The reference points and the side
// number are left, which is why AssignNorimen clears the points itself.
void TOrvODNnorimenData::Clear() {
    ClearHash();
    FConfigMstNorimen.InitData();
    FMstNorimen.InitData();
    FConfigPtnNorimen.Clear();
    FPtnNorimen.Clear();
    for (auto& l : FEarthList)
        l->Clear();
    FHogoRound.Clear();
    InitData();
}

// Drops what generation produced, along with the points and the hash that stood for it. Styles and
// patterns stay, so the side can be generated again from new points.
void TOrvODNnorimenData::ClearData() {
    ClearHash();
    FRefPoint.Clear();
    for (auto& l : FEarthList)
        l->Clear();
    FHogoRound.Clear();
}

// Copies through the saved form. The owner is not part of that form, so this side keeps belonging
// to its own list.
void TOrvODNnorimenData::Assign(const TOrvODNnorimenData& ASrc) {
    if (&ASrc == this)
        return;
    TMemoryStream m;
    // Saving numbers points and vertices; the data stay as they are.
    const_cast<TOrvODNnorimenData&>(ASrc).SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

// Copies the configuration and the working copies, but the result reports a change in the
// configuration alone. On a change the hash is dropped, so the next MakeEarthAuto does not rely on
// the old layers.
bool TOrvODNnorimenData::AssignConfig(const TOrvODNnorimenData& ASrc) {
    const auto config = [](const TOrvODNnorimenData& d) {
        return BytesOf([&](TStream& S) {
            d.FConfigMstNorimen.SaveToStream(S);
            d.FConfigPtnNorimen.SaveToStream(S);
            d.FConfigNoneNorimen.SaveToStream(S);
        });
    };
    // Compared before anything is copied; afterwards both forms would be equal.
    const bool changed = config(ASrc) != config(*this);
    if (changed)
        ClearHash();
    if (&ASrc == this)
        return changed;
    FConfigMstNorimen.Assign(ASrc.FConfigMstNorimen);
    CopyByStream(FConfigPtnNorimen, ASrc.FConfigPtnNorimen);
    CopyByStream(FConfigNoneNorimen, ASrc.FConfigNoneNorimen);
    FMstNorimen.Assign(ASrc.FMstNorimen);
    CopyByStream(FPtnNorimen, ASrc.FPtnNorimen);
    CopyByStream(FNoneNorimen, ASrc.FNoneNorimen);
    return changed;
}

// Takes over another side for a stretch of the route: the points are limited to dSta1 to dSta2,
// while the patterns, rounding and layers are handed over without that limit.
bool TOrvODNnorimenData::AssignNorimen(double dSta1, double dSta2, const TOrvODNnorimenData& ASrc) {
    Clear();
    SetLR(ASrc.FLR);
    AssignConfig(ASrc);
    FRefPoint.Clear();
    ASrc.FRefPoint.CopyPoints(dSta1, dSta2, FRefPoint);
    FHogoRound.Assign(ASrc.FHogoRound);
    for (std::size_t k = 0; k < 2; ++k)
        FEarthList[k]->AssignEarthData(*ASrc.FEarthList[k]);
    return true;
}

// The order of the fields is the format, and LoadFromStream reads them in the same order. The
// reader accepts an end after the layers or after a later field, so a new field belongs at the
// very end.
void TOrvODNnorimenData::SaveToStream(TStream& S) {
    WriteBlock(S, [&](TStream& B) { FConfigMstNorimen.SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FConfigPtnNorimen.SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FMstNorimen.SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FPtnNorimen.SaveToStream(B); });
    WriteValue(S, static_cast<std::int32_t>(FLR));
    // Opens the numbering of the points, which has to stay in force while the rounding and both
    // layer lists are written; EndSaveStream closes it after them.
    WriteBlock(S, [&](TStream& B) { FRefPoint.BeginSaveStream(B); });
    WriteBlock(S, [&](TStream& B) { FHogoRound.SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FEarthList[0]->SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FEarthList[1]->SaveToStream(B); });
    FRefPoint.EndSaveStream();
    WriteValue(S, FHashCode);
    WriteBoolean(S, FIsCalcBezier);
    WriteBlock(S, [&](TStream& B) { FNoneNorimen.SaveToStream(B); });
    WriteValue(S, static_cast<std::int32_t>(FDataType));
    WriteBlock(S, [&](TStream& B) { FConfigNoneNorimen.SaveToStream(B); });
}

// Reads what SaveToStream wrote, replacing the contents. An exception leaves the side partly
// filled, so the list loads into a fresh object before it gives up its own data.
void TOrvODNnorimenData::LoadFromStream(TStream& S) {
    Clear();
    ReadBlockChecked(S, [&](TStream& B) { FConfigMstNorimen.LoadFromStream(B); });
    ReadBlockChecked(S, [&](TStream& B) { FConfigPtnNorimen.LoadFromStream(B); });
    ReadBlockChecked(S, [&](TStream& B) { FMstNorimen.LoadFromStream(B); });
    ReadBlockChecked(S, [&](TStream& B) { FPtnNorimen.LoadFromStream(B); });
    CheckPatternStations(FConfigPtnNorimen);
    CheckPatternStations(FPtnNorimen);
    std::int32_t lr = 0;
    ReadValue(S, lr);
    // Checked before use, because ReverseSta computes 1 - FLR and would give a side that does not
    // exist for other values.
    if (lr < 0 || lr > 1)
        throw EReadError("side " + std::to_string(lr) + " unknown");
    SetLR(lr);
    // The layers are read while the points are open for loading. That state has to be closed on
    // both ways out, hence the handler that closes and throws on.
    try {
        ReadBlockChecked(S, [&](TStream& B) { FRefPoint.BeginLoadStream(B); });
        CheckPointStations(FRefPoint);
        ReadBlockChecked(S, [&](TStream& B) { FHogoRound.LoadFromStream(B); });
        ReadBlockChecked(S, [&](TStream& B) { FEarthList[0]->LoadFromStream(B); });
        ReadBlockChecked(S, [&](TStream& B) { FEarthList[1]->LoadFromStream(B); });
    } catch (...) {
        FRefPoint.EndLoadStream();
        throw;
    }
    FRefPoint.EndLoadStream();
    // From here on the fields are optional: data that end early are accepted, and the fields not
    // present keep the value they had.
    if (!IsStreamEnd(S))
        ReadValue(S, FHashCode);
    if (!IsStreamEnd(S))
        FIsCalcBezier = ReadBoolean(S);
    if (!IsStreamEnd(S)) {
        ReadBlockChecked(S, [&](TStream& B) { FNoneNorimen.LoadFromStream(B); });
        CheckPatternStations(FNoneNorimen);
    }
    if (!IsStreamEnd(S)) {
        std::int32_t t = 0;
        ReadValue(S, t);
        // Tested while still a plain number, so that no value outside the enumeration is stored.
        if (t < ndt_None || t > ndt_Flat)
            throw EReadError("side data kind " + std::to_string(t) + " unknown");
        FDataType = static_cast<TNorimenDataType>(t);
    }
    if (!IsStreamEnd(S)) {
        ReadBlockChecked(S, [&](TStream& B) { FConfigNoneNorimen.LoadFromStream(B); });
        CheckPatternStations(FConfigNoneNorimen);
    }
}

// Turns the four pattern lists round within the given stations and exchanges side 0 with side 1.
// Points and layers are not turned here.
void TOrvODNnorimenData::ReverseSta(double ssta, double esta) {
    FConfigPtnNorimen.ReverseSta(ssta, esta);
    FConfigNoneNorimen.ReverseSta(ssta, esta);
    FPtnNorimen.ReverseSta(ssta, esta);
    FNoneNorimen.ReverseSta(ssta, esta);
    SetLR(1 - FLR);
}

void TOrvODNnorimenData::ShiftSta(double OldSta, double NewSta) {
    FConfigPtnNorimen.ShiftSta(OldSta, NewSta);
    FConfigNoneNorimen.ShiftSta(OldSta, NewSta);
    FPtnNorimen.ShiftSta(OldSta, NewSta);
    FNoneNorimen.ShiftSta(OldSta, NewSta);
}

// Makes the working copies that generation reads. The configuration is touched too: its rows are
// sorted and its unused styles dropped. The later steps change the copies alone, so the user's
// flat patterns and separate rows stay as entered.
void TOrvODNnorimenData::ConfigToData() {
    PackMstList(FConfigMstNorimen, FConfigPtnNorimen);
    FMstNorimen.Assign(FConfigMstNorimen);
    CopyByStream(FPtnNorimen, FConfigPtnNorimen);
    FPtnNorimen.DeleteOverlap();
    MergeSamePattern(FMstNorimen, FPtnNorimen);
    // After the merge, because joining rows changes their length and the end rounding they carry.
    for (int i = 0; i < FPtnNorimen.Count(); ++i)
        FPtnNorimen.GetItems(i)->ChkValidRoundLen();
    // Packed a second time, since a merge can remove the last row that named a style.
    PackMstList(FMstNorimen, FPtnNorimen);
    // Follows the packing, so that just the styles still in use are converted.
    ConvertFlatPattern(FMstNorimen, FPtnNorimen);
    for (int mk = 0; mk < 2; ++mk) {
        int& limit = FEarthList[static_cast<std::size_t>(mk)]->FEnabledNrKdn;
        // At least 10 tiers, or two more than the longest row list of this kind: 5 rows leave 10,
        // 12 rows give 14. The flat rows have been inserted by now and are counted.
        limit = 10;
        for (int i = 0; i < FMstNorimen.Count(); ++i)
            limit = std::max(limit, FMstNorimen.GetItems(i).GetEarth(mk).ERSlpList().Count() + 2);
    }
}

const TAONoriMstData& TOrvODNnorimenData::FindStdEarth(double dSta) const {
    return FindMstDataAtSta(FMstNorimen, FPtnNorimen, dSta);
}

// Cuts the configured patterns to the range and fills the holes with the default. For the range 0
// to 100, rows 20 to 40 and 60 to 120 give 20 to 40 and 60 to 100, with fillers 40 to 60 and 0 to
// 20. The configured rows have to be in station order, because gaps are measured between
// neighbours.
void TOrvODNnorimenData::MakeNorimenPattern(double ASta1, double ASta2, TAONoriMstList& AMst,
                                            TAOPtnStdNoriList& APtn) const {
    AMst.Clear();
    APtn.Clear();
    TMstIndexMap map(FConfigMstNorimen, AMst);
    bool startCovered = false, endCovered = false;
    for (int i = 0; i < FConfigPtnNorimen.Count(); ++i) {
        const TAOPtnStdNoriData* r = FConfigPtnNorimen.GetItems(i);
        const int a = r->IsRange(ASta1), b = r->IsRange(ASta2);
        // Both ends of the range lie on the same side of the row, so they do not meet. A product
        // of 0 or less means that the row holds an end or lies between them.
        if (a * b > 0)
            continue;
        TAOPtnStdNoriData* row = APtn.GetItems(APtn.Add(r->Sta1(), r->Sta2()));
        row->Assign(*r);
        row->SetDataIndex(map.MapIndex(r->DataIndex()));
        row->SetValidEarthType(r->ValidEarthType());
        double s1 = r->Sta1(), s2 = r->Sta2();
        if (a == 0) {
            s1 = ASta1;
            startCovered = true;
        }
        if (b == 0) {
            s2 = ASta2;
            endCovered = true;
        }
        SetRange(*row, s1, s2);
    }
    std::vector<int> fillers;
    const auto filler = [&](double s1, double s2) { fillers.push_back(APtn.Add(s1, s2)); };
    if (APtn.Count() == 0) {
        filler(ASta1, ASta2);
    } else {
        if (!endCovered)
            filler(APtn.GetItems(APtn.Count() - 1)->Sta2(), ASta2);
        // Compares neighbouring rows and fills a gap between them; a difference under 0.5e-6
        // counts as touching.
        for (int i = APtn.Count() - 2; i >= 0; --i) {
            const double e = APtn.GetItems(i)->Sta2(), s = APtn.GetItems(i + 1)->Sta1();
            if (std::fabs(e - s) >= 0.5e-6)
                filler(e, s);
        }
        if (!startCovered)
            filler(ASta1, APtn.GetItems(0)->Sta1());
    }
    // Mapped even when there are no fillers, so the result holds at least the default style.
    const int def = map.MapIndex(FConfigPtnNorimen.DataIndex());
    for (int k : fillers) {
        TAOPtnStdNoriData* row = APtn.GetItems(k);
        row->SetDataIndex(def);
        row->SetValidEarthType(FConfigPtnNorimen.ValidEarthType());
        row->SetDispIsEarthRound(0, false);
        row->SetDispIsEarthRound(1, false);
    }
    // A row that merely touches an end of the range can be cut to no length; such rows go here.
    APtn.DeleteZeroLen();
}

// Appends rows to the configuration together with copies of their styles. Rows shorter than 1e-6
// are passed over. The new rows are not sorted or checked against the present ones here.
void TOrvODNnorimenData::AddNorimenPattern(const TAONoriMstList& AMst, const TAOPtnStdNoriList& APtn) {
    TMstIndexMap map(AMst, FConfigMstNorimen);
    for (int i = 0; i < APtn.Count(); ++i) {
        const TAOPtnStdNoriData* r = APtn.GetItems(i);
        if (r->Sta2() - r->Sta1() < 1e-6)
            continue;
        TAOPtnStdNoriData* row = FConfigPtnNorimen.GetItems(FConfigPtnNorimen.Add(r->Sta1(), r->Sta2()));
        row->Assign(*r);
        row->SetDataIndex(map.MapIndex(r->DataIndex()));
    }
}

// Takes over just the default style of the other patterns. The former default stays in the style
// list until PackMstList finds it unused.
void TOrvODNnorimenData::AddStdNorimenPattPattern(const TAONoriMstList& AMst, const TAOPtnStdNoriList& APtn) {
    TMstIndexMap map(AMst, FConfigMstNorimen);
    FConfigPtnNorimen.SetDataIndex(map.MapIndex(APtn.DataIndex()));
}

// Closes the gaps between neighbouring rows with rounding. For rows 0 to 40 and 50 to 100 the gap
// is 10: if the first rounds at its end it becomes 0 to 50, else if the second rounds at its start
// it becomes 40 to 100, else the first is extended and its rounding switched on. The rounding
// length is set to the gap, not added to it.
void TOrvODNnorimenData::NorimenPatternInterpolate() {
    FConfigPtnNorimen.Sort();
    for (int i = 0; i < FConfigPtnNorimen.Count(); ++i) {
        TAOPtnStdNoriData* r = FConfigPtnNorimen.GetItems(i);
        // A row of this sort ends the whole pass, so gaps behind it stay open.
        if (r->IsNrNone())
            break;
        if (i == 0)
            continue;
        TAOPtnStdNoriData* p = FConfigPtnNorimen.GetItems(i - 1);
        if (std::fabs(p->Sta2() - r->Sta1()) < 0.5e-6)
            continue;
        const double g = std::fabs(p->Sta2() - r->Sta1());
        if (p->GetIsEarthRound(1)) {
            SetRange(*p, p->Sta1(), p->Sta2() + g);
            p->SetDispEarthRoundLen(1, g);
        } else if (r->GetIsEarthRound(0)) {
            SetRange(*r, r->Sta1() - g, r->Sta2());
            r->SetDispEarthRoundLen(0, g);
        } else {
            SetRange(*p, p->Sta1(), p->Sta2() + g);
            p->SetDispIsEarthRound(1, true);
            p->SetDispEarthRoundLen(1, g);
        }
    }
}

// Goes to the working list, not the configuration, so the range lasts until ClearStructNone or a
// full MakeEarthAuto.
void TOrvODNnorimenData::AddNoneNorimen(double ASta1, double ASta2) {
    FNoneNorimen.Add(ASta1, ASta2);
}

// Returns the working list to the configured ranges; those added by AddNoneNorimen are lost.
void TOrvODNnorimenData::ClearStructNone() {
    FNoneNorimen.Clear();
    for (int i = 0; i < FConfigNoneNorimen.Count(); ++i) {
        const TAOPtnStdNoriData* r = FConfigNoneNorimen.GetItems(i);
        FNoneNorimen.Add(r->Sta1(), r->Sta2());
    }
}

// Chains one hash through the points, the valid earth kinds, the rows, the styles and the ground,
// each part seeded with the value so far. The order of the meshes therefore counts too. Null
// meshes are skipped.
std::int32_t TOrvODNnorimenData::CalcHashCode(const std::vector<TDwaDelaunay*>& AGrdMesh) const {
    std::uint32_t h = static_cast<std::uint32_t>(FRefPoint.PntHashCode());
    const std::uint8_t vt = FPtnNorimen.ValidEarthType();
    h = hashlittle(&vt, 1, h);
    for (int i = 0; i < FPtnNorimen.Count(); ++i)
        h = static_cast<std::uint32_t>(FPtnNorimen.GetItems(i)->MakeHashCode(static_cast<std::int32_t>(h)));
    // The styles and the ground decide the tier counts too: a changed style
    // or ground must not take the faces-only path.
    TMemoryStream m;
    FMstNorimen.SaveToStream(m);
    const std::vector<std::uint8_t> bytes = m.Bytes();
    h = hashlittle(bytes.data(), bytes.size(), h);
    for (TDwaDelaunay* g : AGrdMesh) {
        if (!g)
            continue;
        const std::int32_t n = g->VertexCount();
        // The count goes in before the coordinates, so the same vertices divided differently among
        // meshes give another value, and an empty mesh still leaves a mark.
        h = hashlittle(&n, sizeof n, h);
        // Runs of vertices of a fixed length are hashed apart on the pool,
        // each seeded by the value so far, and their values then in order:
        // the same value for any number of workers.
        constexpr std::int32_t kRun = 1 << 15;
        // Rounded up to whole runs: 70000 vertices make 3 runs of 32768, 32768 and 4464, and 0
        // vertices make none.
        std::vector<std::uint32_t> runs(static_cast<std::size_t>((n + kRun - 1) / kRun));
        const std::uint32_t seed = h;
        ParallelFor(static_cast<std::int64_t>(runs.size()), 1, &dwaGetThreadPool(), [&](std::int64_t r) {
            const std::int32_t b = static_cast<std::int32_t>(r) * kRun, e = std::min(n, b + kRun);
            std::uint32_t v = seed;
            for (std::int32_t i = b; i < e; ++i) {
                // The vertex records lie apart in memory: the next ones are
                // fetched while this one is hashed.
                if (i + 8 < e)
                    __builtin_prefetch(g->GetVertex(i + 8));
                const dVertex& p = *g->GetVertex(i);
                // The coordinates are copied out so that nothing else in the vertex record enters
                // the hash.
                const double xyz[3] = {p.x, p.y, p.z};
                v = hashlittle24(xyz, v);
            }
            // Each run writes its own slot, so the workers need no lock.
            runs[static_cast<std::size_t>(r)] = v;
        });
        if (!runs.empty())
            h = hashlittle(runs.data(), runs.size() * sizeof(std::uint32_t), h);
    }
    return static_cast<std::int32_t>(h);
}

// Finds the stretches where the shoulder passes from one earth kind to the other and lists them in
// pairs, one range for each kind. It builds trial shoulder layers, trims their boundary ranges by
// shoulder width, pairs them with the other kind, then joins and thins the result.
void TOrvODNnorimenData::MakeHogoRound(const std::vector<TDwaDelaunay*>& AGrdMesh) {
    FHogoRound.Clear();
    if (const TOrvODNnorimenInfo* info = DataInfo()) {
        FHogoRound.FIsEnabled = info->FIsHogoRound;
        FHogoRound.SetLen(info->FHogoRoundLen);
    }
    if (!FHogoRound.FIsEnabled)
        return;
    // A length above 100 is replaced by 5, not limited to 100.
    if (FHogoRound.FLen > 100)
        FHogoRound.SetLen(5.0);
    const double L = FHogoRound.FLen;
    // Probe layers of both kinds; the rounding list is empty meanwhile.
    std::array<std::unique_ptr<TaoStdEarthList>, 2> probe;
    std::array<TStaRange, 2> T, E;
    for (int mk = 0; mk < 2; ++mk) {
        probe[mk] = std::make_unique<TaoStdEarthList>(this);
        probe[mk]->InitData(FLR, mk);
        TaoStdEarthData& d = probe[mk]->Add();
        d.InitData(FLR, mk, 0, nkHogo);
        d.SetVertexList(FRefPoint);
        // A shoulder that cannot be built is left empty, and the other kind still goes through the
        // steps below.
        if (!d.AutoEarth(AGrdMesh))
            d.Clear();
        probe[mk]->ChkTinEnabled();
        d.EarthFace().SearchBoundary(T[mk], E[mk]);
    }
    // Shoulder widths of kind mk against the other at a station.
    const auto wider = [&](int mk, double sta) {
        TAOEarth* a = probe[mk]->Items(0).EarthInfoList().FindStdEarthInfo(sta);
        if (!a)
            return false;
        TAOEarth A(*a);
        TAOEarth* b = probe[1 - mk]->Items(0).EarthInfoList().FindStdEarthInfo(sta);
        if (!b)
            return true;
        TAOEarth B(*b);
        const double wa = std::fabs(A.Hogo().CalcHogoEdge(0, TPointX{0, 0, 0}, 0).dX);
        const double wb = std::fabs(B.Hogo().CalcHogoEdge(0, TPointX{0, 0, 0}, 0).dX);
        if (wa > wb + 0.5e-6)
            return true;
        if (std::fabs(wa - wb) < 0.5e-6 && !A.Hogo().SameData(B.Hogo()))
            return mk == 1;
        return false;
    };
    std::array<std::vector<std::array<double, 2>>, 2> tr;
    std::array<std::vector<bool>, 2> skip;
    for (int mk = 0; mk < 2; ++mk) {
        for (int i = 0; i < T[mk].Count(); ++i)
            tr[mk].push_back({T[mk][i].ssta(), T[mk][i].esta()});
        skip[mk].assign(tr[mk].size(), false);
    }
    // Comparing widths needs shoulder data of both kinds; otherwise the boundary ranges stay as
    // found.
    const bool both =
        probe[0]->Items(0).EarthInfoList().Count() > 0 && probe[1]->Items(0).EarthInfoList().Count() > 0;
    for (int mk = 0; mk < 2 && both; ++mk)
        for (int i = static_cast<int>(tr[mk].size()) - 1; i >= 0; --i) {
            auto& t = tr[mk][static_cast<std::size_t>(i)];
            // Compares both ends of the range. Wider at one end only, the range shrinks to that
            // end: 20 to 30, wider at 20 alone, becomes 20 to 20. Wider at both it stays, at
            // neither it is left out.
            const bool s = wider(mk, t[0]), e = wider(mk, t[1]);
            if (s && !e)
                t[1] = t[0];
            else if (!s && e)
                t[0] = t[1];
            else if (!s && !e)
                skip[mk][static_cast<std::size_t>(i)] = true;
        }
    const auto inRange = [](const TStaRange& R, double x) {
        for (int i = 0; i < R.Count(); ++i)
            if (x >= R[i].ssta() - 0.5e-6 && x <= R[i].esta() + 0.5e-6)
                return true;
        return false;
    };
    for (int mk = 0; mk < 2; ++mk)
        for (std::size_t i = 0; i < tr[mk].size(); ++i) {
            if (skip[mk][i])
                continue;
            const auto& t = tr[mk][i];
            // The middle of the range decides which stretch of the face it belongs to; without one
            // there is nothing to pair.
            const double mid = (t[0] + t[1]) * 0.5;
            int j = -1;
            for (int k = 0; k < E[mk].Count() && j < 0; ++k)
                if (mid >= E[mk][k].ssta() - 0.5e-6 && mid <= E[mk][k].esta() + 0.5e-6)
                    j = k;
            if (j < 0)
                continue;
            double o1 = 0, o2 = 0;
            // Places a range of length 1 for the other kind, L away on the outer side of the face.
            // With L = 5 and a face from 20 to 80, a boundary 20 to 22 gives 14 to 15, and a
            // boundary 78 to 80 gives 85 to 86.
            if (std::fabs(E[mk][j].ssta() - mid) < std::fabs(E[mk][j].esta() - mid)) {
                o1 = t[0] - L - 1.0;
                o2 = t[0] - L;
            } else {
                o1 = t[1] + L;
                o2 = t[1] + L + 1.0;
            }
            // Where the other kind has no face at either of those stations there is no change of
            // kind, and no rounding is needed.
            if (!inRange(E[1 - mk], o1) && !inRange(E[1 - mk], o2))
                continue;
            if (mk == 0) {
                FHogoRound.AddData(t[0], t[1], 0);
                FHogoRound.AddData(o1, o2, 1);
            } else {
                FHogoRound.AddData(o1, o2, 0);
                FHogoRound.AddData(t[0], t[1], 1);
            }
        }
    // The joining below relies on this order, since it compares a range with the next one of its
    // kind.
    FHogoRound.SortList();
    for (int k = 0; k < 2; ++k) {
        int p = -1;
        // Joins ranges of one kind that come closer than L. With L = 5, 10 to 20 and 23 to 30
        // become 10 to 30, because 23 - 5 lies before 20. Running backwards keeps index r valid
        // after row p is deleted.
        for (int r = FHogoRound.Count() - 1; r >= 0; --r) {
            if (FHogoRound.Items(r).Fmk != k)
                continue;
            if (p >= 0 && FHogoRound.Items(p).StSta() - L < FHogoRound.Items(r).EdSta()) {
                FHogoRound.Items(r).FSta2 = FHogoRound.Items(p).FSta2;
                FHogoRound.Delete(p);
            }
            p = r;
        }
    }
    // A range lying strictly inside one of the other kind is switched off by kind -1. Kind 0 goes
    // first, and a range switched off no longer switches off others.
    for (int k = 0; k < 2; ++k)
        for (int a = 0; a < FHogoRound.Count(); ++a) {
            TaoRoundingData& A = FHogoRound.Items(a);
            if (A.Fmk != k)
                continue;
            for (int b = 0; b < FHogoRound.Count(); ++b) {
                TaoRoundingData& B = FHogoRound.Items(b);
                if (B.IsEnabled() && B.Fmk != k && A.StSta() < B.StSta() && B.EdSta() < A.EdSta())
                    B.Fmk = -1;
            }
        }
    // Deleted in a pass of their own, since the loops above hold references and indices into the
    // list.
    for (int r = FHogoRound.Count() - 1; r >= 0; --r)
        if (!FHogoRound.Items(r).IsEnabled())
            FHogoRound.Delete(r);
}

// Full generation, or just the faces when nothing that feeds the hash has changed. Amk narrows the
// faces-only path; the full path builds both kinds, because the stored hash stands for the whole
// side.
void TOrvODNnorimenData::MakeEarthAuto(const std::vector<TDwaDelaunay*>& AGrdMesh, int Amk) {
    const TGroundHeightBatch batch(AGrdMesh);
    const std::int32_t code = CalcHashCode(AGrdMesh);
    // A hash of 0 stands for none, so it leads to the full path even if the computed value were
    // also 0.
    if (FHashCode != 0 && code == FHashCode) {
        MakeEarth(AGrdMesh, Amk);
        return;
    }
    FNoneNorimen.Clear();
    // Has to come before the layers; its trial layers also need the rounding list empty.
    MakeHogoRound(AGrdMesh);
    for (int mk = 0; mk < 2; ++mk)
        GetEarthList(mk).MakeEarthAuto(FRefPoint, AGrdMesh);
    // Stored last, so that a run ended by an exception is not taken for a finished one.
    FHashCode = code;
}

void TOrvODNnorimenData::MakeEarth(const std::vector<TDwaDelaunay*>& AGrdMesh, int Amk) {
    for (int mk = 0; mk < 2; ++mk) {
        // A negative Amk means both kinds.
        if (Amk >= 0 && Amk != mk)
            continue;
        GetEarthList(mk).MakeEarth(FRefPoint, AGrdMesh, -1);
        GetEarthList(mk).ChkTinEnabled();
    }
}

// The call stands before the "or", so the second kind is checked even when the first has already
// given true.
bool TOrvODNnorimenData::ChkTinEnabled(int Amk) {
    bool r = false;
    for (int mk = 0; mk < 2; ++mk)
        if (Amk < 0 || Amk == mk)
            r = GetEarthList(mk).ChkTinEnabled() || r;
    return r;
}

// The result is a bit set: 1 when kind 0 changed, 2 for kind 1, 3 for both.
std::uint8_t TOrvODNnorimenData::ReplaeEarthWall(int Amk) {
    std::uint8_t r = 0;
    for (int mk = 0; mk < 2; ++mk) {
        int idx = -1;
        if (Selected(Amk, mk) && FEarthList[static_cast<std::size_t>(mk)]->ReplaeEarthWall(idx))
            r |= static_cast<std::uint8_t>(1u << mk);
    }
    return r;
}

bool TOrvODNnorimenData::ClearBlendTin() {
    bool r = false;
    for (auto& l : FEarthList)
        for (int i = 0; i < l->Count(); ++i)
            r = l->Items(i).EarthFace().ClearBlendTin() || r;
    return r;
}

// nkNone and a negative number each match anything; passed together they select all layers.
bool TOrvODNnorimenData::IsLayerSelected(const TaoStdEarthData& L, int ANrKdnNum,
                                         TNrKdnType ANrKdnType) const {
    return (ANrKdnType == nkNone || L.FNrKdnType == ANrKdnType) &&
           (ANrKdnNum < 0 || L.FNrKdnNum == ANrKdnNum);
}

void TOrvODNnorimenData::GetOuterAddr(int Amk, int ANrKdnNum, TNrKdnType ANrKdnType,
                                      TaoVertexListList& AOuter, bool bBreakSeparate) {
    for (int mk = 0; mk < 2; ++mk) {
        if (!Selected(Amk, mk))
            continue;
        TaoStdEarthList& l = *FEarthList[static_cast<std::size_t>(mk)];
        for (int i = 0; i < l.Count(); ++i) {
            if (!IsLayerSelected(l.Items(i), ANrKdnNum, ANrKdnType))
                continue;
            // The loops made here go over to AOuter.
            TaoVertexListList tmp(false);
            l.Items(i).EarthFace().GetOuter(tmp, bBreakSeparate);
            for (int k = 0; k < tmp.Count(); ++k)
                AOuter.Add(&tmp[k]);
        }
    }
}

void TOrvODNnorimenData::GetTinAddr(int Amk, int ANrKdnNum, TNrKdnType ANrKdnType, double ALen1, double ALen2,
                                    TaoVertexListList& ATinList) {
    for (int mk = 0; mk < 2; ++mk) {
        if (!Selected(Amk, mk))
            continue;
        TaoStdEarthList& l = *FEarthList[static_cast<std::size_t>(mk)];
        for (int i = 0; i < l.Count(); ++i) {
            if (!IsLayerSelected(l.Items(i), ANrKdnNum, ANrKdnType))
                continue;
            TaoVertexListList tmp(false);
            l.Items(i).EarthFace().GetRangeClipList(ALen1, ALen2, false, tmp);
            for (int k = 0; k < tmp.Count(); ++k)
                ATinList.AddPolyLine(tmp[k]);
        }
    }
}

// One entry is added for each selected kind, even an empty one. With both kinds selected, two
// sides give four entries: side 0 kind 0, side 0 kind 1, then the same for side 1.
void TOrvODNnorimenData::MakeEarthRange(std::vector<std::unique_ptr<TStaRange>>& AStaRange, int Amk) {
    for (int mk = 0; mk < 2; ++mk)
        if (Selected(Amk, mk)) {
            auto r = std::make_unique<TStaRange>();
            FEarthList[static_cast<std::size_t>(mk)]->MakeEarthRange(*r);
            AStaRange.push_back(std::move(r));
        }
}

void TOrvODNnorimenData::MakeEarthBoundaryPnt(TaoVertexStaList& APntList, int Amk) {
    for (int mk = 0; mk < 2; ++mk)
        if (Selected(Amk, mk))
            FEarthList[static_cast<std::size_t>(mk)]->MakeEarthBoundaryPnt(APntList);
}

// Follows a point outward through the layers and collects the faces on both sides of its path. The
// point has to be a vertex of the layer list. IsSplit tells that several paths run together in one
// outer vertex. If both kinds know the point, APntX holds the vertex of the second.
bool TOrvODNnorimenData::GetPntTinAddr(const TAOExPoint& APnt, int Amk, TaoVertexListList& ATinList,
                                       bool& IsSplit, TPointX& APntX) {
    IsSplit = false;
    for (int mk = 0; mk < 2; ++mk) {
        if (!Selected(Amk, mk))
            continue;
        TaoStdEarthList& l = *FEarthList[static_cast<std::size_t>(mk)];
        TVertexItem* v = nullptr;
        if (!l.Vertex().TryGetXyz(APnt.PntX(), v) || !v)
            continue;
        // The set "next" holds the vertices reached so far; "found" gathers the outer ends met in
        // the current layer.
        std::vector<TVertexItem*> next{v}, found;
        APntX = TPointX(v->Vertex);
        const auto in = [](const std::vector<TVertexItem*>& set, const TVertexItem* x) {
            return std::find(set.begin(), set.end(), x) != set.end();
        };
        for (int k = 0; k < l.Count(); ++k) {
            TaoStdEarthArea& a = l.Items(k).EarthFace();
            std::vector<char> used(static_cast<std::size_t>(a.Count()), 0);
            // Takes one section: notes its outer vertex, marks it used, and copies the face before
            // it and the face after it. The first section has no face before it.
            const auto take = [&](int i) {
                found.push_back(a.Items(i).Last());
                used[static_cast<std::size_t>(i)] = 1;
                if (i > 0)
                    a.Items(i - 1).Face().DataCopyAddr(ATinList, false, amt_None);
                a.Items(i).Face().DataCopyAddr(ATinList, false, amt_None);
            };
            for (int i = 0; i < a.Count(); ++i)
                if (a.Items(i).Count() > 0 && in(next, a.Items(i).First()))
                    take(i);
            // A layer that does not start at a vertex reached is passed over, and the search goes
            // on from the same vertices.
            if (found.empty())
                continue;
            next = found;
            found.clear();
            // Looks back from the outer vertices: a section not yet taken that ends in one of them
            // arrives from another inner vertex.
            for (int i = 0; i < a.Count(); ++i) {
                if (used[static_cast<std::size_t>(i)] || a.Items(i).Count() == 0 ||
                    !in(next, a.Items(i).Last()))
                    continue;
                // A section may add no face, so the count before and after decides whether a split
                // is reported.
                const int before = ATinList.Count();
                take(i);
                if (ATinList.Count() > before)
                    IsSplit = true;
            }
        }
    }
    return ATinList.Count() > 0;
}

// --- the route list ---

TOrvODNnorimenList::TOrvODNnorimenList()
    : FID(TGUID::Create()), FConfigInfo(std::make_unique<TOrvODNnorimenInfo>()),
      FConfigRef(std::make_unique<TOrvODNnorimenRefList>()) {}

TOrvODNnorimenList::~TOrvODNnorimenList() {
    FConfigRef.reset();
    FConfigInfo.reset();
    ClearLoadGrdMesh();
    FList.clear();
}

TOrvODNnorimenData& TOrvODNnorimenList::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("TOrvODNnorimenList: index " + std::to_string(i) + " out of range");
    return *FList[static_cast<std::size_t>(i)];
}

// A list in its initial state has two sides, and index and side number agree.
void TOrvODNnorimenList::InitData() {
    FList.clear();
    FConfigInfo->initData();
    FConfigRef->Clear();
    for (int i = 0; i < 2; ++i) {
        TOrvODNnorimenData& d = Items(Add());
        d.SetLR(i);
        d.InitData();
    }
}

int TOrvODNnorimenList::Add() {
    FList.push_back(std::make_unique<TOrvODNnorimenData>(this));
    return Count() - 1;
}

void TOrvODNnorimenList::Swap(TOrvODNnorimenList& AOther) noexcept {
    std::swap(FFileHead, AOther.FFileHead);
    std::swap(FID, AOther.FID);
    std::swap(FIsReCalc, AOther.FIsReCalc);
    std::swap(FConfigInfo, AOther.FConfigInfo);
    std::swap(FConfigRef, AOther.FConfigRef);
    std::swap(FList, AOther.FList);
    std::swap(FCacheGrdList, AOther.FCacheGrdList);
    std::swap(FFormBytes, AOther.FFormBytes);
    // The sides have changed lists, so their owner pointers are set anew; otherwise DataInfo would
    // read the settings of the wrong list.
    for (auto& d : FList)
        d->FOwner = this;
    for (auto& d : AOther.FList)
        d->FOwner = &AOther;
}

void TOrvODNnorimenList::Assign(const TOrvODNnorimenList& ASrc) {
    if (&ASrc == this)
        return;
    TMemoryStream m;
    const_cast<TOrvODNnorimenList&>(ASrc).SaveToStream(m);
    m.SetPosition(0);
    // Loaded into a separate list first, so an exception leaves this one as it was. The id is part
    // of the form and is copied as well.
    TOrvODNnorimenList fresh;
    fresh.LoadFromStream(m);
    // The mesh cache belongs to a run of this list and stays.
    std::swap(fresh.FCacheGrdList, FCacheGrdList);
    // Exchanges the caches once more, which brings this list's own cache back to it.
    Swap(fresh);
}

// Returns whether the settings of the list or of a side differed. Sides are matched by index, as
// far as both lists have them.
bool TOrvODNnorimenList::AssignConfig(const TOrvODNnorimenList& ASrc) {
    const auto config = [](const TOrvODNnorimenList& l) {
        return BytesOf([&](TStream& S) {
            l.FConfigInfo->SaveToStream(S);
            l.FConfigRef->SaveToStream(S);
        });
    };
    const bool changed = config(ASrc) != config(*this);
    if (&ASrc != this) {
        FConfigInfo->Assign(*ASrc.FConfigInfo);
        FConfigRef->Assign(*ASrc.FConfigRef);
    }
    bool any = false;
    for (int i = 0; i < ASrc.Count() && i < Count(); ++i) {
        // Called outside the "or" below, so the sides after a changed one are still copied.
        const bool sideChanged = Items(i).AssignConfig(ASrc.Items(i));
        // The settings of the list apply to all its sides, so a change there drops their hashes
        // even if their own configuration is equal.
        if (changed)
            Items(i).ClearHash();
        any = any || sideChanged;
    }
    return changed || any;
}

void TOrvODNnorimenList::SaveToStream(TStream& S) {
    // Into memory (a copy of the list): room for about the form the last
    // read or write gave, so that its hundred megabytes are not moved again
    // and again as they grow.
    const std::int64_t start = S.Position();
    // Reserves one sixteenth more than last time, 170 MB after a form of 160 MB. Done only when
    // writing at the end of the stream, where the form really adds to its size.
    if (auto* m = dynamic_cast<TMemoryStream*>(&S); m && FFormBytes > 0 && start == m->Size())
        m->Reserve(start + FFormBytes + FFormBytes / 16);
    FFileHead = kFileHead;
    WriteValue(S, FFileHead);
    WriteValue(S, FID.Data1);
    WriteValue(S, FID.Data2);
    WriteValue(S, FID.Data3);
    S.WriteBuffer(FID.Data4.data(), 8);
    WriteBlock(S, [&](TStream& B) { FConfigInfo->SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FConfigRef->SaveToStream(B); });
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (auto& d : FList)
        WriteBlock(S, [&](TStream& B) { d->SaveToStream(B); });
    WriteBoolean(S, FIsReCalc);
    // Counted from the start position, since the list may stand inside a larger stream.
    FFormBytes = S.Position() - start;
}

void TOrvODNnorimenList::LoadFromStream(TStream& S) {
    FList.clear();
    const std::int64_t start = S.Position();
    ReadValue(S, FFileHead);
    ReadValue(S, FID.Data1);
    ReadValue(S, FID.Data2);
    ReadValue(S, FID.Data3);
    S.ReadBuffer(FID.Data4.data(), 8);
    ReadBlockChecked(S, [&](TStream& B) { FConfigInfo->LoadFromStream(B); });
    ReadBlockChecked(S, [&](TStream& B) { FConfigRef->LoadFromStream(B); });
    std::int32_t n = 0;
    ReadValue(S, n);
    // A side takes at least 4 bytes, so 100 remaining bytes allow 25 sides at most. This stops a
    // damaged count before sides are created for it.
    if (n < 0 || n > BytesLeft(S) / 4)
        throw EReadError("side count " + std::to_string(n) + " beyond the data");
    for (std::int32_t i = 0; i < n; ++i) {
        TOrvODNnorimenData& d = Items(Add());
        ReadBlockChecked(S, [&](TStream& B) { d.LoadFromStream(B); });
    }
    // Data that end before this flag count as not set.
    FIsReCalc = !IsStreamEnd(S) && ReadBoolean(S);
    FFormBytes = S.Position() - start;
}

// Whatever extension the name has is replaced, so save and load arrive at the same file for the
// same project name.
std::string TOrvODNnorimenList::ResultFileName(const std::string& FileName) {
    return win::ChangeFileExt(MappedPath(FileName), ".N3DARA");
}

bool TOrvODNnorimenList::SaveToFile(const std::string& FileName) {
    SaveStreamToFile(ResultFileName(FileName), [&](TCacheStream& S) { SaveToStream(S); });
    return true;
}

// The state after a failed load: two initial sides and no header. FLastError is not touched here;
// the callers set it afterwards.
void TOrvODNnorimenList::Reset() {
    InitData();
    FFileHead = 0;
    FIsReCalc = false;
    FConfigRef->FIsInitData = false;
}

namespace {

// The bytes of the open file F (named AName), into ABytes; gives their
// count, fewer than its size when it ends sooner. Straight from the file's
// descriptor when it has one, not through the stream's buffer.
std::int64_t ReadWhole(TDwaFileStream& F, const std::string& AName, std::unique_ptr<std::uint8_t[]>& ABytes) {
    // A negative size is taken as 0. The buffer is not zeroed first, so only the bytes counted in
    // the result may be used.
    const std::int64_t size = std::max<std::int64_t>(F.Size(), 0);
    ABytes = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
    const int fd = F.Handle();
    // Without a descriptor the bytes come through the stream itself, and the full size is
    // returned.
    if (fd < 0) {
        if (size > 0)
            F.ReadBuffer(ABytes.get(), size);
        return size;
    }
    TFileStream direct(fd, AName); // the descriptor stays F's
    direct.SetPosition(0);
    return direct.Read(ABytes.get(), size);
}

} // namespace

// On failure the list is reset, not left as it was, and FLastError names the file and the cause.
bool TOrvODNnorimenList::LoadFromFile(const std::string& FileName) {
    const std::string wanted = ResultFileName(FileName);
    const std::string name = ExistingFile(wanted);
    if (name.empty()) {
        Reset();
        FLastError = wanted + ": the file does not exist";
        return false;
    }
    try {
        // The file read whole and its records taken from those bytes in
        // place, instead of copied out block by block.
        std::unique_ptr<std::uint8_t[]> bytes;
        std::int64_t size = 0;
        {
            // Closed again at the end of this block, before the records are taken from the bytes.
            TDwaFileStream f(name, fmOpenRead | fmShareDenyWrite);
            size = ReadWhole(f, name, bytes);
        }
        // The view refers to the bytes and does not hold them, so the buffer has to outlive the
        // load.
        TByteViewStream v(bytes.get(), size);
        if (TryLoadFromStream(v))
            return true;
    } catch (const std::exception& e) {
        Reset();
        FLastError = e.what();
    }
    // Reached after a failed load as well as after an exception; both have left the cause in
    // FLastError.
    FLastError = name + ": " + FLastError;
    return false;
}

// Reads into a fresh list and swaps it in on success, so a half-read form never becomes the
// contents of this list. Exceptions derived from std::exception become false and a message.
bool TOrvODNnorimenList::TryLoadFromStream(TStream& S) {
    TOrvODNnorimenList fresh;
    try {
        auto* m = dynamic_cast<TMemoryStream*>(&S);
        if (m && BytesLeft(*m) > 0) {
            // Bytes in memory: records taken from them in place.
            TByteViewStream v(m->Memory(), m->Size());
            v.SetPosition(m->Position());
            try {
                fresh.LoadFromStream(v);
            } catch (...) {
                // Moves the caller's stream to where the reading stopped, as if it had been read
                // directly; the same is done after success.
                m->SetPosition(v.Position());
                throw;
            }
            m->SetPosition(v.Position());
        } else {
            fresh.LoadFromStream(S);
        }
    } catch (const std::exception& e) {
        Reset();
        FLastError = e.what();
        return false;
    }
    // Together with the exchange in Swap this leaves the mesh cache with this list.
    std::swap(fresh.FCacheGrdList, FCacheGrdList);
    Swap(fresh);
    FLastError.clear();
    return true;
}

void TOrvODNnorimenList::ConfigToData() {
    for (auto& d : FList)
        d->ConfigToData();
}

// Does the whole run: working copies, ground, layers. The overload that takes meshes does not call
// ConfigToData, so its callers have to see to that.
void TOrvODNnorimenList::MakeEarthAuto(const TGrdLoadFromFileMethod& ALoadGrdProc, int Alr, int Amk) {
    ConfigToData();
    std::vector<TDwaDelaunay*> grd;
    LoadGrdMesh(ALoadGrdProc, grd);
    // The loaded meshes are released however the generation ends.
    struct TRelease {
        TOrvODNnorimenList& L;
        ~TRelease() { L.ClearLoadGrdMesh(); }
    } release{*this};
    // The pointers in grd refer to meshes that the guard above frees on the way out; they must not
    // be kept.
    MakeEarthAuto(grd, Alr, Amk);
}

void TOrvODNnorimenList::MakeEarthAuto(const std::vector<TDwaDelaunay*>& AGrdList, int Alr, int Amk) {
    for (int i = 0; i < Count(); ++i)
        if (Alr < 0 || Alr == i)
            FList[static_cast<std::size_t>(i)]->MakeEarthAuto(AGrdList, Amk);
}

// Collects pointers to the meshes of the visible references. Those read by LoadFromGrdFile belong
// to the cache of this list; those from a callback are not taken over here. A reference that fails
// to load is skipped without an error.
void TOrvODNnorimenList::LoadGrdMesh(const TGrdLoadFromFileMethod& ALoadGrdProc,
                                     std::vector<TDwaDelaunay*>& GrdList) {
    GrdList.clear();
    for (int i = 0; i < FConfigRef->Count(); ++i) {
        const TOrvODNnorimenRefData& r = FConfigRef->Items(i);
        if (!r.FIsVisible)
            continue;
        TDwaDelaunayList* l = nullptr;
        const bool ok = ALoadGrdProc ? ALoadGrdProc(r.FDataType, r.FileName(), l)
                                     : LoadFromGrdFile(r.FDataType, r.FileName(), l);
        if (ok && l)
            for (int k = 0; k < l->Count(); ++k)
                GrdList.push_back(&l->GetItems(k));
    }
}

// Reads meshes of the one supported data type and keeps them in the cache. On failure AGrdList is
// null and the cache unchanged.
bool TOrvODNnorimenList::LoadFromGrdFile(std::int32_t ADataType, const std::string& AFileName,
                                         TDwaDelaunayList*& AGrdList) {
    AGrdList = nullptr;
    if (ADataType != kGrdMeshDataType)
        return false;
    auto l = std::make_unique<TDwaDelaunayList>();
    const std::string name = MappedPath(AFileName);
    MeshList_LoadFromLux(name.c_str(), l.get(), &ReadMeshList);
    if (l->Count() == 0)
        return false;
    // Done before the meshes are handed out, while nothing else refers to them.
    for (int i = 0; i < l->Count(); ++i)
        l->GetItems(i).Tin().UpdateLoopGrid();
    // The address is taken before the move, after which l is null.
    AGrdList = l.get();
    FCacheGrdList.push_back(std::move(l));
    return true;
}

// Frees the meshes, so pointers that LoadGrdMesh took from the cache end here.
void TOrvODNnorimenList::ClearLoadGrdMesh() {
    FCacheGrdList.clear();
}

void TOrvODNnorimenList::ClearHash() {
    for (auto& d : FList)
        d->ClearHash();
}

void TOrvODNnorimenList::ClearData() {
    for (auto& d : FList)
        d->ClearData();
}

void TOrvODNnorimenList::GetOuterAddr(int Amk, int ANrKdnNum, TNrKdnType ANrKdnType,
                                      TaoVertexListList& AOuter, bool bBreakSeparate) {
    for (auto& d : FList)
        d->GetOuterAddr(Amk, ANrKdnNum, ANrKdnType, AOuter, bBreakSeparate);
}

void TOrvODNnorimenList::MakeEarthRange(std::vector<std::unique_ptr<TStaRange>>& AStaRange, int Amk) {
    for (auto& d : FList)
        d->MakeEarthRange(AStaRange, Amk);
}

void TOrvODNnorimenList::MakeEarthBoundaryPnt(TaoVertexStaList& APntList, int Amk) {
    for (auto& d : FList)
        d->MakeEarthBoundaryPnt(APntList, Amk);
}

void TOrvODNnorimenList::ReverseSta(double ssta, double esta) {
    FConfigInfo->ReverseSta(ssta, esta);
    for (auto& d : FList)
        d->ReverseSta(ssta, esta);
    // Each side has just changed its number, so the places are exchanged as well: the former side
    // 0, now 1, moves to index 1 and index and side agree again.
    if (FList.size() >= 2)
        std::swap(FList[0], FList[1]);
}

// The settings of the list carry stations too and have to move together with the patterns of the
// sides.
void TOrvODNnorimenList::ShiftSta(double OldSta, double NewSta) {
    FConfigInfo->ShiftSta(OldSta, NewSta);
    for (auto& d : FList)
        d->ShiftSta(OldSta, NewSta);
}

} // namespace kel
