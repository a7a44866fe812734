/*
 * Holds one drawing project in memory and stores it as a stream of numbered blocks behind a
 * four-byte mark. Saving writes kinds 1 to 9 in order, each built in a scratch stream; loading
 * dispatches on the kind in the block header, so the order in the file does not matter. A load
 * fills a separate object and takes its contents over only when reading has ended without an
 * exception. The file lies beside the alignment file under the extension .RWP, and a list keeps
 * one loaded project per alignment name, reading the file on the first request.
 */
#include "viewer/railmodel/ZimpData.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace kel {

namespace {

constexpr char kMagic[4] = {'Z', 'M', 'P', 'D'};
// Zero tail of the kind 1 block. Loading demands all of it, so a longer reserve would make blocks
// already stored fail; a field added at the end has to take its bytes from here.
constexpr int kPlotReserve = 1006;

// Folds a to z only. In UTF-8 the bytes of multi-byte characters are 0x80 and up, so they pass
// unchanged; ANSI text with double-byte characters would not have that guarantee.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The entry count of a line-style conversion table: name (ANSI string),
// protect byte, Int32 count.
int32_t LineStyleCount(TMemoryStream& m) {
    // The name has a variable length, so it must be read to reach the count behind it, even though
    // its text is dropped.
    const AnsiString name = ReadAnsiString(m);
    (void)name;
    uint8_t protect = 0;
    ReadValue(m, protect);
    int32_t n = 0;
    ReadValue(m, n);
    return n;
}

} // namespace

TZimpData::TZimpData() {
    InitPlotInfo();
}

// Also serves as the fallback when the plot block carries a major version other than 0.
void TZimpData::InitPlotInfo() {
    DivSyuData = ArcMode = false;
    PitArc = PitCurve = 1.0;
    PitArcModel = PitCurveModel = 5.0;
    InitPlotRange = false;
    PlotStSta = PlotEdSta = 0;
    JsfSelectIdx = NinSelectIdx = RailSelectIdx = -1;
    HeiSelect.clear();
}

// FAraFileName and FOutputDanmen survive as well, so a project cleared after a failed load still
// knows its file and its output list.
void TZimpData::Clear() {
    InitLSConvStyle = false;
    FLSConv.clear();
    FHasLSConv = false;
    InitHeimenInfo = InitDanmenInfo = InitIpFigInfo = false; // their settings are kept
    FSect->Clear();
    FInterfere.Clear();
    FGridData.Clear();
    FGridData.Select = -1;
    InitPlotInfo();
}

// Starts a project for a new alignment: after the reset, the section data holds one named entry. A
// later Clear removes that entry again but keeps the alignment name.
bool TZimpData::Init(const std::string& AAraFileName) {
    Clear();
    FAraFileName = AAraFileName;
    InitLSConvStyle = InitHeimenInfo = InitDanmenInfo = InitIpFigInfo = false;
    FSect->Clear();
    FSect->Add("横断面位置");
    return true;
}

void TZimpData::SetDataIndex(int32_t AJsfSelectIdx, const std::vector<bool>& AHeiSelect,
                             int32_t ANinSelectIdx, int32_t ARailSelectIdx) {
    JsfSelectIdx = AJsfSelectIdx;
    HeiSelect = AHeiSelect;
    NinSelectIdx = ANinSelectIdx;
    RailSelectIdx = ARailSelectIdx;
}

void TZimpData::GetDataIndex(int32_t& AJsfSelectIdx, std::vector<bool>& AHeiSelect, int32_t& ANinSelectIdx,
                             int32_t& ARailSelectIdx) const {
    AJsfSelectIdx = JsfSelectIdx;
    AHeiSelect = HeiSelect;
    ANinSelectIdx = NinSelectIdx;
    ARailSelectIdx = RailSelectIdx;
}

// Setting a state the file already has changes nothing. The key is upper-cased first, so "a.dat"
// and "A.DAT" are one entry.
void TZimpData::SetOutputDanmen(const std::string& AFile, bool Value) {
    const std::string key = UpperAscii(AFile);
    const bool listed = FOutputDanmen.count(key) > 0;
    if (listed && !Value)
        FOutputDanmen.erase(key);
    else if (!listed && Value)
        FOutputDanmen.insert(key);
}

bool TZimpData::GetOutputDanmen(const std::string& AFile) const {
    return FOutputDanmen.count(UpperAscii(AFile)) > 0;
}

void TZimpData::SaveToStreamPlotInfo(TStream& S) {
    WriteValue(S, JsfSelectIdx);
    WriteValue(S, static_cast<int32_t>(HeiSelect.size()));
    for (bool b : HeiSelect)
        WriteValue(S, static_cast<uint8_t>(b ? 1 : 0));
    WriteValue(S, NinSelectIdx);
    WriteValue(S, RailSelectIdx);
    WriteValue(S, PitArc);
    WriteValue(S, PitCurve);
    WriteValue(S, static_cast<uint8_t>(DivSyuData ? 1 : 0));
    WriteValue(S, PitArcModel);
    WriteValue(S, PitCurveModel);
    WriteValue(S, static_cast<uint8_t>(ArcMode ? 1 : 0));
    WriteValue(S, static_cast<uint8_t>(InitPlotRange ? 1 : 0));
    WriteValue(S, PlotStSta);
    WriteValue(S, PlotEdSta);
    const std::vector<uint8_t> zero(kPlotReserve, 0);
    S.WriteBuffer(zero.data(), kPlotReserve);
}

// Reads into locals first and assigns the fields only after the last check, so a block that ends
// early leaves the object as it was. The order must mirror SaveToStreamPlotInfo: 67 bytes plus one
// per flag, then the reserve; three flags make 70 + 1006 = 1076 bytes.
void TZimpData::LoadFromStreamPlotInfo(TStream& S) {
    auto b = [&S] {
        uint8_t v = 0;
        ReadValue(S, v);
        return v != 0;
    };
    int32_t jsf = 0, n = 0;
    ReadValue(S, jsf);
    ReadValue(S, n);
    // Each flag takes one byte, so a count above the bytes left cannot be genuine. Testing it
    // before the vector is sized keeps a damaged count from causing a huge allocation.
    if (n < 0 || n > BytesLeft(S))
        throw EReadError("作図情報の測線数 " + std::to_string(n) + " が残りのバイト数を超えています");
    std::vector<bool> hei(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        hei[static_cast<size_t>(i)] = b();
    int32_t nin = 0, rail = 0;
    ReadValue(S, nin);
    ReadValue(S, rail);
    double pa = 0, pc = 0, pam = 0, pcm = 0, st = 0, ed = 0;
    ReadValue(S, pa);
    ReadValue(S, pc);
    const bool div = b();
    ReadValue(S, pam);
    ReadValue(S, pcm);
    const bool arc = b();
    const bool range = b();
    ReadValue(S, st);
    ReadValue(S, ed);
    if (BytesLeft(S) < kPlotReserve)
        throw EReadError("作図情報の予備領域が途中で終わっています");
    S.Seek(kPlotReserve, soCurrent);
    JsfSelectIdx = jsf;
    HeiSelect = std::move(hei);
    NinSelectIdx = nin;
    RailSelectIdx = rail;
    PitArc = pa;
    PitCurve = pc;
    DivSyuData = div;
    PitArcModel = pam;
    PitCurveModel = pcm;
    ArcMode = arc;
    InitPlotRange = range;
    PlotStSta = st;
    PlotEdSta = ed;
}

namespace {

// Writes no byte order mark, so ReadOutputText takes its ANSI branch for text saved here.
std::string OutputText(const std::set<std::string, TAsciiCaseLess>& list) {
    std::string t;
    for (const std::string& s : list) {
        const AnsiString a = ToAnsi(s);
        t.append(a.data(), a.size());
        t += "\r\n";
    }
    return t;
}

// Accepts UTF-8 with a mark, UTF-16 little endian with a mark, and otherwise ANSI. The old list is
// dropped only after decoding. Names go in as written, without UpperAscii, so finding them in
// another case rests on the set's comparator.
void ReadOutputText(TMemoryStream& m, std::set<std::string, TAsciiCaseLess>& out) {
    const auto& bytes = m.Bytes();
    std::string text;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        text.assign(bytes.begin() + 3, bytes.end());
    } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // An odd last byte is dropped: 9 bytes give (9 - 2) / 2 = 3 units, and 6 bytes are copied.
        std::u16string u((bytes.size() - 2) / 2, u'\0');
        std::memcpy(u.data(), bytes.data() + 2, u.size() * 2);
        text = Utf16ToUtf8(u);
    } else {
        text = FromAnsi(AnsiString(std::string(bytes.begin(), bytes.end())));
    }
    out.clear();
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find_first_of("\r\n", p);
        if (e == std::string::npos)
            e = text.size();
        std::string line = text.substr(p, e - p);
        // CR LF counts as one line end, a lone CR or LF also as one. In "A\r\nB" the CR is at 1, e
        // moves to 2 and the next line starts at 3.
        if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n')
            ++e;
        p = e + 1;
        // An empty line is kept only when more text follows it; one that ends the text adds no
        // entry.
        if (!line.empty() || p < text.size())
            out.insert(line);
    }
}

} // namespace

// Expects a freshly constructed or seeded object, because a kind absent from the stream leaves its
// fields untouched. A kind that occurs twice is applied twice, the later one on top, and unknown
// kinds are skipped. Exceptions from a block pass to the caller with the earlier blocks already
// applied.
void TZimpData::ReadChunks(TStream& AStream) {
    char magic[4] = {};
    AStream.ReadBuffer(magic, 4);
    if (std::memcmp(magic, kMagic, 4) != 0)
        return; // not a project: stays cleared
    TMemoryStream m;
    while (ReadMultiBlock(AStream, BlkHead, m)) {
        const uint32_t kind = BlkHead.KIND;
        // Only major version 0 has a layout known here. Other majors reset the item to its empty
        // state, or for kinds 3, 4 and 7 just turn the flag off and leave the record's values
        // alone.
        const bool cur = BlkHead.MAJOR == 0;
        switch (kind) {
        case 1:
            if (cur)
                LoadFromStreamPlotInfo(m);
            else
                InitPlotInfo();
            break;
        case 2:
            if (cur) {
                // The block is kept as raw bytes and saved back unchanged; only the count is
                // decoded, to tell whether the table has entries.
                FLSConv = m.Bytes();
                FHasLSConv = true;
                InitLSConvStyle = LineStyleCount(m) > 0;
            } else {
                InitLSConvStyle = false;
                FLSConv.clear();
                FHasLSConv = false;
            }
            break;
        case 3:
            InitHeimenInfo = cur;
            if (cur)
                FHeimen->LoadFromStream(m);
            break;
        case 4:
            InitDanmenInfo = cur;
            if (cur)
                FDanmen->LoadFromStream(m);
            break;
        case 7:
            InitIpFigInfo = cur;
            if (cur)
                FIpFig->LoadFromStream(m);
            break;
        case 5:
            if (cur)
                FSect->LoadFromStream(m);
            else
                FSect->Clear();
            break;
        case 6:
            if (cur)
                FInterfere.LoadFromStream(m);
            else
                FInterfere.Clear();
            break;
        case 8:
            if (cur)
                ReadOutputText(m, FOutputDanmen);
            else
                FOutputDanmen.clear();
            break;
        case 9:
            if (cur)
                FGridData.LoadFromStream(m);
            else
                FGridData.Clear();
            break;
        default:
            break;
        }
    }
}

// Gives all or nothing: if ReadChunks throws, this object has not been touched. A stream without
// the mark does not throw, so it leaves a cleared project and LoadFromFile still reports true. Any
// new field of the class needs a line in the takeover below, or its loaded value is lost with the
// temporary.
void TZimpData::LoadFromStream(TStream& AStream) {
    TZimpData fresh;
    fresh.FAraFileName = FAraFileName;
    // The three settings records keep their values over a Clear.
    fresh.FHeimen->Assign(*FHeimen);
    fresh.FDanmen->Assign(*FDanmen);
    fresh.FIpFig->Assign(*FIpFig);
    // Seeded like the settings, so a stream without a kind 8 block keeps the present output list.
    fresh.FOutputDanmen = FOutputDanmen;
    fresh.ReadChunks(AStream);
    BlkHead = fresh.BlkHead;
    InitLSConvStyle = fresh.InitLSConvStyle;
    InitHeimenInfo = fresh.InitHeimenInfo;
    InitDanmenInfo = fresh.InitDanmenInfo;
    InitIpFigInfo = fresh.InitIpFigInfo;
    std::swap(FInterfere, fresh.FInterfere);
    FGridData.Swap(fresh.FGridData);
    FOutputDanmen.swap(fresh.FOutputDanmen);
    FLSConv.swap(fresh.FLSConv);
    FHasLSConv = fresh.FHasLSConv;
    // The record objects themselves change places here. A reference to the settings or section
    // data taken before the load no longer refers to this project's data, so fetch it again
    // afterwards.
    FHeimen.swap(fresh.FHeimen);
    FDanmen.swap(fresh.FDanmen);
    FIpFig.swap(fresh.FIpFig);
    FSect.swap(fresh.FSect);
    JsfSelectIdx = fresh.JsfSelectIdx;
    NinSelectIdx = fresh.NinSelectIdx;
    RailSelectIdx = fresh.RailSelectIdx;
    HeiSelect.swap(fresh.HeiSelect);
    PitArc = fresh.PitArc;
    PitCurve = fresh.PitCurve;
    PitArcModel = fresh.PitArcModel;
    PitCurveModel = fresh.PitCurveModel;
    DivSyuData = fresh.DivSyuData;
    ArcMode = fresh.ArcMode;
    InitPlotRange = fresh.InitPlotRange;
    PlotStSta = fresh.PlotStSta;
    PlotEdSta = fresh.PlotEdSta;
}

// The Init flags of the settings are not stored. Kinds 3, 4 and 7 are written whatever the flags
// say, so after a save and a load all three are true.
void TZimpData::SaveToStream(TStream& AStream) {
    AStream.WriteBuffer(kMagic, 4);
    TMemoryStream m;
    for (uint32_t kind = 1; kind <= 9; ++kind) {
        m.Clear();
        if (kind == 2) {
            // The block is left out when there is no table, whereas a table of zero bytes would
            // still write an empty block; ReadChunks takes the block's presence as having a table.
            if (!FHasLSConv)
                continue;
            if (!FLSConv.empty())
                m.WriteBuffer(FLSConv.data(), static_cast<int64_t>(FLSConv.size()));
        } else if (kind == 3) {
            FHeimen->SaveToStream(m);
        } else if (kind == 4) {
            FDanmen->SaveToStream(m);
        } else if (kind == 5) {
            FSect->SaveToStream(m);
        } else if (kind == 7) {
            FIpFig->SaveToStream(m);
        } else if (kind == 1) {
            SaveToStreamPlotInfo(m);
        } else if (kind == 6) {
            FInterfere.SaveToStream(m);
        } else if (kind == 8) {
            const std::string t = OutputText(FOutputDanmen);
            if (!t.empty())
                m.WriteBuffer(t.data(), static_cast<int64_t>(t.size()));
        } else if (kind == 9) {
            FGridData.SaveToStream(m);
        }
        WriteMultiBlock(AStream, kind, 0, 0, m);
    }
}

// Copies into this object's own records, so references to them stay valid, unlike after
// LoadFromStream. The alignment name, selection indices, interference list, output list and
// BlkHead keep the target's values.
void TZimpData::Assign(const TZimpData& Source) {
    if (&Source == this)
        return;
    InitLSConvStyle = Source.InitLSConvStyle;
    InitHeimenInfo = Source.InitHeimenInfo;
    InitDanmenInfo = Source.InitDanmenInfo;
    InitIpFigInfo = Source.InitIpFigInfo;
    FLSConv = Source.FLSConv;
    FHasLSConv = Source.FHasLSConv;
    FHeimen->Assign(*Source.FHeimen);
    FDanmen->Assign(*Source.FDanmen);
    FSect->Assign(*Source.FSect);
    FIpFig->Assign(*Source.FIpFig);
    FGridData.Assign(Source.FGridData);
    PitArc = Source.PitArc;
    PitCurve = Source.PitCurve;
    DivSyuData = Source.DivSyuData;
    ArcMode = Source.ArcMode;
    PitArcModel = Source.PitArcModel;
    PitCurveModel = Source.PitCurveModel;
    InitPlotRange = Source.InitPlotRange;
    PlotStSta = Source.PlotStSta;
    PlotEdSta = Source.PlotEdSta;
}

// The extension is always replaced: "x/line.abc" gives "x/line.RWP". An empty name stands for the
// project's own alignment file.
std::string TZimpData::RwpName(const std::string& FileName) const {
    return win::ChangeFileExt(FileName.empty() ? FAraFileName : FileName, ".RWP");
}

// A missing file and unreadable contents both clear the project and return false; a file that
// exists but cannot be opened throws with the project unchanged.
bool TZimpData::LoadFromFile(const std::string& FileName) {
    const std::string name = RwpName(FileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) {
        Clear();
        return false;
    }
    TMemoryStream m;
    m.LoadFromFile(name); // an open error passes to the caller
    m.SetPosition(0);
    try {
        LoadFromStream(m);
    } catch (const std::exception&) {
        Clear();
        return false;
    }
    return true;
}

// Serialises completely in memory before the file is touched, so an exception while building the
// blocks leaves the existing file as it is.
void TZimpData::SaveToFile(const std::string& FileName) {
    TMemoryStream m;
    SaveToStream(m);
    win::SaveFileSafely(RwpName(FileName),
                        std::string_view(reinterpret_cast<const char*>(m.Bytes().data()), m.Bytes().size()));
}

void PrepareInterference(TInterfereInfoList& AList, const std::vector<std::string>& ACheckedFacilities,
                         bool ANoStop) {
    for (int i = 0; i < AList.Count(); ++i) {
        // GenName must match a checked name exactly, case included. Earlier Enabled states are
        // overwritten, so an empty list of names disables every entry.
        TInterfereInfo& e = AList.GetItems(i);
        e.Enabled = std::find(ACheckedFacilities.begin(), ACheckedFacilities.end(), e.GenName) !=
                    ACheckedFacilities.end();
        e.Stoped = ANoStop;
    }
}

// Names are compared exactly, so two spellings of one path give two projects. The project is
// listed even when loading failed, so the file is not tried again on later calls.
TZimpData& TRailDrawingProjects::Of(const std::string& AAraFileName) {
    for (auto& [name, p] : FList)
        if (name == AAraFileName)
            return *p;
    auto p = std::make_unique<TZimpData>();
    p->Init(AAraFileName);
    try {
        if (!p->LoadFromFile(AAraFileName))
            p->Clear();
    } catch (const std::exception&) {
        p->Clear(); // a file that cannot be opened: no ranges
    }
    p->Interfere().Sort();
    // The list holds pointers, so a reference returned earlier stays valid when the vector grows.
    FList.emplace_back(AAraFileName, std::move(p));
    return *FList.back().second;
}

} // namespace kel
