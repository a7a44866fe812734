#pragma once
// The toolkit's part of a program's start, the same in every program of
// the suite (the viewer and the drawing editor): the toolkit's own texts in
// the user's language, the message dialogs, and the text measures,
// rasterizer and glyph outlines of the drawings' texts.
#include <string>

namespace kel {

// The language of the toolkit's own texts (standard dialogs and buttons)
// from the locale variables as the C library reads them (LC_ALL, then
// LC_MESSAGES, then LANG; null or empty ones skipped): its language code
// ("de" for "de_DE.UTF-8"), and "ja" when no locale is set or it is the
// plain "C" or "POSIX" one.
std::string UiLanguage(const char* LcAll, const char* LcMessages, const char* Lang);

// Installs the toolkit's translation of its own texts for the language of
// the process's locale variables, once; the language installed, empty when
// the toolkit has no translation for it. Needs the application object.
std::string InstallToolkitTranslation();

// The start a program makes once its application object exists: the
// program's heap settings (KeepProgramHeap), InstallToolkitTranslation, the toolkit's message dialogs and
// help opener, and the toolkit's text metric, text rasterizer and glyph outliner for the drawings' texts.
// Runs once; later calls do nothing.
void StartQtProgram();

} // namespace kel
