#include "engine/tin/PCDownSample.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/base/AppPaths.h"
#include "engine/base/CacheStream.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"

namespace kel {

namespace fs = std::filesystem;

namespace {

std::atomic<int> gDownSampleCounter{0};

constexpr int64_t kMinRecordBytes = 3 * 8 + 4;  // coordinates, colour, flag

uint32_t ReadU32(TStream& S) {
    uint32_t v = 0;
    ReadValue(S, v);
    return v;
}

}  // namespace

std::string TRoundPos::Directory(const std::string& APath) const {
    return APath + "/" + std::to_string(ID) + "/" + std::to_string(X) + "/" + std::to_string(Y) + "/";
}

std::string TRoundPos::FileName(const std::string& APath) const { return Directory(APath) + std::to_string(Z); }

size_t TRoundPosHash::operator()(const TRoundPos& k) const noexcept {
    uint64_t h = static_cast<uint32_t>(k.X) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.Y)) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2));
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.Z)) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2));
    h ^= static_cast<uint64_t>(k.ID) << 61;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 32));
}

uint32_t TClassCodes::Intern(const std::string& ACode) {
    auto it = FIndex.find(ACode);
    if (it != FIndex.end()) return it->second;
    const uint32_t idx = static_cast<uint32_t>(FCodes.size());
    FCodes.push_back(ACode);
    FIndex.emplace(ACode, idx);
    return idx;
}

// ---------------------------------------------------------------------------

int32_t TCoordData::RoundPos(double Pos, double Size) {
    if (!(Size > 0) || !std::isfinite(Size)) throw ERangeError("RoundPos: cell size must be above 0");
    const double v = std::floor(Pos / Size + 0.5);
    if (!(v >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          v <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        throw ERangeError("RoundPos: the cell index of " + std::to_string(Pos) + " lies outside Int32");
    return static_cast<int32_t>(v);
}

void TCoordData::SaveToStream(TStream& S) const {
    WriteValue(S, PosX);
    WriteValue(S, PosY);
    WriteValue(S, PosZ);
    const uint8_t b[4] = {Red, Green, Blue, static_cast<uint8_t>(ExistColorData ? 1 : 0)};
    S.WriteBuffer(b, 4);
    WriteValue(S, static_cast<uint32_t>(ClassID.size()));
    if (!ClassID.empty()) S.WriteBuffer(ClassID.data(), static_cast<int64_t>(ClassID.size()));
}

void TCoordData::LoadFromStream(TStream& S) {
    TCoordData d;
    ReadValue(S, d.PosX);
    ReadValue(S, d.PosY);
    ReadValue(S, d.PosZ);
    uint8_t b[4];
    S.ReadBuffer(b, 4);
    d.Red = b[0];
    d.Green = b[1];
    d.Blue = b[2];
    d.ExistColorData = b[3] != 0;
    if (S.Position() < S.Size()) {
        const uint32_t n = ReadU32(S);
        if (static_cast<int64_t>(n) > S.Size() - S.Position()) throw EReadError("TCoordData: class code beyond the end");
        d.ClassID.resize(n);
        if (n) S.ReadBuffer(d.ClassID.data(), n);
    }
    *this = std::move(d);
}

// ---------------------------------------------------------------------------

TCoordDataList::TCoordDataList(std::shared_ptr<TClassCodes> ACodes)
    : FCodes(ACodes ? std::move(ACodes) : std::make_shared<TClassCodes>()) {}

void TCoordDataList::Add(const TCoordData& p) {
    FList.push_back({p.PosX, p.PosY, p.PosZ, p.Red, p.Green, p.Blue, static_cast<uint8_t>(p.ExistColorData ? 1 : 0),
                     FCodes->Intern(p.ClassID)});
}

TCoordData TCoordDataList::Item(int AIdx) const {
    const TCoordRec& r = FList.at(static_cast<size_t>(AIdx));
    TCoordData d;
    d.PosX = r.X;
    d.PosY = r.Y;
    d.PosZ = r.Z;
    d.Red = r.R;
    d.Green = r.G;
    d.Blue = r.B;
    d.ExistColorData = r.HasColor != 0;
    d.ClassID = FCodes->Code(r.ClassIdx);
    return d;
}

void TCoordDataList::LoadFromStream(TStream& S) {
    S.Seek(0, soBeginning);
    int32_t n = 0;
    ReadValue(S, n);
    const int64_t left = S.Size() - 4;
    if (n < 0 || static_cast<int64_t>(n) * kMinRecordBytes > left)
        throw EReadError("TCoordDataList: point count " + std::to_string(n) + " exceeds the file");
    TCoordDataList tmp(FCodes);
    tmp.FList.reserve(static_cast<size_t>(n));
    TCoordData d;
    for (int32_t i = 0; i < n; ++i) {
        d.LoadFromStream(S);
        tmp.Add(d);
    }
    FList.swap(tmp.FList);
}

void TCoordDataList::AppendToStream(TStream& S) const {
    const int64_t pos = S.Position();
    const int64_t size = S.Size();
    int64_t total = Count();
    if (size > 0) {
        if (size < 4) throw EReadError("TCoordDataList: work file without a count");
        S.Seek(0, soBeginning);
        int32_t old = 0;
        ReadValue(S, old);
        if (old < 0) throw EReadError("TCoordDataList: negative point count");
        total += old;
    }
    if (total > std::numeric_limits<int32_t>::max()) throw EWriteError("TCoordDataList: work file would exceed Int32 points");
    S.Seek(0, soBeginning);
    WriteValue(S, static_cast<int32_t>(total));
    (void)pos;
    S.Seek(0, soEnd);
    TCoordData d;
    for (int i = 0; i < Count(); ++i) {
        d = Item(i);
        d.SaveToStream(S);
    }
}

void TCoordDataList::LoadFromFile(const TRoundPos& AKey, const std::string& APath) {
    TDwaFileStream f(AKey.FileName(APath), fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

void TCoordDataList::AppendToFile(const TRoundPos& AKey, const std::string& APath) const {
    const std::string name = AKey.FileName(APath);
    std::error_code ec;
    const bool exists = fs::is_regular_file(name, ec);
    TDwaFileStream f(name, exists ? static_cast<uint16_t>(fmOpenReadWrite | fmShareDenyRead)
                                  : static_cast<uint16_t>(fmCreate | fmShareDenyRead));
    AppendToStream(f);
}

void TCoordDataList::Totalize(int AMode) {
    const size_t n = FList.size();
    if (n == 0) return;
    auto take = [&](const TCoordRec& r) {
        FCoordData.PosX = r.X;
        FCoordData.PosY = r.Y;
        FCoordData.PosZ = r.Z;
        FCoordData.Red = r.R;
        FCoordData.Green = r.G;
        FCoordData.Blue = r.B;
        FCoordData.ClassID = FCodes->Code(r.ClassIdx);
    };
    switch (AMode) {
        case 0: {
            size_t best = 0;
            for (size_t i = 1; i < n; ++i)
                if (FList[i].Z > FList[best].Z) best = i;
            take(FList[best]);
            break;
        }
        case 1: {
            double sx = 0, sy = 0, sz = 0;
            uint64_t sr = 0, sg = 0, sb = 0, nc = 0;
            std::unordered_map<uint32_t, size_t> freq;
            std::vector<uint32_t> firstMet;
            for (const TCoordRec& r : FList) {
                sx += r.X;
                sy += r.Y;
                sz += r.Z;
                if (r.HasColor) {
                    sr += r.R;
                    sg += r.G;
                    sb += r.B;
                    ++nc;
                }
                if (freq[r.ClassIdx]++ == 0) firstMet.push_back(r.ClassIdx);
            }
            FCoordData.PosX = (FCoordData.PosX + sx) / static_cast<double>(n);
            FCoordData.PosY = (FCoordData.PosY + sy) / static_cast<double>(n);
            FCoordData.PosZ = (FCoordData.PosZ + sz) / static_cast<double>(n);
            if (nc > 0) {
                auto avg = [nc](uint64_t s) {
                    return static_cast<uint8_t>(std::floor(static_cast<double>(s) / static_cast<double>(nc) + 0.5));
                };
                FCoordData.Red = avg(sr);
                FCoordData.Green = avg(sg);
                FCoordData.Blue = avg(sb);
            }
            uint32_t best = firstMet.front();
            for (uint32_t c : firstMet)
                if (freq[c] > freq[best]) best = c;
            FCoordData.ClassID = FCodes->Code(best);
            break;
        }
        case 2: {
            // The first draw of seed <- seed * 134775813 + 1 (mod 2^32) from 1.
            const uint64_t seed = 134775814u;
            const size_t idx = n < 32 ? 0 : static_cast<size_t>((seed * static_cast<uint64_t>(n)) >> 32);
            take(FList[idx]);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------

TPCDownSample::TPCDownSample(const std::string& AFileName) : FCodes(std::make_shared<TClassCodes>()) {
    for (unsigned char c : AFileName)
        if (c < 0x20 || c == 0x7F) throw EInOutError("パスに無効な文字が含まれています");
    // Only the base name: no folder of the caller's name reaches the path.
    std::string base = AFileName;
    const auto cut = base.find_last_of("/\\");
    if (cut != std::string::npos) base = base.substr(cut + 1);
    const auto dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    if (base == "." || base == "..") base.clear();
    FTempRoot = GetAppTempDir();
    // The folder is made now, exclusively, so that two down-samplers (also
    // of two processes, or beside a folder left by an earlier run) never
    // share work files.
    for (;;) {
        const int counter = gDownSampleCounter.fetch_add(1);
        FKelTempPath = FTempRoot + base + std::to_string(counter);
        FPath = FKelTempPath + ".folder";
        if (::mkdir(FPath.c_str(), 0700) == 0) break;
        if (errno != EEXIST) throw EInOutError("作業フォルダを作成できません: " + FPath, errno);
    }
}

TPCDownSample::~TPCDownSample() {
    FLastCell = nullptr;
    FOrder.clear();
    FTable.clear();
    FCells.clear();
    // Removes only a folder directly below the temporary folder it was made in.
    if (FTempRoot.empty() || FPath.compare(0, FTempRoot.size(), FTempRoot) != 0) return;
    const std::string rest = FPath.substr(FTempRoot.size());
    if (rest.empty() || rest.find('/') != std::string::npos || rest == "." || rest == "..") return;
    std::error_code ec;
    if (fs::is_symlink(FPath, ec)) return;
    fs::remove_all(FPath, ec);
}

TCoordDataList* TPCDownSample::Find(const TRoundPos& AKey) const { return FindCell(AKey); }

TCoordDataList* TPCDownSample::FindCell(const TRoundPos& AKey) const {
    if (FTable.empty()) return nullptr;
    const size_t mask = FTable.size() - 1;
    for (size_t h = TRoundPosHash()(AKey) & mask;; h = (h + 1) & mask) {
        const TSlot& e = FTable[h];
        if (e.Cell < 0) return nullptr;
        if (e.Key == AKey) return FCells[static_cast<size_t>(e.Cell)].get();
    }
}

void TPCDownSample::InsertCell(TCoordDataList* ACell) {
    // The table stays at most half full; it doubles by re-entering every cell.
    if ((FCells.size() + 1) * 2 > FTable.size()) {
        std::vector<TSlot> bigger(std::max<size_t>(1024, FTable.size() * 2));
        FTable.swap(bigger);
        const size_t mask = FTable.size() - 1;
        for (size_t c = 0; c < FCells.size(); ++c) {
            size_t h = TRoundPosHash()(FCells[c]->FKey) & mask;
            while (FTable[h].Cell >= 0) h = (h + 1) & mask;
            FTable[h] = {FCells[c]->FKey, static_cast<int32_t>(c)};
        }
    }
    if (FCells.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw ERangeError("TPCDownSample: too many cells");
    FCells.emplace_back(ACell);
    const size_t mask = FTable.size() - 1;
    size_t h = TRoundPosHash()(ACell->FKey) & mask;
    while (FTable[h].Cell >= 0) h = (h + 1) & mask;
    FTable[h] = {ACell->FKey, static_cast<int32_t>(FCells.size() - 1)};
}

TRoundPos TPCDownSample::Key(double X, double Y, double Z, int id) const {
    if (id != 0 && id != 1) throw ERangeError("TPCDownSample: setting " + std::to_string(id));
    TRoundPos k;
    k.ID = id;
    k.X = TCoordData::RoundPos(X, FSize[id]);
    k.Y = TCoordData::RoundPos(Y, FSize[id]);
    k.Z = FMode[id] != 0 ? TCoordData::RoundPos(Z, FSize[id]) : 0;
    return k;
}

void TPCDownSample::Bucket(TCoordDataList* ACell, int AOld, int ANew) {
    if (AOld > 0) {
        auto& b = FBuckets[static_cast<size_t>(AOld)];
        TCoordDataList* moved = b.back();
        b[ACell->FSlot] = moved;
        moved->FSlot = ACell->FSlot;
        b.pop_back();
    }
    if (ANew > 0) {
        if (static_cast<size_t>(ANew) >= FBuckets.size()) FBuckets.resize(static_cast<size_t>(ANew) * 2 + 1);
        auto& b = FBuckets[static_cast<size_t>(ANew)];
        ACell->FSlot = b.size();
        b.push_back(ACell);
        FMaxBucket = std::max(FMaxBucket, ANew);
    }
    while (FMaxBucket > 0 && FBuckets[static_cast<size_t>(FMaxBucket)].empty()) --FMaxBucket;
}

void TPCDownSample::Process(double PosX, double PosY, double PosZ, int64_t Red, int64_t Green, int64_t Blue,
                            const std::string& ClassID, bool IsAppendToFile, bool IsColorData,
                            std::vector<TCoordDataList*>* NewItemList, int id) {
    const TRoundPos key = Key(PosX, PosY, PosZ, id);
    TCoordRec r{PosX, PosY, PosZ, 0, 0, 0, 0, 0};
    if (Red >= 0 && Red <= 255 && Green >= 0 && Green <= 255 && Blue >= 0 && Blue <= 255) {
        r.R = static_cast<uint8_t>(Red);
        r.G = static_cast<uint8_t>(Green);
        r.B = static_cast<uint8_t>(Blue);
        r.HasColor = 1;
    }
    if (!IsAppendToFile) r.HasColor = IsColorData ? 1 : 0;
    if (ClassID != FLastCode) {
        FLastCode = ClassID;
        FLastCodeIdx = FCodes->Intern(ClassID);
    }
    r.ClassIdx = FLastCodeIdx;
    TCoordDataList* cell = FLastCell;
    if (!cell || !(cell->FKey == key)) {
        cell = FindCell(key);
        if (!cell) {
            auto fresh = std::make_unique<TCoordDataList>(FCodes);
            cell = fresh.get();
            cell->FKey = key;
            cell->FList.reserve(8);
            InsertCell(fresh.release());
            FOrder.emplace_back(key, cell);
            if (NewItemList) NewItemList->push_back(cell);
        }
        FLastCell = cell;
    }
    cell->FList.push_back(r);
    ++FCount;
    const int n = static_cast<int>(cell->FList.size());
    Bucket(cell, n - 1, n);
    if (IsAppendToFile && FCount >= FLimit) SaveMaxList(true);
}

void TPCDownSample::Spill(TCoordDataList& ACell, const TRoundPos& AKey) {
    const int n = ACell.Count();
    if (n == 0) return;
    std::error_code ec;
    fs::create_directories(AKey.Directory(FPath), ec);
    if (ec) throw EInOutError("作業フォルダを作成できません: " + AKey.Directory(FPath), ec.value());
    ACell.AppendToFile(AKey, FPath);
    ++FFilesWritten;
    FCount -= n;
    ACell.FreePoints();
    Bucket(&ACell, n, 0);
}

void TPCDownSample::SaveMaxList(bool IsAppendToFile) {
    if (!IsAppendToFile || FCount < FLimit || FMaxBucket == 0) return;
    TCoordDataList* cell = FBuckets[static_cast<size_t>(FMaxBucket)].front();
    Spill(*cell, cell->FKey);
}

void TPCDownSample::Flush() {
    for (auto& [key, cell] : FOrder)
        if (cell->Count() > 0) Spill(*cell, key);
}

void TPCDownSample::Totalize(int AMode) {
    std::vector<TCoordDataList*> cells;
    std::vector<int> held;
    cells.reserve(FOrder.size());
    for (auto& e : FOrder)
        if (e.second->Count() > 0) {
            cells.push_back(e.second);
            held.push_back(e.second->Count());
        }
    // Cells go out 64 at a time: a cell is small work, the hand-out is not.
    ParallelFor(static_cast<int64_t>(cells.size()), 64, nullptr, [&](int64_t i) {
        TCoordDataList* c = cells[static_cast<size_t>(i)];
        c->Totalize(AMode);
        c->FreePoints();
    });
    for (size_t i = 0; i < cells.size(); ++i) Bucket(cells[i], held[i], 0);
    FCount = 0;
    for (auto& e : FOrder) FCount += e.second->Count();
}

}  // namespace kel
