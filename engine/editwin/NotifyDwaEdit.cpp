#include "engine/editwin/NotifyDwaEdit.h"

namespace kel {

bool TNotifyDwaEdit::GetAngleRev() {
    if (FEditType != etAngleRev)
        throw ENotifyError("[更新通知エラー]\r\n更新種別と更新内容取得メソッドが一致していません");
    return FData != 0;
}

void SendNotifyDwaEdit(const TBrelNotifyEdit& callback, int32_t uId, uint32_t groupNo, uint32_t shapeType,
                       TDwaEditType editType, uint32_t cord, uint32_t data) {
    if (!callback)
        return;
    TNotifyDwaEdit n;
    n.SetGroupNo(groupNo);
    n.SetShapeType(shapeType);
    n.SetEditType(editType);
    n.SetCord(cord);
    n.SetData(data);
    callback(uId, &n);
}

} // namespace kel
