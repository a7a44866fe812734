#include "engine/rail/MeasureCsv.h"

#include "engine/controls/MessageDlg.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kel {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

std::string CsvNumberText(double v) {
    if (!std::isfinite(v) || v == 0)
        return "0.0";
    const int mag = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    const int decimals = std::clamp(14 - mag, 1, 30);
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return "0.0";
    std::string s(buf, r.ptr);
    const size_t dot = s.find('.');
    if (dot != std::string::npos) {
        size_t end = s.size();
        while (end > dot + 2 && s[end - 1] == '0')
            --end;
        s.resize(end);
    }
    return s;
}

std::vector<std::string> SplitCsvLine(const std::string& Line) {
    std::vector<std::string> out;
    if (Line.empty())
        return out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < Line.size(); ++i) {
        const char c = Line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < Line.size() && Line[i + 1] == '"') {
                    cur += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(std::move(cur));
    return out;
}

std::string JoinCsvLine(const std::vector<std::string>& Fields) {
    // One empty field is quoted: an empty line reads as no field at all.
    if (Fields.size() == 1 && Fields[0].empty())
        return "\"\"";
    std::string s;
    for (size_t i = 0; i < Fields.size(); ++i) {
        if (i > 0)
            s += ',';
        const std::string& f = Fields[i];
        const bool quote = f.find_first_of(",\"\r\n") != std::string::npos ||
                           (!f.empty() && (f.front() == ' ' || f.back() == ' '));
        if (!quote) {
            s += f;
            continue;
        }
        s += '"';
        for (char c : f) {
            if (c == '"')
                s += '"';
            s += c;
        }
        s += '"';
    }
    return s;
}

TERCsvFile::~TERCsvFile() {
    try {
        EndRead();
        EndWrite();
    } catch (...) {
    }
}

void TERCsvFile::BeginRead(const std::string& AFileName) {
    EndRead();
    EndWrite();
    std::ifstream in(AFileName, std::ios::binary);
    if (!in)
        throw EFOpenError("ファイルを開けません: " + AFileName);
    BeginReadText(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

void TERCsvFile::BeginReadText(std::string AText) {
    EndRead();
    EndWrite();
    FText = std::move(AText);
    FPos = FText.compare(0, 3, kBom) == 0 ? 3 : 0;
    FReading = true;
}

void TERCsvFile::EndRead() {
    FReading = false;
    std::string().swap(FText);
    FPos = 0;
}

void TERCsvFile::BeginWrite(const std::string& AFileName) {
    EndRead();
    EndWrite();
    auto w = std::make_unique<std::ofstream>(AFileName, std::ios::binary | std::ios::trunc);
    if (!*w)
        throw EFCreateError("ファイルを作成できません: " + AFileName);
    w->write(kBom, 3);
    FWriter = std::move(w);
}

void TERCsvFile::EndWrite() {
    if (!FWriter)
        return;
    FWriter->flush();
    const bool ok = static_cast<bool>(*FWriter);
    FWriter.reset();
    if (!ok)
        throw EWriteError("計測結果CSVを書き込めません");
}

bool TERCsvFile::IsEof() const {
    if (!FReading)
        throw EKelError(kERCsvReadModeOnly);
    return FPos >= FText.size();
}

std::vector<std::string> TERCsvFile::ReadLine() {
    if (!FReading)
        throw EKelError(kERCsvReadModeOnly);
    if (FPos >= FText.size())
        return {};
    size_t end = FText.find('\n', FPos);
    if (end == std::string::npos)
        end = FText.size();
    std::string line = FText.substr(FPos, end - FPos);
    FPos = end < FText.size() ? end + 1 : end;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return SplitCsvLine(line);
}

void TERCsvFile::WriteLine(const std::vector<std::string>& ALine) {
    if (!FWriter)
        throw EKelError("計測結果CSVが書き込み用に開かれていません");
    const std::string s = JoinCsvLine(ALine) + "\r\n";
    FWriter->write(s.data(), static_cast<std::streamsize>(s.size()));
}

void TERCsvFile::WriteCsvHead(const std::string& AIdText, int32_t AXISNO) {
    WriteLine({AIdText});
    WriteLine({std::to_string(static_cast<int64_t>(AXISNO) + 6668)});
}

bool TERCsvFile::ReadCsvHead(std::string& AIdText, int32_t& AXISNO) {
    if (IsEof())
        return false;
    std::vector<std::string> l1 = ReadLine();
    if (l1.empty() || IsEof())
        return false;
    std::vector<std::string> l2 = ReadLine();
    if (l2.empty())
        return false;
    AIdText = l1[0];
    int32_t v = 0;
    const std::string& f = l2[0];
    auto r = std::from_chars(f.data(), f.data() + f.size(), v);
    AXISNO = r.ec == std::errc() ? v : 0;
    return true;
}

bool TERCsvFile::LoadOpened(TERCsvFile& F, const std::string& AIdText, const TReadCsvItemProc& AReadProc) {
    std::string id;
    int32_t axis = 0;
    if (!F.ReadCsvHead(id, axis))
        return false;
    if (LowerAscii(id) != LowerAscii(AIdText)) {
        dwaMessageDlg(id + kERCsvNotReadable, mtError, {mbOK}, 0);
        return false;
    }
    enum { Between, Skipping, Rows } state = Between;
    int32_t track = -1;
    std::string name;
    while (!F.IsEof()) {
        const std::vector<std::string> f = F.ReadLine();
        if (f.empty())
            continue;
        const bool header = f[0].compare(0, 2, "**") == 0;
        if (!header) {
            if (state == Between)
                throw EKelError(kERCsvStructureError);
            if (state == Rows && AReadProc) {
                auto at = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
                // Cells counted from 0: 1 the station text, 9 the side text,
                // 10 and 11 the measured distance and height.
                AReadProc(track, name, at(1), at(9), at(10), at(11), at(12), at(13));
            }
            continue;
        }
        if (f[0] == "**軌道") {
            name = f.size() > 1 ? f[1] : std::string();
            ++track;
            state = Skipping;
        } else if (f[0] == "**計測位置") {
            state = Rows;
        } else {
            state = Skipping;
        }
    }
    return true;
}

bool TERCsvFile::LoadERCSV(const std::string& AFileName, const std::string& AIdText,
                           const TReadCsvItemProc& AReadProc) {
    TERCsvFile f;
    f.BeginRead(AFileName);
    return LoadOpened(f, AIdText, AReadProc);
}

bool TERCsvFile::LoadERCSVText(std::string AText, const std::string& AIdText,
                               const TReadCsvItemProc& AReadProc) {
    TERCsvFile f;
    f.BeginReadText(std::move(AText));
    return LoadOpened(f, AIdText, AReadProc);
}

} // namespace kel
