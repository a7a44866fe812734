#include "viewer/railmodel/PFormList.h"

#include "platform/sys/KelError.h"

#include <cmath>

namespace kel {

TPFromData::TPFromData()
    : FPForm(std::make_unique<TJpmData>()), FModel(std::make_unique<TKel3DModel>()),
      FEdgeModel(std::make_unique<TKel3DModel>()) {}

void TPFromData::ClearModelData() {
    FModel = std::make_unique<TKel3DModel>();
    FEdgeModel = std::make_unique<TKel3DModel>();
}

void TPFromData::OffsetObjectModel(int ASign, const TPointX& AOrigin) {
    if (!FModel)
        return;
    const double s = ASign;
    FModel->OffsetXYZ(s * AOrigin.dY, s * AOrigin.dX, s * AOrigin.dZ);
    FEdgeModel->OffsetXYZ(s * AOrigin.dY, s * AOrigin.dX, s * AOrigin.dZ);
}

void TPFromData::Road3DSaveToStream(TStream& Stm) const {
    WriteBlock(Stm, [this](TStream& b) { FModel->Road3DSaveToStream(b); });
    WriteBlock(Stm, [this](TStream& b) { FEdgeModel->Road3DSaveToStream(b); });
}

void TPFromData::Road3DLoadFromStream(TStream& Stm) {
    auto body = std::make_unique<TKel3DModel>();
    auto edge = std::make_unique<TKel3DModel>();
    ReadBlock(Stm, [&](TStream& b) { body->Road3DLoadFromStream(b); });
    ReadBlock(Stm, [&](TStream& b) { edge->Road3DLoadFromStream(b); });
    FModel = std::move(body);
    FEdgeModel = std::move(edge);
}

TPFromData& TRDPFormList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw ERangeError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    return *FList[static_cast<size_t>(Idx)];
}

int TRDPFormList::Add() {
    FList.push_back(std::make_unique<TPFromData>());
    FNames.emplace_back();
    return Count() - 1;
}

void TRDPFormList::Delete(int Idx) {
    GetItems(Idx);
    FList.erase(FList.begin() + Idx);
    FNames.erase(FNames.begin() + Idx);
}

void TRDPFormList::Clear() {
    FList.clear();
    FNames.clear();
}

void TRDPFormList::OffsetModelAll(int ASign) {
    if (!FOrgPoint)
        return;
    for (auto& p : FList)
        p->OffsetObjectModel(ASign, *FOrgPoint);
}

bool TRDPFormList::GetOrgPoint(TPointX& APoint) {
    if (FList.empty())
        return false;
    TRailRoad& A = FList.front()->PForm().ALine();
    TPlatD_Rec rec;
    A.GetPlatD(A.SSta(), rec);
    // Halves go to the even number (the default rounding mode).
    APoint = TPointX{std::nearbyint(rec.Xyd.xc), std::nearbyint(rec.Xyd.yc), std::nearbyint(rec.RL)};
    return true;
}

void TRDPFormList::Road3DSaveToStream(TStream& Stm) const {
    WriteValue(Stm, static_cast<int32_t>(Count()));
    for (const auto& p : FList)
        WriteBlock(Stm, [&](TStream& b) { p->Road3DSaveToStream(b); });
}

void TRDPFormList::Road3DLoadFromStream(TStream& Stm) {
    std::vector<std::unique_ptr<TPFromData>> fresh;
    if (BytesLeft(Stm) > 0) {
        int32_t n = 0;
        ReadValue(Stm, n);
        // A platform takes at least its block and two inner block lengths.
        if (n < 0 || n > BytesLeft(Stm) / 12)
            throw EReadError("乗降場の数 " + std::to_string(n) + " が残りのバイト数に合いません");
        for (int32_t i = 0; i < n; ++i) {
            auto p = std::make_unique<TPFromData>();
            ReadBlock(Stm, [&](TStream& b) { p->Road3DLoadFromStream(b); });
            fresh.push_back(std::move(p));
        }
    }
    FList = std::move(fresh);
    FNames.assign(FList.size(), std::string());
}

} // namespace kel
