#pragma once
// The SXF common library, in process: the thirteen entry points through
// which SXF files are read and written, over one narrow form interface per
// file form (SFC, P21) that WRAP_ChangeCommonLib switches. Feature and
// table records are the layouts of SxfFeature.h; the library's own records
// (tables other than layers and line types, assemblies) are declared here.
//
// Results follow the library's contract: SXF_open and SXF_close negative on
// failure; table reads give the entry's code (above 0) and set the end flag
// with the last entry; assembly reads give their number (0 or more) or a
// negative value when there is none; feature reads give 1 for a feature and
// set the end flag with the assembly's last. Faults never raise: they are
// negative results and messages in the queue that SXF_PopMsgEx empties.
#include "engine/sxf/SxfFeature.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kel {

// Table kinds of SXF_read_table / SXF_write_table.
enum : int32_t {
    sxfTblLayer = 1,
    sxfTblUserColour = 3,
    sxfTblPreLinetype = 4,
    sxfTblUserLinetype = 5,
    sxfTblWidth = 6,
    sxfTblFont = 7,
};
// Assembly kinds.
enum : int32_t { sxfAsmSheet = 1, sxfAsmSfig = 2, sxfAsmCurve = 3 };

// Code ranges of the tables and of the codes features carry.
inline constexpr int32_t kSxfMaxLayers = 256;
inline constexpr int32_t kSxfPreColours = 16;      // codes 1..16 are predefined
inline constexpr int32_t kSxfMaxColour = 256;      // user colours 17..256
inline constexpr int32_t kSxfMaxPreLinetypes = 16; // codes 1..16
inline constexpr int32_t kSxfMaxLinetype = 32;     // user line types 17..32
inline constexpr int32_t kSxfMaxWidths = 16;
inline constexpr int32_t kSxfMaxFonts = 1024;

struct TUserdefined_Colour_Struct {
    int32_t red, green, blue;
};
static_assert(sizeof(TUserdefined_Colour_Struct) == 12);

struct TPredefined_Linetype_Struct {
    char name[257];
};

struct TLine_Width_Struct {
    double width; // mm
};

struct TText_Font_Struct {
    char name[257];
};

// A composite figure (assembly kind 2): its name and kind flag (1 to 4).
struct TSfigorg_Struct {
    char name[257];
    uint8_t wk[3];
    int32_t flag;
};
static_assert(sizeof(TSfigorg_Struct) == 264 && offsetof(TSfigorg_Struct, flag) == 260);

// A composite curve (assembly kind 3): colour, line type, line width codes
// and the visibility flag (1 visible).
struct TCcurve_Org_Struct {
    int32_t color, type, line_width, flag;
};
static_assert(sizeof(TCcurve_Org_Struct) == 16);

// The message queue of the library.
struct TSxfMessage {
    std::string text1; // code-page bytes
    int32_t code = 0;
    std::string text2;
    int32_t flag = 1; // 0: a note the callers skip
};
void SxfPushMessage(const std::string& text1, int32_t code, const std::string& text2, int32_t flag = 1);
void SxfClearMessages() noexcept;

// The form interface: one implementation per file form. Record pointers
// handed out by the form are its own and come back through the delete
// calls.
class ISxfForm {
public:
    virtual ~ISxfForm() = default;
    // headers: reading, four 257-byte buffers to fill (any may be null);
    // writing, three texts and a null.
    virtual int32_t Open(const char* fileName, int32_t access, char* headers[4]) = 0;
    virtual int32_t Close() = 0;
    virtual int32_t ReadTable(int32_t kind, void* record, int32_t& endFlag) = 0;
    virtual int32_t WriteTable(int32_t kind, const void* record) = 0;
    virtual int32_t ReadAssemblyName(int32_t kind, void*& record, int32_t& endFlag) = 0;
    virtual int32_t DeleteAssembly(int32_t kind, void*& record) = 0;
    virtual int32_t WriteAssemblyName(int32_t kind, const void* record) = 0;
    virtual int32_t ReadNextFeature(char* name, void*& record, int32_t& endFlag) = 0;
    virtual int32_t DeleteFeature(const char* name, void*& record) = 0;
    virtual int32_t WriteNextFeature(const char* name, const void* record) = 0;
};

// Installs the form for a mode (1 SFC, 0 P21); the library owns it. A null
// form puts back the built-in one. The form in use stays until the next
// WRAP_ChangeCommonLib.
void SxfInstallForm(int32_t mode, std::unique_ptr<ISxfForm> form);
// The built-in forms.
std::unique_ptr<ISxfForm> NewSfcForm();
std::unique_ptr<ISxfForm> NewP21Form();

// The entry points.
int32_t WRAP_ChangeCommonLib(int32_t mode);
int32_t SXF_open(const char* fileName, int32_t access, double tol1, double tol2, intptr_t reserved,
                 int32_t level, int32_t form, char* header1, char* header2, char* header3, char* header4);
int32_t SXF_close();
int32_t SXF_read_table(int32_t kind, void* record, int32_t& endFlag);
int32_t SXF_write_table(int32_t kind, const void* record);
int32_t SXF_read_assembly_name(int32_t kind, void*& record, int32_t& endFlag);
int32_t SXF_delete_assembly(int32_t kind, void*& record);
int32_t SXF_write_assembly_name(int32_t kind, const void* record);
int32_t SXF_read_next_feature(char* name, void*& record, int32_t& endFlag);
int32_t SXF_delete_feature(const char* name, void*& record);
int32_t SXF_write_next_feature(const char* name, const void* record);
// The feature name in UTF-8, passed on in the code page.
int32_t SXF_write_next_feature(const std::string& utf8Name, const void* record);
// Takes the oldest message into the 257-byte buffers (text tails zeroed).
void SXF_PopMsg(char* text1, int32_t& code, char* text2);
// The same with the message's flag; 1 when the queue was empty (nothing
// taken), else 0.
int32_t SXF_PopMsgEx(char* text1, int32_t& code, char* text2, int32_t& flag);

// ---------------------------------------------------------------------------
// Binding: the forms are in process, so loading binds them and always
// succeeds; the switch then picks the form of the file.
enum TSXFMode : uint8_t { sxfP21 = 0, sxfSFC = 1 };
void LoadSxfLibraries();
bool SxfLibrariesLoaded() noexcept;
// Binds the form for mode (nonzero SFC) and calls WRAP_ChangeCommonLib with
// it; nothing before LoadSxfLibraries.
void SxfChangeCommonLib(int32_t mode);

} // namespace kel
