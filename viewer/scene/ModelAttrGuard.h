#pragma once
// Keeps a model's current face attribute and puts it back when the scope
// ends, also when a build step leaves by an exception.
#include "viewer/scene3d/Kel3DModel.h"

namespace kel {

class TModelAttrGuard {
public:
    explicit TModelAttrGuard(TKel3DModel& AModel) : FModel(AModel), FSaved(*AModel.CurAttr()) {}
    TModelAttrGuard(const TModelAttrGuard&) = delete;
    TModelAttrGuard& operator=(const TModelAttrGuard&) = delete;
    ~TModelAttrGuard() { *FModel.CurAttr() = FSaved; }

private:
    TKel3DModel& FModel;
    TModelAttr_Rec FSaved;
};

} // namespace kel
