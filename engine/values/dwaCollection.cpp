/*
 * Copies, compares and files objects through their stream form alone: two objects are the same
 * when they write the same bytes, and Assign is a save followed by a load. Saving to a file goes
 * through a temporary file.
 */
#include "engine/values/dwaCollection.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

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
    // Writing leaves the position at the end, so loading needs the rewind.
    m.SetPosition(0);
    LoadFromStream(m);
}

void LoadDwaPersistentFromFile(TDwaPersistent& Obj, const std::string& AFileName) {
    TDwaFileStream f(AFileName, fmOpenRead | fmShareDenyWrite);
    Obj.LoadFromStream(f);
}

void SaveDwaPersistentToFile(const TDwaPersistent& Obj, const std::string& AFileName) {
    // The temporary file lies beside the target, so the rename stays within one file system; the
    // process id keeps two processes apart.
    const std::string tmp = AFileName + ".~" + std::to_string(::getpid()) + ".tmp";
    try {
        {
            TDwaFileStream f(tmp, fmCreate);
            Obj.SaveToStream(f);
            f.Flush();
            // The data must reach the disk before the rename gives it the final name.
            if (f.Handle() >= 0 && ::fsync(f.Handle()) != 0)
                throw EWriteError("Cannot write file \"" + tmp + "\": " + std::strerror(errno));
        }
        // Until this succeeds, an existing target keeps its old content.
        if (std::rename(tmp.c_str(), AFileName.c_str()) != 0)
            throw EFCreateError("Cannot create file \"" + AFileName + "\": " + std::strerror(errno));
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
}

} // namespace kel
