#pragma once
// The SFC form of SXF files: an ISO 10303-21 exchange structure whose
// features stand as instances inside "/*SXF ... SXF*/" comments, every
// attribute a quoted text (numbers written locale-free and shortest
// round-trip, lists as "(a,b,...)"). Tables come first; the features of an
// assembly precede its assembly instance (composite curve, composite
// figure, drawing sheet), which closes the group.
//
// ReadSfc checks every count against the list it counts, every code
// against its table's range, texts against 256 bytes; a malformed instance
// is skipped with a message, a structural fault (broken escape, unbalanced
// comment or parenthesis, a feature outside any assembly, a missing
// section) fails the read.
#include "engine/sxf/SxfLibrary.h"

#include <string>
#include <string_view>
#include <vector>

namespace kel {

// A feature record owned by its document (freed with FreeSxfFeatureKind).
struct TSfcFeature {
    TFeatureType kind = fnNone;
    void* record = nullptr;
};

struct TSfcAssembly {
    int32_t kind = 0; // sxfAsmSheet, sxfAsmSfig, sxfAsmCurve
    TSheet_Struct sheet{};
    TSfigorg_Struct sfig{};
    TCcurve_Org_Struct curve{};
    std::vector<TSfcFeature> features;
};

struct TSfcDocument {
    // Header texts: file name, time stamp, author, organisation, translator.
    std::string fileName, timeStamp, author, organisation, translator;
    std::vector<TLayer_Struct> layers;
    std::vector<TPredefined_Linetype_Struct> preLinetypes;
    std::vector<TUserdefined_Colour_Struct> userColours;
    std::vector<TUserdefined_Linetype_Struct> userLinetypes;
    std::vector<double> widths;
    std::vector<TText_Font_Struct> fonts;
    std::vector<TSfcAssembly> curves, sfigs, sheets;

    TSfcDocument() = default;
    TSfcDocument(const TSfcDocument&) = delete;
    TSfcDocument& operator=(const TSfcDocument&) = delete;
    ~TSfcDocument() { Clear(); }
    void Clear() noexcept;
    // A deep copy of record into the assembly.
    void AddFeature(TSfcAssembly& a, TFeatureType kind, const void* record);
};

struct TSfcIssue {
    int32_t line = 0;
    int32_t code = 0;
    std::string text; // code-page bytes
};

// Reads bytes into doc (cleared first). False on a structural fault; issues
// receive every message, faults and skipped instances alike.
bool ReadSfc(std::string_view bytes, TSfcDocument& doc, std::vector<TSfcIssue>& issues);
// Whether a feature record would read back from the file (codes in range,
// counts that fit): the checks of ReadSfc, with their issues.
bool CheckSfcFeature(TFeatureType kind, const void* record, std::vector<TSfcIssue>& issues);
// The SFC bytes of doc.
std::string WriteSfc(const TSfcDocument& doc);

// The attributes of a feature kind in file order, for the other file forms:
// what each holds, so that they can be written typed and read back into the
// same record through the checks of ReadSfc.
enum class TSfcAttr : uint8_t {
    Int,      // any Int32
    Code,     // Int32 within a fixed range
    Real,     // Double
    Text,     // text of at most 256 bytes
    RealList, // "(a,b,...)" of Doubles
    IntList,  // "(a,b,...)" of Int32
    Layer,    // layer code
    Colour,   // colour code
    LineType, // line type code
    Width,    // line width code
    Font,     // text font code (0: none, where allowed)
};
const std::vector<TSfcAttr>& SfcFeatureAttrs(TFeatureType kind);
// The attribute texts of a record, unencoded ("(a,b)" for lists).
void SfcFeatureTexts(TFeatureType kind, const void* record, std::vector<std::string>& texts);
// A new record from attribute texts (null, with issues naming #id and
// entity, when one does not read).
void* SfcFeatureFromTexts(TFeatureType kind, std::vector<std::string> texts, int64_t id,
                          const std::string& entity, int32_t line, std::vector<TSfcIssue>& issues);
// The same from views of the texts.
void* SfcFeatureFromViews(TFeatureType kind, const std::vector<std::string_view>& texts, int64_t id,
                          std::string_view entity, int32_t line, std::vector<TSfcIssue>& issues);

// Message codes.
enum : int32_t {
    sfcErrSyntax = 1001,  // structure of the file
    sfcErrFeature = 1002, // an instance that does not read
    sfcErrRange = 1003,   // a code or count out of range
    sfcErrText = 1004,    // a text over 256 bytes
    sfcErrOrphan = 1005,  // a feature outside any assembly
    sfcErrTableFull = 1006,
    sfcErrFile = 1101,  // opening, reading or writing the file
    sfcErrState = 1201, // a call out of order
};

} // namespace kel
