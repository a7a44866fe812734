#include "engine/editwin/SaveDialogs.h"

#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditSettings.h"
#include "engine/render/PlotSwitches.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>

namespace kel {

namespace {

std::atomic<bool (*)()> GDwgQuery{nullptr};

constexpr const char* kFolderSection = "ZUROZADUZ";

bool IsDelimiter(char c) {
    return c == '/';
}

} // namespace

TSaveFileType SaveFileTypeOf(TDwaSelectType kind) {
    RegisterEditWindowFormats();
    TSaveFileType t;
    t.Kind = kind;
    if (const TSaveRow* row = SaveRowOf(kind)) {
        t.Caption = row->Caption;
        t.Ext = row->Ext;
    }
    return t;
}

void SetDwgFilesAllowedQuery(bool (*query)()) {
    GDwgQuery.store(query);
}

bool DwgFilesAllowed() {
    bool (*q)() = GDwgQuery.load();
    return q && q();
}

std::optional<TDwaSelectType> UnlistedKindOf(const std::string& ext,
                                             const std::vector<TDwaSelectType>& listed) {
    if (ext.empty())
        return std::nullopt;
    for (TDwaSelectType k : listed)
        if (SameExt(ext, SaveFileTypeOf(k).Ext))
            return std::nullopt;
    for (int k = stDov; k <= stDovV3; ++k) {
        const TSaveFileType t = SaveFileTypeOf(TDwaSelectType(k));
        if (!t.Ext.empty() && SameExt(ext, t.Ext))
            return t.Kind;
    }
    return std::nullopt;
}

TDwaSelectTypes EnumSaveFileTypes(bool debug, bool isLu) {
    RegisterEditWindowFormats();
    TFormatSwitches on;
    on.set(fsDebug, debug);
    on.set(fsHeightEdit, isLu);
    on.set(fsSxf, brelGetSxfFlg());
    on.set(fsAllowDwg, DwgFilesAllowed());
    TDwaSelectTypes r;
    for (int32_t k : OfferedSaveKinds(on))
        r.set(size_t(k));
    // Enhanced metafiles only with a writer for them (none in this build's
    // own device layer): a kind that always fails is not offered.
    if (!EnhancedMetafileWritable())
        r.reset(size_t(stEmf));
    return r;
}

std::vector<TDwaSelectType> ListedSaveFileTypes(TDwaSelectTypes kinds) {
    RegisterEditWindowFormats();
    std::vector<TDwaSelectType> r;
    for (int32_t k : OfferedSaveKinds(TFormatSwitches().set()))
        if (kinds.test(size_t(k)))
            r.push_back(TDwaSelectType(k));
    return r;
}

std::string SaveDialogFilter(const std::vector<TDwaSelectType>& kinds) {
    std::string f;
    for (TDwaSelectType k : kinds) {
        const TSaveFileType row = SaveFileTypeOf(k);
        if (!f.empty())
            f += '|';
        f += row.Caption + "|*" + row.Ext;
    }
    return f;
}

std::string GetFilterExt(const std::string& filter, int32_t nIdx) {
    // The text is UTF-8: a "|" byte is always the character itself.
    if (nIdx < 1)
        return {};
    const int64_t wanted = 2 * int64_t(nIdx) - 1;
    int64_t passed = 0;
    size_t start = std::string::npos;
    for (size_t i = 0; i < filter.size(); ++i)
        if (filter[i] == '|' && ++passed == wanted) {
            start = i + 1;
            break;
        }
    if (start == std::string::npos)
        return {};
    const size_t end = filter.find('|', start);
    const std::string pattern =
        filter.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (pattern.find(';') != std::string::npos)
        return {};
    return win::ExtractFileExt(pattern);
}

TDxfDialogMode OutputKindMode(const TBrelStyle& style, uint32_t luVersion, bool dwgAllowed) {
    TDxfDialogMode m;
    if (style.test(csDebug)) {
        for (int i = dmSetup; i <= dmConv3DFace; ++i)
            m.set(size_t(i));
        return m;
    }
    m.set(dmSetup, style.test(csDxfOutMode));
    m.set(dmUnit, !style.test(csDxfUnselectUnit));
    m.set(dmHVLine, luVersion >= 0x01050000u);
    m.set(dmNoPlotFrame, luVersion >= 0x02000000u);
    m.set(dmArcMode, style.test(csDxfDivArc));
    m.set(dmAdjustFont);
    m.set(dmExtFont2);
    const bool lu = style.test(csLuFunctions) || style.test(csTinViewBtn);
    m.set(dmTin, lu);
    m.set(dmContour, lu);
    m.set(dmNShape, lu);
    m.set(dmHatchSolid, dwgAllowed || style.test(csDxfHatchSolid));
    return m;
}

void LoadDxfOptDefaults(IDxfOpt& opt) {
    opt.SetAdjustFont(ReadRegBool("DXFIN", "AdjustFontSize", false));
    opt.SetExtFont2(ReadRegBool("DXF", "ExtFont2", true));
    opt.SetWmfFine(ReadRegBool(kFolderSection, "WMFFINE", true));
    opt.SetTinMode(ReadRegInteger("TeskLu", "TINMODE", 1));
    opt.SetContourMode(ReadRegInteger("TeskLu", "CONTOURMODE", 0));
    opt.SetNShapeMode(ReadRegInteger("TeskLu", "NSHAPEMODE", -1));
    opt.SetHatchSolid(ReadRegBool("TeskLu", "HATCHSOLIDMODE", true));
    opt.SetDivArc(ReadRegBool("TeskLu", "DIVARCMODE", false));
    opt.SetConv3DFace(false);
    opt.SetUnion3DFace(false);
    TDwaAdjustFontSizeTypes t;
    t.set(GetCapHeightMode() ? atSxf : atDwg);
    opt.SetAdjustFontSizeTypes(t);
}

void SaveDxfOptDefaults(const TDxfDialogMode& mode, TDwaSelectTypes kinds, const IDxfOpt& opt) {
    // The dialog's choices reach the settings file in one write.
    TRegWriteBatch batch;
    if (kinds.test(stWmf) || kinds.test(stEmf))
        WriteRegBool(kFolderSection, "WMFFINE", opt.WmfFine());
    if (mode.test(dmAdjustFont))
        WriteRegAdjustFont(opt.AdjustFont());
    if (mode.test(dmDisconnectARA))
        WriteRegBool("DXF", "DisconnectARA", opt.DisconnectARA());
    if (mode.test(dmExtFont2))
        WriteRegBool("DXF", "ExtFont2", opt.ExtFont2());
    if (mode.test(dmHatchSolid))
        WriteRegBool("TeskLu", "HATCHSOLIDMODE", opt.HatchSolid());
    if (mode.test(dmArcMode))
        WriteRegBool("TeskLu", "DIVARCMODE", opt.DivArc());
    if (mode.test(dmTin))
        WriteRegInteger("TeskLu", "TINMODE", opt.TinMode());
    if (mode.test(dmContour))
        WriteRegInteger("TeskLu", "CONTOURMODE", opt.ContourMode());
    if (mode.test(dmNShape))
        WriteRegInteger("TeskLu", "NSHAPEMODE", opt.NShapeMode());
}

void WriteRegFolder(const std::string& folder, const std::string& name) {
    std::string f = folder;
    if (!f.empty() && !IsDelimiter(f.back()))
        f += '/';
    WriteRegString(kFolderSection, name, f);
}

std::string ReadRegFolder(const std::string& name) {
    std::string f = ReadRegString(kFolderSection, name, "");
    while (!f.empty() && IsDelimiter(f.back()))
        f.pop_back();
    if (!f.empty())
        f += '/';
    return f;
}

std::string GetSaveInitialDir(const std::string& fileName) {
    const std::string saved = ReadRegFolder("SAVEPATH");
    if (!saved.empty() && win::DirectoryExists(saved))
        return saved;
    if (fileName.empty())
        return {};
    const size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

bool SameExt(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string NameWithKindExt(const std::string& name, const std::string& ext) {
    return SameExt(win::ExtractFileExt(name), ext) ? name : name + ext;
}

// ---- the batch save dialog

bool HasBadFileNameChar(const std::string& name) {
    return name.find_first_of(kBadFileNameChars) != std::string::npos;
}

void AddDirRecord(std::vector<std::string>& list, const std::string& dir) {
    std::string d = dir;
    if (!d.empty() && !IsDelimiter(d.back()))
        d += '/';
    const auto it = std::find(list.begin(), list.end(), d);
    if (it != list.end()) {
        std::rotate(list.begin(), it, it + 1);
        return;
    }
    while (list.size() >= 10)
        list.pop_back();
    list.insert(list.begin(), d);
}

void LoadBatchSaveHistory(std::vector<std::string>& list, bool& overWrite) {
    list.clear();
    for (int i = 9; i >= 0; --i) {
        const std::string v = ReadRegString(kFolderSection, "OutDir" + std::to_string(i), "");
        if (!v.empty())
            AddDirRecord(list, v);
    }
    overWrite = ReadRegBool(kFolderSection, "OverWrite", false);
}

void SaveBatchSaveHistory(const std::vector<std::string>& list, bool overWrite) {
    TRegWriteBatch batch;
    for (size_t i = 0; i < list.size(); ++i)
        WriteRegString(kFolderSection, "OutDir" + std::to_string(i), list[i]);
    WriteRegBool(kFolderSection, "OverWrite", overWrite);
}

// ---- the output options panel

TDxfOptLayout LayoutDxfOptPanel(const TDxfOptLayoutInput& in) {
    TDxfOptLayout r;
    const bool ce = in.ControlEnabled, se = in.SxfControlEnabled, wmf = in.SelWmf;
    const TDxfDialogMode& m = in.Mode;
    // 1. Enabled state.
    auto& en = r.Enabled;
    en[ocUnit] = en[ocXRotate] = en[ocOutAxis] = en[ocNoPlotFrame] = ce;
    en[ocAdjustFont] =
        (in.AdjustFontSizeTypes.test(atDwg) && ce) || (in.AdjustFontSizeTypes.test(atSxf) && se);
    en[ocExtFont2] = ce && !in.DwgAllowed;
    en[ocTinMode] = en[ocContourMode] = en[ocNShapeMode] = ce || se || wmf;
    for (int c : {ocDisconnectARA, ocArcMode, ocHatchSolid, ocConv3DFace, ocUnion3DFace})
        en[size_t(c)] = ce || se;
    en[ocWmfFine] = true;
    en[ocWriteHVLine] = true;
    // 2. Visibility.
    auto& vis = r.Visible;
    vis[ocWriteHVLine] = m.test(dmHVLine);
    vis[ocNoPlotFrame] = m.test(dmNoPlotFrame);
    vis[ocTinMode] = m.test(dmTin);
    vis[ocContourMode] = m.test(dmContour);
    if (wmf) {
        vis[ocWmfFine] = true;
    } else {
        vis[ocXRotate] = vis[ocOutAxis] = m.test(dmSetup);
        vis[ocUnit] = m.test(dmUnit);
        vis[ocAdjustFont] = m.test(dmAdjustFont);
        vis[ocExtFont2] = m.test(dmExtFont2) && !in.DwgAllowed;
        vis[ocHatchSolid] = m.test(dmHatchSolid);
        vis[ocDisconnectARA] = m.test(dmDisconnectARA);
        vis[ocArcMode] = m.test(dmArcMode);
        vis[ocConv3DFace] = vis[ocUnion3DFace] = m.test(dmConv3DFace);
        vis[ocNShapeMode] = m.test(dmNShape);
    }
    // 3. Placement.
    auto& p = r.Place;
    p = in.Design;
    // The resolution group takes the unit group's place.
    p[ocWmfFine].Left = in.Design[ocUnit].Left;
    p[ocWmfFine].Top = in.Design[ocUnit].Top;
    if (vis[ocUnit]) {
        p[ocXRotate].Left = p[ocUnit].Right() + 4;
        p[ocXRotate].Top = p[ocUnit].Top;
    } else {
        p[ocXRotate].Left = p[ocUnit].Left;
        p[ocXRotate].Top = p[ocUnit].Top;
    }
    // The origin group sits under the rotation group.
    p[ocOutAxis].Left = p[ocXRotate].Left;
    p[ocOutAxis].Top = p[ocXRotate].Bottom() + 2;
    int32_t stackBottom = 0;
    if (vis[ocXRotate]) {
        stackBottom = p[ocOutAxis].Bottom();
        if (vis[ocUnit])
            stackBottom = std::max(stackBottom, p[ocUnit].Bottom());
    } else if (vis[ocUnit]) {
        stackBottom = p[ocUnit].Bottom();
    } else if (vis[ocWmfFine]) {
        stackBottom = p[ocWmfFine].Bottom();
    }
    for (int c : {ocTinMode, ocContourMode})
        if (vis[size_t(c)]) {
            p[size_t(c)].Left = p[ocUnit].Left;
            p[size_t(c)].Top = stackBottom + 2;
            stackBottom = p[size_t(c)].Bottom();
        }
    if (vis[ocNShapeMode]) {
        int32_t right = p[ocUnit].Left;
        for (int c : {ocTinMode, ocContourMode})
            if (vis[size_t(c)])
                right = std::max(right, p[size_t(c)].Right() + 4);
        p[ocNShapeMode].Left = right;
        p[ocNShapeMode].Top = stackBottom - p[ocNShapeMode].Height;
        if (p[ocNShapeMode].Top < 0)
            p[ocNShapeMode].Top = 0;
    }
    int32_t columnLeft = 0;
    for (int c : {ocNShapeMode, ocOutAxis, ocUnit, ocWmfFine})
        if (vis[size_t(c)])
            columnLeft = std::max(columnLeft, p[size_t(c)].Right());
    columnLeft += 8;
    int32_t y = vis[ocXRotate] ? p[ocXRotate].Bottom() + 4 : 8;
    int32_t columnBottom = 0;
    for (int c : {ocWriteHVLine, ocNoPlotFrame, ocAdjustFont, ocExtFont2, ocHatchSolid, ocDisconnectARA,
                  ocArcMode, ocConv3DFace, ocUnion3DFace}) {
        if (!vis[size_t(c)])
            continue;
        p[size_t(c)].Left = columnLeft;
        p[size_t(c)].Top = y;
        columnBottom = p[size_t(c)].Bottom();
        y += 16;
    }
    // 4. Height.
    r.Height = std::max(stackBottom, columnBottom) + 4;
    return r;
}

int32_t MaxDxfOptPanelHeight(TDxfOptLayoutInput in) {
    int32_t h = 0;
    for (int bits = 0; bits < 8; ++bits) {
        in.ControlEnabled = bits & 1;
        in.SxfControlEnabled = bits & 2;
        in.SelWmf = bits & 4;
        h = std::max(h, LayoutDxfOptPanel(in).Height);
    }
    return h;
}

} // namespace kel
