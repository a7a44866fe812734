#pragma once
// Exports that open the sub-editor windows modally over a host's drawing,
// and the switch of the library's translation by locale. Each returns after
// the window has closed; the host's data changes only when the user
// confirmed; nothing is raised into the host (a missing drawing file is
// shown as "%sは存在しないファイルです" and nothing opens). ANSI names are in
// the system code page, wide names UTF-16. The exports need the host's Qt
// application object; without one they open nothing.
#include "engine/roaddata/AcpData.h"
#include "engine/subeditors/RvPolyline.h"
#include "engine/subeditors/ui/BpLineEditor.h"
#include "engine/subeditors/ui/SubEditorFrame.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <string>

extern "C" {

KEL_EXPORT void brelOpenCpGuiForm(const char* FileName, kel::TCP* Cp, const char* HelpFile,
                                  std::int32_t HelpContext);
KEL_EXPORT void brelOpenCpGuiForm2(const char* FileName, kel::TCP* Cp, const char16_t* HelpFile,
                                   std::int32_t HelpContext);
// The fifth argument is not used: the window opens without a callback.
KEL_EXPORT void brelOpenEditPolyForm(const char* FileName, kel::IRvPolylineList* List, const char* HelpFile,
                                     std::int32_t HelpContext, const kel::TWindowCreatedEvent* OnCreated);
// Lists: Count references in order, one tab each.
KEL_EXPORT void brelOpenEditPolyForm2(const char* FileName, kel::IRvPolylineList* const* Lists,
                                      std::int32_t Count, const kel::TWindowCreatedEvent* OnCreated,
                                      const char* HelpFile, std::int32_t HelpContext);
// True when the user confirmed a line; Line holds the window's line after
// the run in every case that opened a window.
KEL_EXPORT bool brelOpenBpInputlineForm(const char* FileName, kel::TBpLineData* Line,
                                        const kel::TWindowCreatedEvent* OnCreated, const char* HelpFile,
                                        std::int32_t HelpContext);
// The translation of the locale (a Windows locale identifier) beside the
// library, named after it with the locale's three-letter, else two-letter
// abbreviation as extension; the handle of the loaded translation, 0 when
// there is none. A later call frees the one before.
KEL_EXPORT std::uintptr_t kelLoadNewResourceModule(std::uint32_t Locale);
}

namespace kel {
// The three-letter language abbreviation of a Windows locale identifier
// ("JPN", "ENU", ...), empty for one this build does not know.
std::string LocaleAbbrevLangName(uint32_t locale);
// The translation of the locale beside the library: the library's name with
// the three-letter abbreviation as extension, else the two-letter one;
// empty when neither exists.
std::string TranslationFileFor(uint32_t locale, const std::string& library);
} // namespace kel
