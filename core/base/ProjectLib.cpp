/*
 * Reaches the project-file library through two independent bindings and can stand in for one of
 * its entries. Binding A asks the current provider for a module at each call and raises when an
 * entry is absent; binding B looks its entries up once, keeps the pointers, and does nothing while
 * unbound. The substitute works by exchanging binding A's provider between EnterProjectStub and
 * LeaveProjectStub, which takes effect only after AllowProjectStub. The shared state sits in
 * function-local statics without locks, so calls from several threads need ordering by the caller.
 */
#include "core/base/ProjectLib.h"

#include "core/base/AppPaths.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <cstring>
#include <map>
#include <vector>

#include <dlfcn.h>

namespace kel {

namespace {

// Owns one reference to the library: dlopen counts each successful open, so dlclose here does not
// unload it while another holder remains.
class TDlModule : public TProjectModule {
public:
    explicit TDlModule(void* handle) : handle_(handle) {}
    ~TDlModule() override {
        if (handle_)
            ::dlclose(handle_);
    }
    void* Entry(const char* Name) override { return ::dlsym(handle_, Name); }

private:
    void* handle_;
};

// Projel from the process, or from the host program's folder; null when absent.
std::unique_ptr<TProjectModule> LoadProjectLib() {
    // RTLD_NOLOAD finds only a library already in the process, and still adds a reference that
    // TDlModule gives back.
    void* h = ::dlopen(kProjectLibFileName, RTLD_NOW | RTLD_NOLOAD);
    if (!h) {
        const std::string path = win::ExtractFilePath(dwaGetExeName()) + kProjectLibFileName;
        // An empty or relative folder is refused: with a bare file name dlopen would go through
        // the library search path.
        if (!path.empty() && path[0] == '/')
            h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return h ? std::make_unique<TDlModule>(h) : nullptr;
}

struct BindingState {
    std::unique_ptr<TProjectModule> projel; // binding A, kept once found
    TProjectLibProvider provider = &ProjectLibHandle;
    // binding B
    TProjectLibLoader loader;
    std::unique_ptr<TProjectModule> bound;
    TTirpDataFileProc closeDataFile = nullptr;
    TTirpDataFileProc cancelDataFile = nullptr;
    TTirpGetString getInitialDir = nullptr;
    TTirpSetNodeText setNodeText = nullptr;
    // The entry pointers lead into the bound module, so they are cleared before it is released.
    ~BindingState() {
        closeDataFile = cancelDataFile = nullptr;
        getInitialDir = nullptr;
        setNodeText = nullptr;
        bound.reset();
    }
};

BindingState& Binding() {
    static BindingState s;
    return s;
}

// Asks the provider afresh, so a provider exchanged between two calls takes effect at once; a null
// module and a missing entry raise the same error.
void* RequireEntry(const char* name) {
    TProjectModule* m = Binding().provider();
    void* p = m ? m->Entry(name) : nullptr;
    if (!p)
        throw EProjectLibError(std::string(name) + "が見つかりません");
    return p;
}

std::string CallGetString(const char* entry) {
    auto fn = reinterpret_cast<TTirpGetString>(RequireEntry(entry));
    std::vector<char16_t> buf(32768, u'\0');
    fn(buf.data(), static_cast<int32_t>(buf.size()));
    // Ends the text even if the entry filled all 32768 units, so the view below cannot run past
    // the buffer.
    buf.back() = u'\0';
    return Utf16ToUtf8(std::u16string_view(buf.data()));
}

// --- substitute state ---

char16_t FoldUnit(char16_t c) {
    // Only a to z are folded; accented and full-width letters keep their case, so names differing
    // there stay distinct keys.
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

struct NoCaseLess16 {
    bool operator()(const std::u16string& a, const std::u16string& b) const noexcept {
        std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            char16_t x = FoldUnit(a[i]), y = FoldUnit(b[i]);
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }
};

// ctl points into name and text, so the strings must stay unchanged for the record's life; the map
// holds records by unique_ptr, which keeps their addresses fixed.
struct StubRecord {
    TDataFileCtl ctl{};
    std::u16string name, text;
};

// The existing file a name stands for, its letters compared without case
// folder by folder (project files name their data files upper-cased); empty
// when there is none or more than one.
std::string ResolveFileNoCase(const std::string& Path) {
    if (win::FileExists(Path))
        return Path;
    if (Path.empty() || Path[0] != '/')
        return {};
    std::string done;
    std::size_t pos = 1;
    // For /data/ROAD.DAT with only /data/road.dat on disk, data is taken as it stands and ROAD.DAT
    // is replaced by the single match. An exact name wins at each level, so siblings differing in
    // case matter only without one.
    while (pos <= Path.size()) {
        std::size_t end = Path.find('/', pos);
        if (end == std::string::npos)
            end = Path.size();
        const std::string part = Path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty())
            continue;
        const std::string folder = done.empty() ? "/" : done;
        std::string next = done + "/" + part;
        if (!win::FileExists(next) && !win::DirectoryExists(next)) {
            const std::vector<std::string> found = win::FindNamesNoCase(folder, part);
            if (found.size() != 1)
                return {};
            next = done + "/" + found.front();
        }
        done = std::move(next);
    }
    return win::FileExists(done) ? done : std::string();
}

// permissions counts the allowances, nesting the active Enter calls; saved is the provider to put
// back and has a meaning only while nesting is above 0.
struct StubState {
    int permissions = 0;
    int nesting = 0;
    TProjectLibProvider saved = nullptr;
    std::map<std::u16string, std::unique_ptr<StubRecord>, NoCaseLess16> records;
};

StubState& Stub() {
    static StubState s;
    return s;
}

class TSelfModule : public TProjectModule {
public:
    void* Entry(const char* Name) override {
        if (std::strcmp(Name, "tirpGetFileToDataCtl") == 0)
            return reinterpret_cast<void*>(&ProjectStubGetFileToDataCtl);
        return nullptr;
    }
};

TProjectModule* SelfProvider() {
    static TSelfModule self;
    return &self;
}

} // namespace

// --- binding A ---

TProjectModule* ProjectLibHandle() {
    auto& b = Binding();
    if (!b.projel)
        b.projel = LoadProjectLib();
    if (!b.projel)
        throw EProjectLibError(std::string(kProjectLibDisplayName) + "が見つかりません");
    return b.projel.get();
}

TProjectLibProvider SetProjectLibProvider(TProjectLibProvider Provider) {
    auto& b = Binding();
    TProjectLibProvider old = b.provider;
    b.provider = Provider ? Provider : &ProjectLibHandle;
    return old;
}

TProjectLibProvider CurrentProjectLibProvider() {
    return Binding().provider;
}

TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) {
    auto fn = reinterpret_cast<TTirpGetFileToDataCtl>(RequireEntry("tirpGetFileToDataCtl"));
    const std::u16string wide = Utf8ToUtf16(FileName);
    return fn(wide.c_str());
}

void ProjGetUrdFileName(std::string& Name) {
    Name = CallGetString("tirpGetUrdFileName");
}

void ProjGetInitialDir(std::string& Dir) {
    Dir = CallGetString("tirpGetInitialDir");
}

void ProjDeleteUpdateProc(TUpdateProc* Proc) {
    auto fn = reinterpret_cast<TTirpDeleteUpdateProc>(RequireEntry("tirpDeleteUpdateProc"));
    fn(Proc);
}

// --- binding B ---

TProjectLibLoader SetProjectLibLoader(TProjectLibLoader Loader) {
    auto& b = Binding();
    std::swap(b.loader, Loader);
    return Loader;
}

bool BindProjectLibEntries() {
    auto& b = Binding();
    // Once bound, a newly set loader is not used until UnbindProjectLibEntries has run.
    if (b.bound)
        return true;
    std::unique_ptr<TProjectModule> lib = b.loader ? b.loader() : LoadProjectLib();
    if (!lib)
        return false;
    auto close = reinterpret_cast<TTirpDataFileProc>(lib->Entry("tirpCloseDataFile"));
    auto cancel = reinterpret_cast<TTirpDataFileProc>(lib->Entry("tirpCancelDataFile"));
    auto initial = reinterpret_cast<TTirpGetString>(lib->Entry("tirpGetInitialDir"));
    // Nothing is stored until all three required entries are found, so a failed attempt leaves the
    // binding unbound and can be repeated.
    if (!close || !cancel || !initial)
        return false; // lib unloads here
    b.bound = std::move(lib);
    b.closeDataFile = close;
    b.cancelDataFile = cancel;
    b.getInitialDir = initial;
    b.setNodeText = reinterpret_cast<TTirpSetNodeText>(b.bound->Entry("tirpSetNodeText"));
    return true;
}

void ProjectLibCloseDataFile(TDataFileCtl* Ctl) {
    if (auto fn = Binding().closeDataFile)
        fn(Ctl);
}

void ProjectLibCancelDataFile(TDataFileCtl* Ctl) {
    if (auto fn = Binding().cancelDataFile)
        fn(Ctl);
}

void ProjectLibSetNodeText(TDataFileCtl* Ctl, const std::u16string& Text) {
    if (auto fn = Binding().setNodeText)
        fn(Ctl, Text.c_str());
}

void UnbindProjectLibEntries() {
    auto& b = Binding();
    b.closeDataFile = b.cancelDataFile = nullptr;
    b.getInitialDir = nullptr;
    b.setNodeText = nullptr;
    b.bound.reset();
}

// --- the substitute ---

TDataFileCtl* ProjectStubGetFileToDataCtl(const char16_t* FileName) noexcept {
    try {
        if (!FileName || !*FileName)
            return nullptr;
        std::u16string name(FileName);
        auto& s = Stub();
        // A known name returns its record without looking at the disk again; the key is the name
        // as requested, not the resolved path.
        auto it = s.records.find(name);
        if (it != s.records.end())
            return &it->second->ctl;
        const std::string utf8 = ResolveFileNoCase(Utf16ToUtf8(name));
        if (utf8.empty())
            return nullptr;
        auto rec = std::make_unique<StubRecord>();
        rec->name = Utf8ToUtf16(utf8);
        rec->text = Utf8ToUtf16(win::ChangeFileExt(win::ExtractFileName(utf8), ""));
        std::memset(&rec->ctl, 0, sizeof rec->ctl);
        rec->ctl.lpName = rec->name.data();
        rec->ctl.lpText = rec->text.data();
        rec->ctl.nType = -1;
        rec->ctl.nSee = 2;
        TDataFileCtl* result = &rec->ctl;
        s.records.emplace(std::move(name), std::move(rec));
        return result;
    } catch (...) {
        return nullptr;
    }
}

void AllowProjectStub() {
    ++Stub().permissions;
}

// Lowers the count, but not below 0; a substitute already entered stays active until
// LeaveProjectStub.
void DisallowProjectStub() {
    auto& s = Stub();
    if (s.permissions > 0)
        --s.permissions;
}

int ProjectStubPermissions() {
    return Stub().permissions;
}

void EnterProjectStub() {
    auto& s = Stub();
    if (s.permissions <= 0)
        return;
    // Only the outermost Enter saves the provider and only the last Leave restores it: after two
    // Enters, the first Leave lowers nesting to 1 and the substitute stays in place.
    if (s.nesting++ == 0)
        s.saved = SetProjectLibProvider(&SelfProvider);
}

void LeaveProjectStub() {
    auto& s = Stub();
    if (s.nesting <= 0)
        return;
    if (--s.nesting == 0) {
        SetProjectLibProvider(s.saved);
        s.saved = nullptr;
    }
}

// Frees the records, so pointers handed out earlier by ProjectStubGetFileToDataCtl become invalid.
void ClearProjectStub() {
    Stub().records.clear();
}

std::size_t ProjectStubCount() {
    return Stub().records.size();
}

} // namespace kel
