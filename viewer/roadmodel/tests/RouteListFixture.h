#pragma once
// Routes in a list of the test's own and the project files they name: the
// list answers the parent-list questions, the project matches names
// without regard to case.
#include "viewer/roadmodel/RDRouteData.h"

#include "platform/sys/Codec.h"

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kel::test {

class TListRoute;
using TRouteVec = std::vector<TListRoute*>;

class TListRoute : public TRDRouteData {
public:
    TRouteVec* List = nullptr;
    std::int32_t ParentIndexOfDataFile(const TDataFileCtl* Ctl) const override {
        for (std::size_t i = 0; i < List->size(); ++i)
            if ((*List)[i]->DataFileCtl() == Ctl)
                return static_cast<std::int32_t>(i);
        return -1;
    }
    std::int32_t ParentIndexOfRoute(const TRDRouteData* R) const override {
        for (std::size_t i = 0; i < List->size(); ++i)
            if ((*List)[i] == R)
                return static_cast<std::int32_t>(i);
        return -1;
    }
    TRDRouteData* ParentItem(std::int32_t i) const override {
        return i >= 0 && i < static_cast<std::int32_t>(List->size()) ? (*List)[static_cast<std::size_t>(i)]
                                                                     : nullptr;
    }
};

// Data-file records by a short name or by the full name, matched without
// regard to case.
class TFakeProject : public IRDProjectFiles {
public:
    TDataFileCtl* Add(const std::string& key, const std::string& fullName) {
        auto e = std::make_unique<Entry>();
        e->name = Utf8ToUtf16(fullName);
        e->ctl.lpName = e->name.data();
        FCtl[Upper(key)] = e.get();
        FCtl.emplace(Upper(fullName), e.get()); // the first record of a file answers its full name
        FEntries.push_back(std::move(e));
        return &FEntries.back()->ctl;
    }
    TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) override {
        auto it = FCtl.find(Upper(FileName));
        return it == FCtl.end() ? nullptr : &it->second->ctl;
    }

private:
    static std::string Upper(std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    struct Entry {
        std::u16string name;
        TDataFileCtl ctl{};
    };
    std::map<std::string, Entry*> FCtl;
    std::vector<std::unique_ptr<Entry>> FEntries;
};

} // namespace kel::test
