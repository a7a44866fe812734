#pragma once
// The toolkit's part of a program's start, the same in every program of
// the suite (the viewer and the drawing editor): the toolkit's own texts in
// the user's language, the message dialogs, and the text measures,
// rasterizer and glyph outlines of the drawings' texts.
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// The language of the toolkit's own texts (standard dialogs and buttons)
// from the locale variables as the C library reads them (LC_ALL, then
// LC_MESSAGES, then LANG; null or empty ones skipped): its language code
// ("de" for "de_DE.UTF-8"), and "ja" when no locale is set or it is the
// plain "C" or "POSIX" one.
std::string UiLanguage(const char* LcAll, const char* LcMessages, const char* Lang);

// Installs the toolkit's translation of its own texts for the language of
// the process's locale variables, once (in Japanese with the few texts the
// toolkit's translation lacks, such as a folder's type in the file lists);
// the language installed, empty when the toolkit has no translation for it.
// Needs the application object.
std::string InstallToolkitTranslation();

// The start a program makes once its application object exists: the
// program's heap settings (KeepProgramHeap), InstallToolkitTranslation, the toolkit's message dialogs and
// help opener, the master folder's repair notice in a message box, the file dialogs' list columns as
// wide as their texts, and the toolkit's text metric, text rasterizer and glyph outliner for the drawings'
// texts. Runs once; later calls do nothing.
void StartQtProgram();

// A program's command-line arguments (argv[1] on) as the UTF-8 text the
// program works with, decoded as the toolkit decodes a command line under a
// locale that is not UTF-8: an argument that is valid UTF-8 stands as it
// is; any other is read in the 8-bit encoding of the locale the
// environment names (LC_ALL, then LC_CTYPE, then LANG), so that a file name
// typed under, say, an EUC-JP locale finds the file the disk names in
// UTF-8. Call it before the application object exists (its start sets the
// process locale).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// One argument's bytes as UTF-8, Codeset being the locale's encoding by its
// name ("EUC-JP", "SHIFT_JIS", "ANSI_X3.4-1968" for the plain C locale):
// valid UTF-8 as it is; else the bytes in that encoding; in the C locale's
// ASCII, a UTF-8 or unknown encoding, or where the encoding cannot read the
// bytes, each byte the character of its value (ISO 8859-1), so that
// nothing is dropped.
std::string ArgumentAsUtf8(std::string_view Bytes, const std::string& Codeset);

// The encoding of the locale the environment names: the one the C library
// gives for it, or, where that locale is not installed, the encoding its
// name carries ("eucJP" of "ja_JP.eucJP"); "ANSI_X3.4-1968" for none, "C"
// or "POSIX".
std::string EnvironmentCodeset();

} // namespace kel
