/*
 * Turns the host's C calls into modal sub-editor runs and switches the library's translation. Each
 * export wraps its work in a boundary call that keeps exceptions from the host, then passes the
 * arguments to a helper. The window helpers check the input first, register the tools, fill a form
 * with data and help settings, and run it through the shared frame functions. The translation part
 * works apart from them: it derives a file name from the locale and the library's own path.
 */
#include "engine/subeditors/ui/SubEditorWindowExports.h"

#include "engine/subeditors/ui/BoundaryEditor.h"
#include "engine/subeditors/ui/CpEditor.h"
#include "engine/subeditors/ui/SubEditorFrame.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <QApplication>
#include <QTranslator>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace kel;

namespace {

// The cast demands a full QApplication, because widgets cannot be created under a plain
// QCoreApplication. The failure goes into the last-error text, since without the application no
// message box can be shown either.
bool HaveApplication() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    SetLastErrorMessage("サブエディタを開くにはアプリケーションが必要です");
    return false;
}

// A null name or help file becomes an empty string, so the helpers need no null test for them.
AnsiString Ansi(const char* s) {
    return AnsiString(s ? s : "");
}

void OpenCp(const char* FileName, TCP* Cp, bool tools, const std::u16string& help, int32_t context) {
    if (!Cp || !HaveApplication())
        return;
    // The drawing need not exist here, but a name longer than the page entry
    // holds is refused rather than cut to another name.
    if (Ansi(FileName).size() > kHostFileNameMax) {
        ShowSubEditorMessage(nullptr, FromAnsi(Ansi(FileName)) + "は存在しないファイルです");
        return;
    }
    RegisterSubEditorTools();
    // Both branches yield a form handled as TDwaCP01Form; the flag only decides which class is
    // created, and the steps below are the same for both.
    std::unique_ptr<TDwaCP01Form> form =
        tools ? std::make_unique<TDwaCP01Form>() : std::make_unique<TKelAD00Form1>();
    form->FCpHelp = help;
    form->FCpHelpContext = context;
    form->SetCpData(Cp);
    SetUpSubEditor(*form, Ansi(FileName), QStringLiteral("CP座標入力"));
    RunSubEditor(*form, nullptr, true);
}

// An empty result from CheckHostFile means the user has already been told, so the helper just
// returns.
void OpenPoly(const char* FileName, const std::vector<IRvPolylineList*>& lists,
              const TWindowCreatedEvent* onCreated, const char* HelpFile, int32_t HelpContext) {
    if (!HaveApplication() || CheckHostFile(Ansi(FileName)).empty())
        return;
    RegisterSubEditorTools();
    auto form = std::make_unique<TDwaRV00FORM>();
    form->FHelp = Ansi(HelpFile);
    form->FHelpContext = HelpContext;
    form->SetEditPolyList(lists);
    SetUpSubEditor(*form, Ansi(FileName), QStringLiteral("Drafton - 境界線入力"));
    RunSubEditor(*form, onCreated, false);
}

bool OpenBp(const char* FileName, TBpLineData* Line, const TWindowCreatedEvent* onCreated,
            const char* HelpFile, int32_t HelpContext) {
    if (!Line || !HaveApplication() || CheckHostFile(Ansi(FileName)).empty())
        return false;
    RegisterSubEditorTools();
    auto form = std::make_unique<TDwaRWBP2_00Form>();
    form->FHelp = Ansi(HelpFile);
    form->FHelpContext = HelpContext;
    SetUpSubEditor(*form, Ansi(FileName), QStringLiteral("Drafton - 直線指定"));
    // The form receives a copy, not the host's pointer, so the host's line stays unchanged until
    // the run has ended.
    TBpLineData in;
    std::memcpy(&in, Line, sizeof in);
    form->SetOriginal(in);
    RunSubEditor(*form, onCreated, false);
    const TBpLineData out = form->BpLineData();
    std::memcpy(Line, &out, sizeof out);
    // Confirming is not enough: a confirmed line of type bltNone still answers false, although it
    // has been copied to the host.
    return form->Confirmed() && out.LType != bltNone;
}

// The library's own file.
std::string LibraryPath() {
    Dl_info info{};
    // Looking up the address of a function in this library gives the path of the module that
    // contains it, not that of the host program.
    if (dladdr(reinterpret_cast<void*>(&kelLoadNewResourceModule), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

std::unique_ptr<QTranslator>& CurrentTranslator() {
    static std::unique_ptr<QTranslator> t;
    return t;
}

// The new translator is loaded completely before the current one is touched, so a missing or
// unreadable file leaves the present language in place. The returned handle is the translator's
// address; ownership stays here, and the next successful call makes it invalid.
uintptr_t LoadResourceModule(uint32_t locale) {
    if (!QCoreApplication::instance())
        return 0;
    const std::string candidate = TranslationFileFor(locale, LibraryPath());
    if (candidate.empty())
        return 0;
    auto t = std::make_unique<QTranslator>();
    if (!t->load(QString::fromStdString(candidate)))
        return 0;
    // The old translator must leave the application before the assignment below deletes it.
    if (CurrentTranslator())
        QCoreApplication::removeTranslator(CurrentTranslator().get());
    QCoreApplication::installTranslator(t.get());
    CurrentTranslator() = std::move(t);
    return reinterpret_cast<uintptr_t>(CurrentTranslator().get());
}

} // namespace

namespace kel {

// Only the low 16 bits, the language identifier, are compared: 0x00010411 is reduced to 0x0411 and
// gives "JPN".
std::string LocaleAbbrevLangName(uint32_t locale) {
    static constexpr struct {
        uint16_t Id;
        const char* Name;
    } kTable[] = {{0x0411, "JPN"}, {0x0409, "ENU"}, {0x0809, "ENG"}, {0x0C09, "ENA"}, {0x1009, "ENC"},
                  {0x0804, "CHS"}, {0x0404, "CHT"}, {0x0C04, "ZHH"}, {0x1004, "ZHI"}, {0x0412, "KOR"},
                  {0x0407, "DEU"}, {0x040C, "FRA"}, {0x0410, "ITA"}, {0x0C0A, "ESN"}, {0x0416, "PTB"},
                  {0x0419, "RUS"}, {0x041E, "THA"}, {0x042A, "VIT"}, {0x0421, "IND"}};
    for (const auto& e : kTable)
        if (e.Id == (locale & 0xFFFF))
            return e.Name;
    return {};
}

std::string TranslationFileFor(uint32_t locale, const std::string& library) {
    const std::string abbrev = LocaleAbbrevLangName(locale);
    if (library.empty() || abbrev.empty() || library.size() > kHostFileNameMax)
        return {};
    // The full abbreviation wins over its first two letters: 0x0409 tries ENU, then EN. The short
    // form is shared between variants, so ENG, ENA and ENC also end at EN, and CHS and CHT both at
    // CH.
    for (const std::string& ext : {abbrev, abbrev.substr(0, 2)}) {
        const std::string candidate = win::ChangeFileExt(library, "." + ext);
        if (win::FileExists(candidate))
            return candidate;
    }
    return {};
}

} // namespace kel

void brelOpenCpGuiForm(const char* FileName, TCP* Cp, const char* HelpFile, int32_t HelpContext) {
    // The ANSI help name is widened here because OpenCp takes UTF-16, the form in which the second
    // export already receives it.
    CBoundaryVoid([&] { OpenCp(FileName, Cp, false, Utf8ToUtf16(FromAnsi(Ansi(HelpFile))), HelpContext); });
}

void brelOpenCpGuiForm2(const char* FileName, TCP* Cp, const char16_t* HelpFile, int32_t HelpContext) {
    CBoundaryVoid(
        [&] { OpenCp(FileName, Cp, true, HelpFile ? std::u16string(HelpFile) : u"", HelpContext); });
}

void brelOpenEditPolyForm(const char* FileName, IRvPolylineList* List, const char* HelpFile,
                          int32_t HelpContext, const TWindowCreatedEvent*) {
    CBoundaryVoid([&] { OpenPoly(FileName, {List}, nullptr, HelpFile, HelpContext); });
}

// A null Lists or a Count of zero or less gives an empty vector, and the window is still opened
// with it. Null entries are passed on as they are.
void brelOpenEditPolyForm2(const char* FileName, IRvPolylineList* const* Lists, int32_t Count,
                           const TWindowCreatedEvent* OnCreated, const char* HelpFile, int32_t HelpContext) {
    CBoundaryVoid([&] {
        std::vector<IRvPolylineList*> lists;
        for (int32_t i = 0; Lists && i < Count; ++i)
            lists.push_back(Lists[i]);
        OpenPoly(FileName, lists, OnCreated, HelpFile, HelpContext);
    });
}

// The first boundary argument is the answer when the work fails with an exception, so the host
// then sees the same false as for an unconfirmed line.
bool brelOpenBpInputlineForm(const char* FileName, TBpLineData* Line, const TWindowCreatedEvent* OnCreated,
                             const char* HelpFile, int32_t HelpContext) {
    return CBoundary(false, [&] { return OpenBp(FileName, Line, OnCreated, HelpFile, HelpContext); });
}

uintptr_t kelLoadNewResourceModule(uint32_t Locale) {
    return CBoundary<uintptr_t>(0, [&] { return LoadResourceModule(Locale); });
}
