#pragma once
// Binding of the outside project-file library (Projel), found at run time,
// and the engine's own stand-in for its one entry the railway code needs
// when Projel is absent.
//
// Projel is loaded only from the folder of the host program (never through
// the library search path). Its entries take UTF-16 strings.
#include "platform/sys/KelError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kel {

// The file name of the project-file library here, and the name its messages use.
inline constexpr const char* kProjectLibFileName = "libprojel.so";
inline constexpr const char* kProjectLibDisplayName = "Projel.DLL";

// A data file as Projel describes it (natural alignment, 88 bytes).
struct TDataFileCtl {
    void* nNode;      // Projel's tree node of the file
    char16_t* lpName; // full file name
    char16_t* lpTemp;
    char16_t* lpText; // display text: the name without folder and extension
    int32_t nType;    // TTirpDataType; -1 for none
    int32_t nSee;
    uint32_t nGraphic;
    uint8_t bColorFlg; // Boolean
    int32_t nColorTbl[6];
    uint8_t bExpand; // Boolean
    uint16_t CRC16;
    int32_t ImageGroup;
    uintptr_t ntag;
};
static_assert(sizeof(TDataFileCtl) == 88);
static_assert(offsetof(TDataFileCtl, nType) == 32 && offsetof(TDataFileCtl, bColorFlg) == 44 &&
              offsetof(TDataFileCtl, nColorTbl) == 48 && offsetof(TDataFileCtl, bExpand) == 72 &&
              offsetof(TDataFileCtl, CRC16) == 74 && offsetof(TDataFileCtl, ImageGroup) == 76 &&
              offsetof(TDataFileCtl, ntag) == 80);

// A method callback: code and object.
struct TTirpUpdateProc {
    void (*Code)(void* Self, TDataFileCtl* Ctl);
    void* Data;
};

// A registration of an object that wants to hear of changes to a data file.
struct TUpdateProc {
    TDataFileCtl* DataFileCtl;
    TTirpUpdateProc lpProc;
    TUpdateProc* lpNext;
};
static_assert(sizeof(TUpdateProc) == 32 && offsetof(TUpdateProc, lpProc) == 8 &&
              offsetof(TUpdateProc, lpNext) == 24);

// Entry forms.
using TTirpGetFileToDataCtl = TDataFileCtl* (*)(const char16_t* FileName);
using TTirpGetString = void (*)(char16_t* Buffer, int32_t Capacity); // fills a 0-terminated text
using TTirpDeleteUpdateProc = void (*)(TUpdateProc* Proc);
using TTirpDataFileProc = void (*)(TDataFileCtl* Ctl);
using TTirpSetNodeText = void (*)(TDataFileCtl* Ctl, const char16_t* Text); // 0-terminated

class EProjectLibError : public EKelError {
public:
    using EKelError::EKelError;
};

// A loaded module in which entries are looked up by name.
class TProjectModule {
public:
    virtual ~TProjectModule() = default;
    virtual void* Entry(const char* Name) = 0;
};

// --- binding A: entries looked up at every call ---

// Returns the module to look entries up in; raises when there is none.
using TProjectLibProvider = TProjectModule* (*)();
// The default provider: Projel already loaded in the process, otherwise
// loaded from the host program's folder; "Projel.DLLが見つかりません" when
// neither works (the next call tries again).
TProjectModule* ProjectLibHandle();
TProjectLibProvider SetProjectLibProvider(TProjectLibProvider Provider);
TProjectLibProvider CurrentProjectLibProvider();

// nullptr for a file that is not a project file.
TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName);
void ProjGetUrdFileName(std::string& Name);
void ProjGetInitialDir(std::string& Dir);
void ProjDeleteUpdateProc(TUpdateProc* Proc);

// --- binding B: entries bound once ---

// Loads the library for binding B; the default loads Projel from the host
// program's folder and returns null when it is absent. Tests replace it.
using TProjectLibLoader = std::function<std::unique_ptr<TProjectModule>()>;
TProjectLibLoader SetProjectLibLoader(TProjectLibLoader Loader);
bool BindProjectLibEntries();
void ProjectLibCloseDataFile(TDataFileCtl* Ctl);
void ProjectLibCancelDataFile(TDataFileCtl* Ctl);
// The caption of the record's node in the project tree (tirpSetNodeText,
// bound with the others but not required: without it nothing happens).
void ProjectLibSetNodeText(TDataFileCtl* Ctl, const std::u16string& Text);
// Forgets the bound entries and unloads the library (done at unload too).
void UnbindProjectLibEntries();

// --- the in-engine substitute ---

// The stand-in for Projel's tirpGetFileToDataCtl: nullptr for a null or
// empty name or a missing file; otherwise the record kept for the name
// (compared without case), made on first request.
TDataFileCtl* ProjectStubGetFileToDataCtl(const char16_t* FileName) noexcept;
void AllowProjectStub();
void DisallowProjectStub();
int ProjectStubPermissions();
void EnterProjectStub();
void LeaveProjectStub();
void ClearProjectStub();
std::size_t ProjectStubCount();

} // namespace kel
