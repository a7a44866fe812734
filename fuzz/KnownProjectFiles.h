#pragma once
// A project library that knows every file: each name asked for is its own
// current name. Readers of slope data ask the project library for a file's
// current name as they load a route record; the fuzz targets stand it in.
#include "core/base/ProjectLib.h"

#include <map>
#include <string>
#include <utility>

namespace kel::fuzz {

inline TDataFileCtl* KnowsAll(const char16_t* Name) {
    static std::map<std::u16string, std::pair<std::u16string, TDataFileCtl>> known;
    auto& e = known[Name ? Name : u""];
    e.first = Name ? Name : u"";
    e.second.lpName = e.first.data();
    e.second.lpText = e.first.data();
    return &e.second;
}

class TAllFiles : public TProjectModule {
public:
    void* Entry(const char* Name) override {
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&KnowsAll) : nullptr;
    }
};

inline TProjectModule* AllFiles() {
    static TAllFiles m;
    return &m;
}

} // namespace kel::fuzz
