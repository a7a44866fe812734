#include "viewer/roadview/SceneHeader.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <fstream>

namespace kel {

TSceneFileHeader ReadSceneFileHeader(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        throw EFOpenError("ファイルを開けません : " + Path);
    unsigned char b[kSceneHeaderSize] = {};
    in.read(reinterpret_cast<char*>(b), kSceneHeaderSize);
    if (in.gcount() < static_cast<std::streamsize>(kSceneHeaderSize))
        throw EReadError("ストリームの読み込みエラー : " + Path);
    TSceneFileHeader h;
    h.Magic.assign(reinterpret_cast<const char*>(b), std::find(b, b + 8, 0) - b);
    h.Major = b[8] | (b[9] << 8) | (b[10] << 16) | (static_cast<std::uint32_t>(b[11]) << 24);
    return h;
}

} // namespace kel
