#include "core/values/dwaCollection.h"

namespace kel {

void TDwaPersistent::LoadFromStream(TStream& AStream) {
    ReadBlock(AStream, TBlockStreamProc());
}

void TDwaPersistent::SaveToStream(TStream& AStream) const {
    WriteBlock(AStream, TBlockStreamProc());
}

std::vector<uint8_t> TDwaPersistent::Image() const {
    TMemoryStream m;
    SaveToStream(m);
    return m.Bytes();
}

bool TDwaPersistent::Same(const TDwaPersistent& AValue) const {
    return Image() == AValue.Image();
}

void TDwaPersistent::Assign(const TDwaPersistent& Source) {
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

void LoadDwaPersistentFromFile(TDwaPersistent& Obj, const std::string& AFileName) {
    TDwaFileStream f(AFileName, fmOpenRead | fmShareDenyWrite);
    Obj.LoadFromStream(f);
}

void SaveDwaPersistentToFile(const TDwaPersistent& Obj, const std::string& AFileName) {
    SaveStreamToFile(AFileName, [&](TCacheStream& S) { Obj.SaveToStream(S); });
}

} // namespace kel
