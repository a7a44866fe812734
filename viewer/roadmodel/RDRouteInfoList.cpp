#include "viewer/roadmodel/RDRouteInfoList.h"

#include "viewer/roadmodel/PlanLibrary.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kel {

namespace {
std::string Wide(const char16_t* p) {
    return p ? Utf16ToUtf8(std::u16string_view(p)) : std::string();
}
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}
} // namespace

std::string InvalidAlignmentMessage(const std::string& Text) {
    return "「" + Text + "」は主要点ファイルが無効です";
}

std::unique_ptr<TRDRouteInfo> TRDRouteInfoList::NewEntry() {
    auto e = std::make_unique<TRDRouteInfo>(this);
    e->SetACOperation(FACOperation);
    return e;
}

bool TRDRouteInfoList::SetDataFileCtl(TRDRouteInfo& Route, TDataFileCtl* Ctl, const std::string& PlnName,
                                      std::string& ErrorText) {
    Route.SetDataFileCtl(Ctl);
    Route.SetPlnName(PlnName);
    Route.SetShareSyu(false);
    if (!FLoader || !FLoader->LoadAlignment(Route, Ctl)) {
        ErrorText = InvalidAlignmentMessage(Ctl ? Wide(Ctl->lpText) : std::string());
        return false;
    }
    FLoader->LoadDesignData(Route);
    return true;
}

std::int32_t TRDRouteInfoList::Add2(TDataFileCtl* Ctl, const std::string& PlnName) {
    FLastError.clear();
    auto e = NewEntry();
    if (Ctl && !SetDataFileCtl(*e, Ctl, PlnName, FLastError))
        return -1;
    FList.push_back(std::move(e));
    if (FLoader)
        FLoader->CheckEntryNose(*FList.back());
    return Count() - 1;
}

void TRDRouteInfoList::AddWinC(pln::IPlanInterfaceBase* APlnInf) {
    if (!APlnInf)
        return;
    std::u16string dataFile;
    std::vector<pln::IDriveRouteRvin*> rvin;
    if (!APlnInf->RvinRoutes(dataFile, rvin))
        return;
    TDataFileCtl* ctl = FLoader ? FLoader->GetProjectFileDataCtl(Utf16ToUtf8(dataFile)) : nullptr;
    for (pln::IDriveRouteRvin* x : rvin) {
        if (!x)
            continue;
        std::u16string name16;
        x->Name(name16);
        const std::string name = Utf16ToUtf8(name16);
        TPointX c{};
        x->Centre(c.dX, c.dY, c.dZ);
        if (FLoader)
            FLoader->AddRvinIntersection(name, c);
        for (std::int32_t j = 0; j < x->RouteCount(); ++j) {
            auto e = NewEntry();
            pln::TPlnDriveRoute pr;
            x->Route(pr, j);
            if (FLoader && FLoader->LoadFromRvinData(*e, ctl, DriveRouteFromPlan(pr), name))
                FList.push_back(std::move(e));
        }
    }
}

void TRDRouteInfoList::CheckNoseData() {
    std::vector<TRDRouteInfo*> entries;
    for (auto& e : FList)
        entries.push_back(e.get());
    if (FLoader)
        FLoader->CheckNoseData(entries);
}

void TRDRouteInfoList::Delete(std::int32_t Idx) {
    if (Idx < 0 || Idx >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    FList.erase(FList.begin() + Idx);
}

void TRDRouteInfoList::Exchange(std::int32_t a, std::int32_t b) {
    if (a < 0 || a >= Count() || b < 0 || b >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" +
                         std::to_string(a < 0 || a >= Count() ? a : b) + ")");
    std::swap(FList[static_cast<std::size_t>(a)], FList[static_cast<std::size_t>(b)]);
}

TRDRouteInfo* TRDRouteInfoList::GetItems(std::int32_t Idx) const {
    return Idx >= 0 && Idx < Count() ? FList[static_cast<std::size_t>(Idx)].get() : nullptr;
}

std::int32_t TRDRouteInfoList::IndexOfEntry(const TRDRouteData* Entry) const {
    for (std::int32_t i = 0; i < Count(); ++i)
        if (FList[static_cast<std::size_t>(i)].get() == Entry)
            return i;
    return -1;
}

std::int32_t TRDRouteInfoList::IndexOf(const TDataFileCtl* Ctl) const {
    for (std::int32_t i = 0; i < Count(); ++i)
        if (FList[static_cast<std::size_t>(i)]->DataFileCtl() == Ctl)
            return i;
    return -1;
}

std::int32_t TRDRouteInfoList::IndexOfFileName(const std::string& FileName) const {
    const std::string key = Upper(FileName);
    for (std::int32_t i = 0; i < Count(); ++i) {
        const TDataFileCtl* c = FList[static_cast<std::size_t>(i)]->DataFileCtl();
        if (c && Upper(Wide(c->lpName)) == key)
            return i;
    }
    return -1;
}

const std::vector<std::string>& TRDRouteInfoList::NameStrings() {
    FNameList.clear();
    for (auto& e : FList)
        if (!e->IsRvinData())
            FNameList.push_back(e->DataFileCtl() ? Wide(e->DataFileCtl()->lpText) : std::string());
    return FNameList;
}

std::string TRDRouteInfoList::PlnName() const {
    std::string s = FPlnFileName;
    std::replace(s.begin(), s.end(), '\\', '/');
    return std::filesystem::path(s).stem().string();
}

} // namespace kel
