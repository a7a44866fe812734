#pragma once
// One notification to the host that a figure was edited, carried through
// IBrelNotifyEdit for the length of one call of the window's edit callback:
// the figure's group number and type code, the kind of edit, the edited
// element and the edit's value. The host must not keep it after the call.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/DxfOption.h"
#include "platform/sys/KelError.h"

#include <cstdint>

namespace kel {

class ENotifyError : public EKelError {
public:
    using EKelError::EKelError;
};

class TNotifyDwaEdit final : public IBrelNotifyEdit {
public:
    uint32_t GroupNo() const noexcept { return FGroupNo; }
    void SetGroupNo(uint32_t v) noexcept { FGroupNo = v; }
    uint32_t ShapeType() const noexcept { return FShapeType; }
    void SetShapeType(uint32_t v) noexcept { FShapeType = v; }
    TDwaEditType EditType() const noexcept { return FEditType; }
    void SetEditType(TDwaEditType v) noexcept { FEditType = v; }
    uint32_t Cord() const noexcept { return FCord; }
    void SetCord(uint32_t v) noexcept { FCord = v; }
    uint32_t Data() const noexcept { return FData; }
    void SetData(uint32_t v) noexcept { FData = v; }

    uint32_t GetGroupNo() override { return FGroupNo; }
    uint32_t GetShapeType() override { return FShapeType; }
    int32_t GetEditType() override { return int32_t(FEditType); }
    uint32_t GetCord() override { return FCord; }
    // The new reversed state; raises ENotifyError for another kind of edit.
    bool GetAngleRev() override;

private:
    uint32_t FGroupNo = 0;
    uint32_t FShapeType = 0;
    uint32_t FCord = 0;
    TDwaEditType FEditType = etMove;
    uint32_t FData = 0;
};

// Sends one notification through callback (nothing when it is empty).
void SendNotifyDwaEdit(const TBrelNotifyEdit& callback, int32_t uId, uint32_t groupNo, uint32_t shapeType,
                       TDwaEditType editType, uint32_t cord, uint32_t data);

} // namespace kel
