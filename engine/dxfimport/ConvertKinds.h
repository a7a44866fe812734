#pragma once
// The importable file kinds (the file-dialog filter and the kind of a file
// from its extension) and the conversion run of the conversion dialog: the
// kinds offered, the output-name rules and the routing of a file to its
// reader. The readers are the formats' records' one reading entry (each
// registered by the module owning the format), called with the dialog's
// values: a record the dialog does not read (foConversionDialog) is not
// offered.
#include "engine/dxfimport/BrelProgress.h"
#include "engine/formats/ExchangeFormats.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

using TDwaOpenFileTypeDynArray = std::vector<TDwaOpenFileType>;
void AddOpenFileType(TDwaOpenFileTypeDynArray& a, TDwaOpenFileType t);

class TDwaFileExtItem {
public:
    TDwaOpenFileType FileType = TDwaOpenFileType::mftUnknown;
    const TExchangeFormat* Format = nullptr; // the kind's record
    std::string Desc;
    std::vector<std::string> Ext; // with their leading dot
    // "*.p21;*.sfc"
    std::string GetExtText() const;
    // "SXFファイル(*.p21;*.sfc)|*.p21;*.sfc"
    std::string GetFilter() const;
    bool HasExt(const std::string& AExt) const;
};

class TDwaFileExtList {
public:
    void Init(const std::string& AAllExtDesc, const TDwaOpenFileTypeDynArray& AFileTypes);
    void AddItem(TDwaOpenFileType kind, const std::string& desc, const std::vector<std::string>& exts,
                 const TExchangeFormat* format = nullptr);
    std::string GetFilter() const;
    int FilterIndex(TDwaOpenFileType AType) const;
    TDwaOpenFileType FindExt(const std::string& AExt) const;
    // The record of the first item that has the extension; null when none.
    const TExchangeFormat* FindFormat(const std::string& AExt) const;
    size_t Count() const noexcept { return FItems.size(); }
    const TDwaFileExtItem& Item(size_t i) const { return *FItems.at(i); }

private:
    std::vector<std::unique_ptr<TDwaFileExtItem>> FItems;
    std::string FAllExtDesc;
};

// ---- conversion run

// The switches and the host that decide the kinds offered.
struct TDxfInEnvironment {
    bool AllowDwg = false; // DXF then goes through the DWG reader too
    bool SxfOn = false;
    bool DmOn = false;
    bool Projel = false; // the project library is loaded
};

// The switches of the records' conversion gates under the environment and
// the host's raster and PDF switches.
TFormatSwitches ConversionSwitches(const TDxfInEnvironment& env, bool allowBmp, bool allowPdf);
// The kinds offered, in their order: the records that convert under those
// switches (ConversionFormats).
TDwaOpenFileTypeDynArray OfferedKinds(const TDxfInEnvironment& env, bool allowBmp, bool allowPdf);

// The output name of an input file: its name with ".DOV".
std::string DefaultOutputName(const std::string& input);
// The name a conversion writes: empty → the input's name with ".DOV"; an
// extension other than .dov (any case) replaced by ".DOV".
std::string FinalOutputName(const std::string& input, const std::string& output);
// A file name part holding \ / : * ? " < > |.
bool HasForbiddenChar(const std::string& fileName);
// Trimmed, without double quotes.
std::string CleanFileName(const std::string& name);

inline constexpr const char* kMsgInputInvalid = "入力ファイルが無効です";
inline constexpr const char* kMsgForbiddenChar =
    "出力ファイルが無効です。\r\n次の文字はファイル名に使用できません。\r\n\\ / : * ? \" < > |";

// What the conversion asks of its user.
struct TDxfInConvertUi {
    std::function<void(const std::string& warning)> Warn;
    std::function<bool(const std::string& question)> AskOverwrite; // Yes
    // Runs the reader of the record `run` (a copy of its entry; empty:
    // called as it is); the dialog gives a progress window of its own here.
    std::function<TFormatReadResult(const TExchangeFormat& run, const TFormatReader& read,
                                    TFormatReadArgs& args)>
        Run;
};

struct TDxfInConvertResult {
    int32_t ConvFlg = 0; // 0 nothing, 1 by a reader, 2 a raster image or a PDF page
    std::string ConvFileName;
    std::string FinalOutput; // what the output edit shows afterwards; empty when stopped before
};

// The conversion click: checks, asks (MayOverwrite), routes the file by the
// record of its extension in the list to the reader ConversionOf gives
// under the switches, and runs it with the record's conversion help
// context. A reader's exception is shown as a warning with its message.
TDxfInConvertResult RunConversion(const TDwaFileExtList& kinds, TFormatSwitches on, TFormatReadArgs args,
                                  const TDxfInConvertUi& ui);

// Registers the reading side of DXF and DWG for the edit window's open
// routine and the conversion dialog (DXF through the DWG path while DWG
// files are allowed), and the raster and PDF kinds of the conversion
// dialog (the raster reader; PDF's comes with the dialog). Runs once.
void RegisterDxfImportFormats();

// Whether DWG files are offered (and DXF files read through the DWG
// reader): a process-wide switch the host sets.
void SetAllowDwgFile(bool on) noexcept;
bool GetAllowDwgFile() noexcept;
// The project library is loaded in the process (a module of that name).
bool ProjelLoaded();
// The environment of this process: the switches above, SXF and DM import.
TDxfInEnvironment SystemDxfInEnvironment();

} // namespace kel
