#include "engine/roaddata/internal/ImageFiles.h"

#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/win/FileSystem.h"

namespace kel::roaddata {

bool ReadImageFile(const std::string& FileName, const TImageReader& Read) {
    try {
        if (!win::FileExists(FileName))
            return false;
        TMemoryStream ms;
        LoadWholeFile(FileName, ms);
        Read(ms);
        return true;
    } catch (...) {
        return false;
    }
}

bool WriteImageFile(const std::string& FileName, const TImageWriter& Write) {
    try {
        TMemoryStream ms;
        Write(ms);
        ms.SetSize(ms.Position());
        return SaveImage(ms, FileName);
    } catch (...) {
        return false;
    }
}

bool ImageDiffersFromFile(const std::string& FileName, const TImageWriter& Write) {
    try {
        if (!win::FileExists(FileName))
            return true;
        TMemoryStream file, now;
        file.LoadFromFile(FileName);
        Write(now);
        return file.Bytes() != now.Bytes();
    } catch (...) {
        return true;
    }
}

} // namespace kel::roaddata
