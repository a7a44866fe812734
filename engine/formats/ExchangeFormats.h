#pragma once
// The exchange formats: one record (TExchangeFormat) per file format the
// engine reads from or writes for other programs, in one process-wide list
// kept in registration order. A module registers the side of a record it
// handles under the format's name (the reading module its description,
// open kind, reader and import options; the writing module its save-dialog
// rows and writer); the parts of one name merge into one record. Calling
// order: each module registers its formats when the library starts (its
// Register...Formats function, which may run again); the dialogs and the
// dispatch then look records up by extension, by content, by save kind or
// by open kind and call the record's entries. Adding a format is one
// module with one registration.
//
// Reading: a record has one reader (Read), which both routes call with the
// same argument record (TFormatReadArgs): the edit window's open command
// and the conversion dialog (records with foConversionDialog, offered under
// ConvertGate). The callers take a copy of the entry under the registry's
// lock and call it outside (ReadFormat), so that a module replacing an
// entry never pulls it from under a running reader; before a reader writes
// over a drawing that exists they ask one question (MayOverwrite).

// Numeric kinds stay only where something stores them: the open kinds
// (TDwaOpenFileType) of the conversion dialog and the save kinds
// (TDwaSelectType) of the save dialog's record and the user's settings. A
// save row registered without a kind gets a free one above the system's.
#include "engine/drawing/DxfOption.h"
#include "engine/drawing/PlotCtl.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kel {

class IBrelProgress;
class TLuxFile;
struct TBrelOutInfo;

// The importable kinds of the conversion dialog, in their stored order.
enum class TDwaOpenFileType : uint8_t {
    mftUnknown,
    mftExtAll,
    mftDov,
    mftDwg,
    mftDxf,
    mftSxf,
    mftDm,
    mftShp,
    mftXml,
    mftSim,
    mftRst,
    mftTxt,
    mftZip,
    mftPdf
};

// The switches that decide whether a dialog offers a format or a save row.
enum TFormatSwitch : uint8_t {
    fsDebug,      // the window's debug style
    fsHeightEdit, // height-editing functions
    fsAllowDwg,   // the host allows DWG files
    fsSxf,        // the engine's SXF switch
    fsDm,         // the digital-map features are on
    fsProjel,     // the project library is loaded
    fsRasterIn,   // the host lets the conversion dialog read raster images
    fsPdfIn,      // the host lets the conversion dialog read PDF pages
    kFormatSwitchCount
};
using TFormatSwitches = std::bitset<kFormatSwitchCount>;
TFormatSwitches FormatSwitches(std::initializer_list<TFormatSwitch> on);
// A gate offers always when empty, else when one of its switches is on.
bool GateOpen(TFormatSwitches gate, TFormatSwitches on) noexcept;

// What the dialogs and the dispatch do with a format.
enum TFormatOption : uint32_t {
    foDrawingFile = 1u << 0,         // the own drawing format: opened as it is
    foImportUnit = 1u << 1,          // the open dialog's import options apply
    foSpDivCount = 1u << 2,          // the spline division count applies
    foImportDialog = 1u << 3,        // the reader asks its own dialog and names the drawing
    foPaperFrame = 1u << 4,          // the writer honours the no-paper-frame option
    foSurface = 1u << 5,             // the writer writes the page's surface
    foOutInfo = 1u << 6,             // the writer takes the window's output information
    foSavesItself = 1u << 7,         // the writer replaces the target safely itself
    foExportLibrary = 1u << 8,       // the writer comes with the export library
    foConvertProgress = 1u << 9,     // the reader gets a progress window of its caller
    foConvertPicture = 1u << 10,     // the conversion draws an image or a page (its result kind 2)
    foConvertNamesOutput = 1u << 11, // the conversion names the drawing it writes (no overwrite question)
    foConversionDialog = 1u << 12,   // the conversion dialog reads the format (under ConvertGate)
    foConversionOnly = 1u << 13,     // only the conversion dialog reads it, the open command does not
    foTellsOutcome = 1u << 14,       // the reader shows its own messages: the open command judges it by
                                     // the drawing, not by its code
    foExportSwitches = 1u << 15,     // the writer follows the export library's switches the window's mode
                                     // sets (fonts, circles, the default DWG version)
    foEnhancedMetafile = 1u << 16,   // the writer needs the enhanced-metafile device the host installs
};

// How the reader takes file names: UTF-8, or only names that the system
// code page can spell (the dispatch refuses other names with a message).
enum class TCodePageRule : uint8_t { Utf8Names, SystemCodePageNames };

// Result codes of the readers (those of the DXF and DWG imports).
inline constexpr int32_t kReaderOk = 0, kReaderBadInputName = 0x1000000, kReaderBadInput = 0x1000001,
                         kReaderBadOutputName = 0x2000000, kReaderBadDxf = 0x4000000,
                         kReaderNoMemory = 0x4000001, kReaderIoError = 0x4000002,
                         kReaderOutOfMemory = 0x4000003, // the import's own memory ran out
    kReaderCancelled = 0x8000000;

// One call of a record's reader, from the open command or the conversion
// dialog.
// The reading units of the open dialog's unit list, by item.
inline constexpr int32_t kReadInMetres = 0, kReadInMillimetres = 1;

struct TFormatReadArgs {
    std::string Source; // the file read (UTF-8)
    // The drawing written; empty: the reader names it (beside the source,
    // through its own save dialog where it has one) and shows its errors
    // itself.
    std::string Dest;
    int32_t Unit = kReadInMetres; // reading unit: the dialog's item (kReadInMetres, kReadInMillimetres)
    bool HeightMode = false;      // the window edits heights: the DWG reader merges the surface's figures too
    bool MakeTin = false;         // the DWG reader merges 3D faces into a surface (the dialog's TIN box)
    int32_t SpDivCount = 20;
    double Tolerance = -1;   // spline tidying tolerance; -1 off
    std::string Title;       // the title of raster drawings
    int32_t HelpContext = 0; // of the reader's own dialog
    IBrelProgress* Progress = nullptr;
    // The reader shows its message log in a window of its own, owned by
    // Owner (the conversion dialog's SXF import).
    bool LogWindow = false;
    void* Owner = nullptr; // the window (a QWidget) owning the reader's windows; null: the active one
};
struct TFormatReadResult {
    TFormatReadResult(int32_t code = kReaderOk, std::string written = {}, std::string reason = {})
        : Code(code), Written(std::move(written)), Reason(std::move(reason)) {}
    int32_t Code = kReaderOk; // else the reader's code
    std::string Written;      // the drawing written when it is not Dest; empty: Dest (or none)
    // Why the read failed in the reader's words (the failure that ended
    // it: a file cut short, a damaged section), where the code alone does
    // not say; empty: the code's reason.
    std::string Reason;
    // Why a reader that tells its failures itself failed, as it told the
    // user (which file, why); empty when it did not fail or was cancelled.
    std::string Problem;
};
using TFormatReader = std::function<TFormatReadResult(const TFormatReadArgs&)>;

struct TFormatWriteArgs {
    std::vector<TPlotCtl*> Drawings; // the page, then any drawn with it
    TLuxFile* Surface = nullptr;     // the page's surface
    std::string ProjectFile;         // the page's file name
    std::string OutFile;             // the file written (a temporary beside the target unless foSavesItself)
    const IDxfOpt* Options = nullptr;
    const TBrelOutInfo* OutInfo = nullptr;
    int32_t SaveKind = -1; // the save row chosen by the target's extension
    // Set by a writer whose settings dialog the user cancelled: nothing was
    // written and nothing failed.
    bool* Cancelled = nullptr;
};
using TFormatWriter = std::function<bool(const TFormatWriteArgs&)>;
// Whether the first bytes of a file are of the format.
using TFormatSniffer = std::function<bool(std::string_view head)>;
// The extension (with the dot) a file of the format takes by its first
// bytes, where the format has several forms its reader tells apart by the
// extension.
using TFormatContentExtension = std::function<std::string(std::string_view head)>;

// One entry of the save dialog's list.
struct TSaveRow {
    int32_t Kind = -1;    // the TDwaSelectType; -1: a free kind is given
    std::string Caption;  // "AutoCAD DXFファイル (*.dxf)"
    std::string Ext;      // with the dot
    int32_t Order = 1000; // place in the list (smaller first)
    TFormatSwitches Gate;
};

struct TExchangeFormat {
    std::string Name;                    // "DXF"; the key of the parts
    std::vector<std::string> Extensions; // lower case, with the dot; the first is the format's own
    std::string Description;             // in the open lists: "AutoCAD DXFファイル"
    TDwaOpenFileType OpenKind = TDwaOpenFileType::mftUnknown;
    TFormatSwitches OpenGate; // when the window's open dialog lists it
    int32_t HelpContext = 0;  // of the reader's own dialog
    std::vector<TSaveRow> SaveRows;
    TCodePageRule CodePage = TCodePageRule::Utf8Names;
    uint32_t Options = 0;
    TFormatSniffer Sniff;
    TFormatContentExtension ContentExtension; // empty: the first extension
    TFormatReader Read;
    TFormatWriter Write;
    // The conversion dialog's side (with foConversionDialog): the switches
    // it offers the format under, the help context of the reader's dialog
    // there, and the record whose reader reads the format instead while a
    // switch of ConvertViaGate is on (DXF files through the DWG path).
    TFormatSwitches ConvertGate;
    int32_t ConvertHelpContext = 0;
    std::string ConvertVia;
    TFormatSwitches ConvertViaGate;

    bool Has(TFormatOption o) const noexcept { return (Options & o) != 0; }
    bool HasExt(std::string_view ext) const;
    // Whether the open command calls the format's reader, whether it reads
    // files of the format (a reader, or the own drawing format), and whether
    // the conversion dialog does.
    bool OpenReads() const noexcept { return Read && !Has(foConversionOnly); }
    bool Opens() const noexcept { return OpenReads() || Has(foDrawingFile); }
    bool Converts() const noexcept { return Read && Has(foConversionDialog); }
    // "*.p21;*.sfc"
    std::string Patterns() const;
};

// Adds the record, or merges a part into the record of the same name:
// extensions, save rows and options add up, an entry given replaces the
// one there, a text or kind given must agree with the one there (else
// EKelError). A save row without a kind gets a free one (EKelError when
// none is left).
const TExchangeFormat& RegisterExchangeFormat(TExchangeFormat part);
// Removes the record of that name (tests; a library going away).
void UnregisterExchangeFormat(const std::string& name);
// Fills or empties (null) the reader or writer of the named record; false
// when there is no such record.
bool SetFormatReader(const std::string& name, TFormatReader reader);
bool SetFormatWriter(const std::string& name, TFormatWriter writer);
// A copy of the record's reader, taken under the registry's lock (empty
// when it has none); ReadFormat calls that copy outside the lock (EKelError
// "[source]はサポートされていない形式です" when there is none).
TFormatReader ReaderOf(const TExchangeFormat& f);
TFormatReadResult ReadFormat(const TExchangeFormat& f, const TFormatReadArgs& args);
// The same for the writer: a copy taken under the lock, called outside it,
// so that SetFormatWriter may change the record meanwhile.
TFormatWriter WriterOf(const TExchangeFormat& f);

// The question asked before a reader writes over an existing drawing, and
// whether the drawing may be written: it is no file, or `ask` answered Yes
// to the question.
std::string OverwriteQuestion(const std::string& drawing);
// The reason a reader's result code gives; empty for success and a cancel.
std::string ReaderReason(int32_t code);
// What follows a reason when a source could not be read: the blank line and
// "[source] の読み込みに失敗しました".
std::string ReadFailedLine(const std::string& source);
bool MayOverwrite(const std::string& drawing, const std::function<bool(const std::string& question)>& ask);
// The same, the question asked as a warning with Yes and No (the message
// dialogs; without them the answer is No).
bool MayOverwrite(const std::string& drawing);

// Every record, in registration order; pointers stay valid until their
// record is unregistered.
std::vector<const TExchangeFormat*> ExchangeFormats();
// The records whose reader the open command calls.
std::vector<const TExchangeFormat*> FormatReaders();
std::vector<const TExchangeFormat*> FormatWriters();
const TExchangeFormat* FindFormat(std::string_view name);
// By the file's extension (letter case does not count); the first record
// registered with it; null when none.
const TExchangeFormat* FormatOfFile(const std::string& fileName);
// The first record whose sniffer knows the bytes / the file's first bytes.
const TExchangeFormat* SniffFormat(std::string_view head);
const TExchangeFormat* SniffFileFormat(const std::string& fileName);
// The record of a file to read, found as FormatToOpen finds it among the
// records the open command calls the reader of: by extension, else by
// content; EKelError "[name]はサポートされていない形式です" when no reader
// knows it.
const TExchangeFormat& RequireReader(const std::string& fileName);
const TExchangeFormat* FormatOfOpenKind(TDwaOpenFileType kind);
// What a file to open is known by, read once and handed on from the
// program's first look at it to the reader: its name, its extension in
// lower case (".dxf"; empty without one), whether it is a file that could
// be read and its first bytes (up to kHeadBytes).
struct TOpenInfo {
    static constexpr std::size_t kHeadBytes = 4096;
    explicit TOpenInfo(std::string path);
    std::string Path, Ext, Head;
    bool Readable = false;
};
// The record a file opens through, as the programs open files: the record
// of its extension when that one reads it (a reader, or the own drawing
// format), else the record whose sniffer knows its first bytes and that
// reads it; null when none does.
const TExchangeFormat* FormatToOpen(const TOpenInfo& info);
const TExchangeFormat* FormatToOpen(const std::string& fileName);

// The name under which a record's reader is handed a file: the file itself
// when its extension is one of the record's, else (a file known by its
// content) a copy under the record's own extension (the one its content
// names, where the record tells that) in a temporary folder
// of its own, removed with this object; readers that decide by the
// extension (DXF, the SXF forms) then read what the content says.
// EKelError when the copy cannot be made.
class TReadableFile {
public:
    TReadableFile(const TExchangeFormat& format, const TOpenInfo& info);
    TReadableFile(const TExchangeFormat& format, const std::string& fileName);
    ~TReadableFile();
    TReadableFile(const TReadableFile&) = delete;
    TReadableFile& operator=(const TReadableFile&) = delete;
    const std::string& Path() const noexcept { return FPath; }

private:
    std::string FPath, FFolder;
};

// The conversion dialog: the record whose reader converts a file of the
// record under the switches (the record itself, or its ConvertVia record
// while the via gate is open); null when none converts it.
const TExchangeFormat* ConversionOf(const TExchangeFormat& f, TFormatSwitches on);
// The open command's route, the same: the record whose reader reads a file
// of f under the switches (its ConvertVia record while the via gate is open
// and that record has a reader the open command calls, else f), so that a
// file gives one drawing whichever way it is opened.
const TExchangeFormat& OpenRoute(const TExchangeFormat& f, TFormatSwitches on);
// The records the dialog offers under the switches: an open kind, a gate
// the switches open and a reader (ConversionOf), by open kind.
std::vector<const TExchangeFormat*> ConversionFormats(TFormatSwitches on);

// The save rows: the record writing a save kind, the row of a kind, the
// record whose row has the file's extension (null: none).
const TExchangeFormat* FormatOfSaveKind(int32_t kind);
const TSaveRow* SaveRowOf(int32_t kind);
const TExchangeFormat* FormatOfSaveFile(const std::string& fileName);
// The kinds whose gate the switches open, in list order.
std::vector<int32_t> OfferedSaveKinds(TFormatSwitches on);

// The window's open list: records with a description and a reader (or the
// own drawing format) whose gate the switches open, by open kind, then in
// registration order.
std::vector<const TExchangeFormat*> OpenFormats(TFormatSwitches on);

// A file dialog's filter over records: an all-kinds entry first when
// allDesc is given ("desc(*.a;*.b)|*.a;*.b"), then one entry per record.
struct TFormatFilter {
    std::string Text;
    std::vector<const TExchangeFormat*> Entries; // entry i + 1 (after the all-kinds one)
    bool HasAll = false;
    // The 1-based index of a record's entry (1 the all-kinds entry); -1 when absent.
    int32_t IndexOf(const TExchangeFormat* f) const;
};
TFormatFilter FormatFilter(const std::string& allDesc, const std::vector<const TExchangeFormat*>& formats);
// The text of such a filter from the entries' descriptions and extensions;
// "*.a;*.b" of extensions.
struct TFilterEntry {
    std::string Description;
    std::vector<std::string> Extensions;
};
std::string DialogFilterText(const std::string& allDesc, const std::vector<TFilterEntry>& entries);
std::string FilePatterns(const std::vector<std::string>& extensions);

} // namespace kel
