/*
 * Writes a grid's size, break counts, titles and declared properties to a stream or file, and
 * rebuilds a grid from them; cell texts are not part of it. LoadGridForm reads everything into a
 * TFormData, checks it, applies it to a scratch grid and, if that succeeds, applies it again to
 * the caller's grid. Everything before the named properties is known by position only, so reader
 * and writer must keep the same order of fields.
 */
#include "engine/controls/GridForm.h"

#include "platform/sys/KelError.h"

#include <cstring>

namespace kel {

namespace {

constexpr char kMagic[8] = {'K', 'E', 'L', 'G', 'R', 'I', 'D', '1'};
// Beyond any form a dialog holds; keeps a corrupt count from allocating.
constexpr int32_t kMaxLines = 1 << 20;

struct TFormData {
    int32_t cols = 0, rows = 0, fixedCols = 0, fixedRows = 0;
    int32_t breaks[16]{};
    TStringsCollection titles[2];
    std::map<std::string, std::vector<uint8_t>> props;
};

// Refuses a count before anything is allocated for it: the bytes left must hold at least
// minBytesEach for each entry. A count of 1000 at 4 bytes each fails if fewer than 4000 bytes
// remain. The product is taken in 64 bits so that it cannot overflow.
int32_t ReadCount(TStream& S, int32_t max, int32_t minBytesEach) {
    int32_t n;
    ReadValue(S, n);
    if (n < 0 || n > max || BytesLeft(S) < int64_t(n) * minBytesEach)
        throw EReadError("grid form: bad count");
    return n;
}

void WriteTitles(TStream& S, const TStringsCollection& t) {
    WriteValue(S, static_cast<int32_t>(t.Count()));
    for (const auto& item : t.Items()) {
        WriteValue(S, static_cast<int32_t>(item.size()));
        for (const auto& s : item)
            WriteString(S, s);
    }
}

void ReadTitles(TStream& S, TStringsCollection& t) {
    const int32_t n = ReadCount(S, kMaxLines, 4);
    for (int32_t i = 0; i < n; ++i) {
        auto& item = t.Add();
        const int32_t k = ReadCount(S, kMaxLines, 4);
        for (int32_t j = 0; j < k; ++j)
            item.push_back(ReadString(S));
    }
}

// The order matters: SetFixedCols clamps to the column count, the break tables need their sizes
// before BreakData is read, and Loaded formats the cells by the types and styles just set.
void Apply(TKelGridModel& G, const TFormData& d) {
    G.SetColCount(d.cols);
    G.SetRowCount(d.rows);
    G.SetFixedCols(d.fixedCols);
    G.SetFixedRows(d.fixedRows);
    for (int i = 0; i < 16; ++i)
        G.BreakSta().GetBreakAry(i).SetCount(d.breaks[i]);
    G.SetColTitles(d.titles[0]);
    G.SetRowTitles(d.titles[1]);
    G.ReadDeclaredProperties(d.props);
    G.Loaded();
}

} // namespace

void SaveGridForm(const TKelGridModel& Grid, TStream& S) {
    auto& g = const_cast<TKelGridModel&>(Grid);
    S.WriteBuffer(kMagic, 8);
    for (int32_t v : {g.ColCount(), g.RowCount(), g.FixedCols(), g.FixedRows()})
        WriteValue(S, v);
    for (int i = 0; i < 16; ++i)
        WriteValue(S, g.BreakSta().GetBreakAry(i).Count());
    WriteTitles(S, g.ColTitles());
    WriteTitles(S, g.RowTitles());
    const auto props = g.WriteDeclaredProperties();
    WriteValue(S, static_cast<int32_t>(props.size()));
    for (const auto& [name, data] : props) {
        WriteString(S, name);
        WriteValue(S, static_cast<uint32_t>(data.size()));
        if (!data.empty())
            S.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    }
}

void LoadGridForm(TKelGridModel& Grid, TStream& S) {
    char magic[8];
    if (BytesLeft(S) < 8)
        throw EReadError("grid form: no header");
    S.ReadBuffer(magic, 8);
    if (std::memcmp(magic, kMagic, 8) != 0)
        throw EReadError("grid form: unknown header");
    TFormData d;
    for (int32_t* v : {&d.cols, &d.rows, &d.fixedCols, &d.fixedRows})
        ReadValue(S, *v);
    if (d.cols < 1 || d.rows < 1 || d.cols > kMaxLines || d.rows > kMaxLines ||
        int64_t(d.cols) * d.rows > kMaxLines || d.fixedCols < 0 || d.fixedRows < 0 || d.fixedCols >= d.cols ||
        d.fixedRows >= d.rows)
        throw EReadError("grid form: bad dimensions");
    // No bytes are demanded here, since the entries themselves come later, in the BreakData
    // property.
    for (auto& b : d.breaks)
        b = ReadCount(S, kMaxLines, 0);
    ReadTitles(S, d.titles[0]);
    ReadTitles(S, d.titles[1]);
    // A property takes at least two 4-byte lengths, hence 8.
    const int32_t n = ReadCount(S, 64, 8);
    for (int32_t i = 0; i < n; ++i) {
        std::string name = ReadString(S);
        uint32_t len;
        ReadValue(S, len);
        if (BytesLeft(S) < int64_t(len))
            throw EReadError("grid form: short property " + name);
        std::vector<uint8_t> data(len);
        if (len)
            S.ReadBuffer(data.data(), len);
        d.props[std::move(name)] = std::move(data);
    }
    // ReadDeclaredProperties takes 16 bytes for each break entry, so tables of 3 and 2 entries
    // need 80 bytes. A missing BreakData counts as 0 bytes and passes only if the tables are
    // empty.
    int64_t breakBytes = 0;
    for (int32_t b : d.breaks)
        breakBytes += int64_t(b) * 16;
    const auto brk = d.props.find("BreakData");
    if (int64_t(brk == d.props.end() ? 0 : brk->second.size()) < breakBytes)
        throw EReadError("grid form: short break data");
    // Everything is tried on a scratch grid first, so a bad property never
    // leaves the grid half loaded.
    TKelGridModel scratch;
    try {
        Apply(scratch, d);
    } catch (const EReadError&) {
        throw;
    } catch (const EKelError& e) {
        throw EReadError(std::string("grid form: ") + e.what());
    }
    Apply(Grid, d);
}

void SaveGridFormFile(const TKelGridModel& Grid, const std::string& FileName) {
    TMemoryStream m;
    SaveGridForm(Grid, m);
    m.SaveToFile(FileName);
}

void LoadGridFormFile(TKelGridModel& Grid, const std::string& FileName) {
    TMemoryStream m;
    m.LoadFromFile(FileName);
    LoadGridForm(Grid, m);
}

} // namespace kel
