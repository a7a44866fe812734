#include "viewer/scene/SettingsFile.h"

#include "viewer/roadmodel/ViewPointList.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/RDTypes.h"

#include "core/base/Stream.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace kel {

namespace {

constexpr int kOptionBytes = static_cast<int>(sizeof(TAPEOPTION));
constexpr int kOptionBytesV10 = 152;

std::int32_t ReadCount(TStream& S, int64_t MinBytesEach) {
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || (MinBytesEach > 0 && n > BytesLeft(S) / MinBytesEach))
        throw EReadError("設定ファイルの件数が不正です");
    return n;
}

std::vector<std::uint8_t> ReadBytes(TStream& S, int64_t n) {
    if (n < 0 || n > BytesLeft(S))
        throw EReadError("設定ファイルが途中で終わっています");
    std::vector<std::uint8_t> b(static_cast<std::size_t>(n));
    if (n > 0)
        S.ReadBuffer(b.data(), n);
    return b;
}

void WriteChunk(TStream& S, std::int32_t Tag, const std::function<void(TStream&)>& Payload) {
    TMemoryStream m;
    Payload(m);
    WriteValue(S, Tag);
    WriteValue(S, static_cast<std::int32_t>(m.Size()));
    if (m.Size() > 0)
        S.WriteBuffer(m.Memory(), m.Size());
}

void WriteKeptOrEmptyList(TStream& S, bool Has, const std::vector<std::uint8_t>& Kept) {
    // Without content of its own a list chunk holds an empty list (count 0).
    if (!Has) {
        WriteValue(S, std::int32_t{0});
        return;
    }
    if (!Kept.empty())
        S.WriteBuffer(Kept.data(), static_cast<int64_t>(Kept.size()));
}

// The offsets of the Boolean members of the options record.
constexpr std::size_t kBoolOffsets[] = {
    offsetof(TAPEOPTION, BirdView),     offsetof(TAPEOPTION, PlotRomen), offsetof(TAPEOPTION, PlotWLine),
    offsetof(TAPEOPTION, PlotGen),      offsetof(TAPEOPTION, PlotNori),  offsetof(TAPEOPTION, _PlotEdge),
    offsetof(TAPEOPTION, PlotOfkPitch), offsetof(TAPEOPTION, PlotGuard), offsetof(TAPEOPTION, PlotBarrier),
    offsetof(TAPEOPTION, PlotSecchi),   offsetof(TAPEOPTION, PlotSign),  offsetof(TAPEOPTION, PlotRamp),
    offsetof(TAPEOPTION, DriveIc),      offsetof(TAPEOPTION, PlotBrd),   offsetof(TAPEOPTION, PlotTnl),
    offsetof(TAPEOPTION, PlotRailData), offsetof(TAPEOPTION, PointSize), offsetof(TAPEOPTION, PlotSurface),
    offsetof(TAPEOPTION, PlotPoint),    offsetof(TAPEOPTION, PlotCLM),   offsetof(TAPEOPTION, PlotShape),
    offsetof(TAPEOPTION, PlotContour),  offsetof(TAPEOPTION, PlotBox),   offsetof(TAPEOPTION, PlotPlatform),
};

// Raw option bytes into the record without reading a Boolean that holds
// another value than 0 or 1.
} // namespace

void NormaliseOptionBooleans(TAPEOPTION& O) {
    auto* raw = reinterpret_cast<std::uint8_t*>(&O);
    for (std::size_t off : kBoolOffsets)
        raw[off] = raw[off] != 0 ? 1 : 0;
}

namespace {
void OptionFromBytes(TAPEOPTION& O, const std::uint8_t* Bytes, int Count) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(&O), Bytes, static_cast<std::size_t>(Count));
    NormaliseOptionBooleans(O);
}
} // namespace

void ApplyOptionDefaults(TAPEOPTION& O, std::uint16_t Version) {
    if (Version == 10) {
        O.PlotGuard = O.PlotBarrier = O.PlotSecchi = true;
    }
    if (Version <= 12) {
        O.BackColor = 0xFFB220;
        O.OfkPitchSyuColor = 0x0000FF;
        O.OfkPitchColor = 0x00FF00;
        O.ParamTextColor = 0xFFFFFF;
        O.ParamBorderColor = 0;
        O.DriveIndex = 0;
    }
    if (Version <= 13)
        O.VisibilityLength = 500;
    if (Version <= 14)
        O.AngleOfView = 0.7853981633974483;
    if (Version <= 15)
        O.PlotSign = O.PlotRamp = true;
    if (Version <= 16)
        O.DriveIc = false;
}

void ApplyPostListDefaults(TAPEOPTION& O, std::uint16_t Version) {
    if (Version <= 18)
        O.MakerColor = 0x0000FF;
    if (Version <= 19)
        O.DovColor = 0x64C800;
    if (Version <= 20)
        O.bACOperation = static_cast<std::uint8_t>(TACOperation::acoNormal);
    if (Version <= 21)
        O.PlotRailData = true;
    if (Version <= 22) {
        O.PlotSurface = true;
        O.PointSize = false;
    }
    if (Version <= 23)
        O.PlotPoint = O.PlotSurface;
    if (Version <= 24)
        O.PlotShape = O.PlotContour = false;
    // Clearance envelopes are never shown on opening.
    O.PlotCLM = false;
}

// ---- route list

void SaveRouteListSettings(const TRDRouteList& L, TStream& S) {
    WriteValue(S, static_cast<std::int32_t>(L.Count()));
    for (int i = 0; i < L.Count(); ++i)
        L.Items(i)->SaveToStream(S);
    WriteValue(S, kRouteListDriveIcMarker);
    for (int i = 0; i < L.Count(); ++i)
        L.Items(i)->SaveToStream_DriveIC(S);
}

void LoadRouteListSettings(TRDRouteList& L, TStream& S, const TRDRouteServices* Services) {
    L.Clear();
    // A route settings record is far longer than 16 bytes.
    const std::int32_t n = ReadCount(S, 16);
    for (std::int32_t i = 0; i < n; ++i) {
        TRDRoute* r = L.Insert(L.Count());
        if (Services)
            r->SetServices(Services);
        r->LoadFromStream(S);
    }
    L.CheckNoseData();
    const int64_t pos = S.Position();
    std::uint32_t marker = 0;
    if (BytesLeft(S) >= 4) {
        ReadValue(S, marker);
        if (marker == kRouteListDriveIcMarker) {
            for (int i = 0; i < L.Count(); ++i)
                L.Items(i)->LoadFromStream_DriveIC(S);
        } else {
            S.SetPosition(pos);
        }
    }
    // What did not read is kept to be told, also of the routes that go.
    L.KeepLoadProblems();
    for (int i = L.Count() - 1; i >= 0; --i)
        if (!L.Items(i)->DataFileCtl())
            L.Delete(i);
}

void LoadRouteListSettings(TRDRouteList& L, TStream& S) {
    LoadRouteListSettings(L, S, nullptr);
}

void SaveRouteGenInfo(const TRDRouteList& L, TStream& S) {
    WriteValue(S, static_cast<std::int32_t>(L.Count()));
    for (int i = 0; i < L.Count(); ++i)
        WriteValue(S, static_cast<std::uint8_t>(L.Items(i)->FIsTrimGen ? 1 : 0));
}

void LoadRouteGenInfo(TRDRouteList& L, TStream& S) {
    const std::int32_t n = ReadCount(S, 1);
    const auto b = ReadBytes(S, n);
    for (int i = 0; i < n && i < L.Count(); ++i)
        L.Items(i)->FIsTrimGen = b[static_cast<std::size_t>(i)] != 0;
}

// ---- the document

void TTeskAPE::SaveToStream(TStream& Stream) {
    std::memset(FOption.Reserved, 0, sizeof(FOption.Reserved));
    WriteValue(Stream, kAPEMagic);
    WriteValue(Stream, std::uint16_t{0});
    WriteValue(Stream, kAPEVersion);
    Stream.WriteBuffer(&FOption, kOptionBytes);
    Stream.WriteBuffer(&FCurVP, sizeof(FCurVP));
    SaveRouteListSettings(*FRouteList, Stream);
    TViewPointList vps;
    for (const auto& [name, vp] : FViewPointList)
        vps.Add(name, vp);
    vps.SaveToStream(Stream);

    WriteChunk(Stream, kAPEChunkRouteGen, [&](TStream& S) { SaveRouteGenInfo(*FRouteList, S); });
    WriteChunk(Stream, kAPEChunkGenInfo, [&](TStream& S) {
        // Without objects (no CAD host) the choices read stay as they were.
        if (FGenkyo && FGenkyo->Count() > 0)
            FGenkyo->SaveGenInfo(S);
        else
            WriteKeptOrEmptyList(S, FKeptChunks.HasGenInfo, FKeptChunks.GenInfo);
    });
    // The platforms by their file names; a chunk this program could not read
    // travels unchanged while the scene has no platforms of its own.
    WriteChunk(Stream, kAPEChunkPlatforms, [&](TStream& S) {
        if (FPFormList->Count() > 0 || !FKeptChunks.HasPlatforms)
            FPFormList->SaveToStream(S);
        else
            WriteKeptOrEmptyList(S, true, FKeptChunks.Platforms);
    });
    WriteChunk(Stream, kAPEChunkMaster, [&](TStream& S) { FRDMST->SaveToStream(S); });
    WriteChunk(Stream, kAPEChunkTextures, [&](TStream& S) { FRDIMG->SaveToStream(S); });
    FMSTtime = TRDMST::GetRoadMstTime(TRDMST::DefaultFileName());
    WriteChunk(Stream, kAPEChunkMasterTime, [&](TStream& S) { S.WriteBuffer(&FMSTtime, sizeof(FMSTtime)); });
    WriteChunk(Stream, kAPEChunkDrawings, [&](TStream& S) { FDrawings->RDDovList().SaveToStream(S); });
    WriteChunk(Stream, kAPEChunkPlan, [&](TStream& S) {
        WriteUString(S, FPlnFileName);
        if (FKeptChunks.HasPlanData && !FKeptChunks.PlanData.empty())
            S.WriteBuffer(FKeptChunks.PlanData.data(), static_cast<int64_t>(FKeptChunks.PlanData.size()));
    });
}

namespace {

// The version of a settings file from its head (a newer one read as the
// newest this program knows); a file that is none, or older than the
// oldest it reads, is refused.
std::uint16_t ReadAPEVersion(TStream& Stream) {
    std::uint8_t head[8];
    if (Stream.Read(head, 8) < 8)
        throw EKelError(kAPENotAPEFile);
    std::uint32_t magic;
    std::uint16_t reserved, version;
    std::memcpy(&magic, head, 4);
    std::memcpy(&reserved, head + 4, 2);
    std::memcpy(&version, head + 6, 2);
    if (magic != kAPEMagic)
        throw EKelError(kAPENotAPEFile);
    if (reserved != 0 || version < kAPEOldestVersion)
        throw EKelError(kAPEBadVersion);
    if (version > kAPEVersion)
        version = kAPEVersion;
    return version;
}

// The platform list of a chunk, read by the platforms' file names; a list
// that does not read is kept as its bytes.
void ReadPlatformsChunk(TMemoryStream& chunk, TGLPanelBase* panel, TPointX* org, const TRDPFormList& current,
                        std::optional<TRDPFormList>& platforms, TAPEKeptChunks& kept) {
    platforms.emplace(panel, org);
    platforms->Resolver = current.Resolver;
    platforms->IsViewerMode = current.IsViewerMode;
    try {
        platforms->LoadFromStream(chunk);
        kept.Platforms.clear();
        kept.HasPlatforms = false;
    } catch (const EKelError&) {
        platforms.reset();
        kept.Platforms = chunk.Bytes();
        kept.HasPlatforms = true;
    }
}

// The plan file's name in a plan chunk (the name the project knows it by,
// where it knows one); the rest of the chunk is kept as its bytes.
std::string ReadPlanChunk(TMemoryStream& chunk,
                          const std::function<std::string(const std::string&)>& ProjectFileName,
                          TAPEKeptChunks& kept) {
    std::uint32_t n = 0;
    ReadValue(chunk, n);
    const auto units = ReadBytes(chunk, static_cast<int64_t>(n) * 2);
    std::u16string u(n, u'\0');
    if (n > 0)
        std::memcpy(u.data(), units.data(), units.size());
    std::string name = Utf16ToUtf8(u);
    if (ProjectFileName) {
        const std::string known = ProjectFileName(name);
        if (!known.empty())
            name = known;
    }
    kept.PlanData = ReadBytes(chunk, BytesLeft(chunk));
    kept.HasPlanData = !kept.PlanData.empty();
    return name;
}

} // namespace

void TTeskAPE::LoadFromStream(TStream& Stream) {
    // Everything is read into fresh parts; the document takes them over at
    // the end, so a bad file leaves it as it was.
    const std::uint16_t version = ReadAPEVersion(Stream);

    TAPEOPTION opt = FOption;
    const int optBytes = version == 10 ? kOptionBytesV10 : kOptionBytes;
    const auto raw = ReadBytes(Stream, optBytes);
    OptionFromBytes(opt, raw.data(), optBytes);
    ApplyOptionDefaults(opt, version);

    TViewPoint vp;
    const auto vpBytes = ReadBytes(Stream, sizeof(TViewPoint));
    std::memcpy(&vp, vpBytes.data(), sizeof(vp));

    TRDRouteList routes(FGLPanel, &FOrgPoint, this);
    routes.SetRDMST(FRouteList->RDMST());
    routes.SetRDIMG(FRouteList->RDIMG());
    LoadRouteListSettings(routes, Stream, FRouteServices);
    TViewPointList vps;
    vps.LoadFromStream(Stream);

    std::unique_ptr<TRDMST> mst;
    std::unique_ptr<TRDIMGList> img;
    std::optional<TSystemTime> mstTime;
    if (version <= 17) {
        mst = std::make_unique<TRDMST>();
        mst->InitData();
        try {
            mst->LoadFromFile("");
        } catch (const EKelError&) {
            // A damaged user master leaves the built-in entries.
        }
        img = std::make_unique<TRDIMGList>();
        img->SetSearchFolders(FRDIMG->SearchFolders());
        mstTime = TRDMST::GetRoadMstTime(TRDMST::DefaultFileName());
    }
    ApplyPostListDefaults(opt, version);

    TAPEKeptChunks kept = FKeptChunks;
    std::optional<std::string> plnName;
    std::optional<std::vector<std::uint8_t>> genFlags;
    std::optional<std::vector<std::uint8_t>> drawings;
    std::function<void()> genInfo;
    std::optional<TRDPFormList> platforms;
    while (BytesLeft(Stream) >= 8) {
        std::int32_t tag = 0, size = 0;
        ReadValue(Stream, tag);
        ReadValue(Stream, size);
        TMemoryStream chunk(ReadBytes(Stream, size));
        switch (tag) {
        case kAPEChunkRouteGen: {
            const std::int32_t n = ReadCount(chunk, 1);
            genFlags = ReadBytes(chunk, n);
            break;
        }
        case kAPEChunkGenInfo:
            kept.GenInfo = chunk.Bytes();
            kept.HasGenInfo = true;
            if (FGenkyo)
                genInfo = FGenkyo->ReadGenInfo(chunk);
            break;
        case kAPEChunkPlatforms:
            ReadPlatformsChunk(chunk, FGLPanel, &FOrgPoint, *FPFormList, platforms, kept);
            break;
        case kAPEChunkMaster:
            mst = std::make_unique<TRDMST>();
            mst->LoadFromStream(chunk);
            break;
        case kAPEChunkTextures:
            img = std::make_unique<TRDIMGList>();
            img->SetSearchFolders(FRDIMG->SearchFolders());
            img->LoadFromStream(chunk);
            break;
        case kAPEChunkMasterTime: {
            TSystemTime t;
            const auto b = ReadBytes(chunk, sizeof(t));
            std::memcpy(&t, b.data(), sizeof(t));
            mstTime = t;
            break;
        }
        case kAPEChunkDrawings:
            drawings = chunk.Bytes();
            break;
        case kAPEChunkPlan:
            plnName = ReadPlanChunk(chunk, ProjectFileName, kept);
            break;
        default:
            break; // a chunk of a newer program
        }
    }

    // The whole file was read: take it over.
    FOption = opt;
    FCurVP = vp;
    FRouteList->SwapRoutes(routes);
    if (genFlags)
        for (int i = 0; i < static_cast<int>(genFlags->size()) && i < FRouteList->Count(); ++i)
            FRouteList->Items(i)->FIsTrimGen = (*genFlags)[static_cast<std::size_t>(i)] != 0;
    FViewPointList.clear();
    for (int i = 0; i < vps.Count(); ++i)
        FViewPointList.emplace_back(vps.GetName(i), vps.GetViewPoint(i));
    if (mst)
        mst->AssignTo(*FRDMST);
    if (img)
        FRDIMG->Swap(*img);
    if (mstTime)
        FMSTtime = *mstTime;
    if (plnName)
        FPlnFileName = *plnName;
    FKeptChunks = std::move(kept);
    if (platforms)
        FPFormList->TakeOver(*platforms);
    // The existing ground as the CAD host offers it now, with the choices
    // the file names.
    if (FGenkyo) {
        FGenkyo->InitGenList();
        if (genInfo)
            genInfo();
    }
    if (drawings) {
        // The placed drawings by their file names (a name the project does
        // not know empties the list).
        TMemoryStream m(std::move(*drawings));
        FDrawings->RDDovList().LoadFromStream(m);
    }
    SetCommonColor();
}

bool TTeskAPE::NeedSave(const std::string& FileName) {
    std::error_code ec;
    if (FileName.empty() || !std::filesystem::is_regular_file(FileName, ec))
        return true;
    TMemoryStream onDisk;
    if (!ReadFileToMemory(FileName, onDisk))
        return true;
    TMemoryStream now;
    SaveToStream(now);
    return onDisk.Bytes() != now.Bytes();
}

bool TTeskAPE::SaveToFile(const std::string& szFile) {
    if (!NeedSave(szFile))
        return false;
    TMemoryStream m;
    SaveToStream(m);
    WriteDocumentFile(szFile, m.Bytes(), m.Bytes().size());
    return true;
}

void TTeskAPE::LoadFromFile(const std::string& szFile) {
    std::error_code ec;
    if (!std::filesystem::exists(szFile, ec)) {
        Clear();
        if (FGenkyo)
            FGenkyo->InitGenList();
        return;
    }
    TMemoryStream m;
    if (!ReadFileToMemory(szFile, m))
        throw EFOpenError("ファイルを開けません: " + szFile);
    // The design files the settings name are read by readers that answer
    // false; what fails here is the settings file itself, and the message
    // names it (not the design file whose record was being read).
    try {
        LoadFromStream(m);
    } catch (const EReadError&) {
        throw EReadError(std::string(kAPEDamaged) + " : " + szFile);
    } catch (const EListError&) {
        throw EReadError(std::string(kAPEDamaged) + " : " + szFile);
    } catch (const ERDUnknownVersion&) {
        throw EKelError(std::string(kAPEBadVersion) + " : " + szFile);
    } catch (const EKelError& e) {
        const std::string what = e.what();
        if (what == kAPENotAPEFile || what == kAPEBadVersion)
            throw EKelError(what + " : " + szFile);
        throw;
    }
}

} // namespace kel
