// The built-in standard sections of the width master.
#include "engine/section/OfkMst.h"

#include <initializer_list>

namespace kel {

namespace {

// One row of a template table. Rows run from the centre line outward, which is why a median comes
// first, and their place in the list becomes the side index. The widths are in metres, as the lane
// widths and the sizes in the template names agree.
struct Comp {
    int kind;
    const char* name;
    double dd;
    double mh;
};

} // namespace

// Fills one block: both sides alike unless a right side is given.
static void FillBlock(TOfkMstData& m, int ix, std::initializer_list<Comp> left,
                      std::initializer_list<Comp> right = {}) {
    // An empty right list means a symmetric section, so a side without components cannot be
    // requested through it.
    const bool same = right.size() == 0;
    // The counts are set before the data, so that the indexes written below exist.
    m.SetFK_Counts(ix, 0, static_cast<int>(left.size()));
    m.SetFK_Counts(ix, 1, static_cast<int>(same ? left.size() : right.size()));
    int k = 0;
    // Side -1 writes the component to both sides in one call; with a separate right list this loop
    // fills side 0 and the next one side 1.
    for (const Comp& c : left)
        m.SETFK_DATA(ix, same ? -1 : 0, k++, c.kind, c.name, c.dd, c.mh);
    k = 0;
    for (const Comp& c : right)
        m.SETFK_DATA(ix, 1, k++, c.kind, c.name, c.dd, c.mh);
    m.InitHata(ix, true);
}

// Appends a block, unlike InitStdTemplates, which fills fixed indexes. When AddBlock returns a
// negative index the template is skipped without an error.
static void AddTemplate(TOfkMstData& m, const char* name, std::initializer_list<Comp> left,
                        std::initializer_list<Comp> right = {}) {
    const int ix = m.AddBlock(name);
    if (ix >= 0)
        FillBlock(m, ix, left, right);
}

void TOfkMstData::InitStdTemplates() {
    // The indexes 0 to 4 used below depend on this count, so a further standard section needs a
    // larger count as well as its own name and table.
    SetBlockCount(5);
    SetNames(0, "Orv-VeldⅢ(国交省)");
    // Fourteen components on each side, 18.25 wide in the table. The outermost one is a protective
    // shoulder of 1.5, which GetMst_Total leaves out, so that total counts 16.75 per side.
    FillBlock(*this, 0,
              {{AWRTP_CT, "分離帯(側帯を除く)", 1.0, 0.5},
               {AWRTP_CS, "側帯", 0.5, 0},
               {AWRTP_SY, "車線１", 3.5, 0},
               {AWRTP_SY, "車線２", 3.5, 0},
               {AWRTP_SY, "車線３", 3.5, 0},
               {AWRTP_RS, "路肩側帯", 0.5, 0},
               {AWRTP_RO, "路肩(側帯を除く)", 1.25, 0},
               {AWRTP_EV, "水路１", 0.5, 0.1},
               {AWRTP_EV, "縁石", 0.5, 0.1},
               {AWRTP_EV, "植樹帯", 0.5, 0.1},
               {AWRTP_EV, "歩道", 0.5, 0.1},
               {AWRTP_EV, "縁石", 0.5, 0.1},
               {AWRTP_EV, "水路２", 0.5, 0.1},
               {AWRTP_HG, "保護路肩", 1.5, 0}});
    SetNames(1, "Orv-VeldⅢ(公団)");
    // The zero-width surface-down entry still takes an index of its own, so the shoulder after it
    // is component 7 and not 6.
    FillBlock(*this, 1,
              {{AWRTP_CT, "分離帯(側帯を除く)", 1.0, 0.5},
               {AWRTP_CS, "側帯", 0.5, 0},
               {AWRTP_SY, "車線１", 3.5, 0},
               {AWRTP_SY, "車線２", 3.5, 0},
               {AWRTP_SY, "車線３", 3.5, 0},
               {AWRTP_RS, "路肩側帯", 0.5, 0},
               {AWRTP_SF, "サーフェイスダウン", 0, 0},
               {AWRTP_RO, "路肩(側帯を除く)", 1.25, 0},
               {AWRTP_HG, "保護路肩", 1.5, 0}});
    SetNames(2, "Orv-VeldⅢ(公団)中央なし");
    // Both sides have equal widths and are listed separately because the lane names differ.
    // Without a median the two halves of 1.75 meet at the centre line and form 3.5 of carriageway.
    FillBlock(*this, 2,
              {{AWRTP_SY, "車線(左)", 1.75, 0},
               {AWRTP_RS, "路肩側帯", 0.5, 0},
               {AWRTP_SF, "サーフェイスダウン", 0, 0},
               {AWRTP_RO, "路肩(側帯を除く)", 1.25, 0},
               {AWRTP_HG, "保護路肩", 1.5, 0}},
              {{AWRTP_SY, "車線(右)", 1.75, 0},
               {AWRTP_RS, "路肩側帯", 0.5, 0},
               {AWRTP_SF, "サーフェイスダウン", 0, 0},
               {AWRTP_RO, "路肩(側帯を除く)", 1.25, 0},
               {AWRTP_HG, "保護路肩", 1.5, 0}});
    SetNames(3, "標準横断1");
    // Each side adds up to 8.0, of which 1.25 is protective shoulder. The median is the one raised
    // component, at 0.5.
    FillBlock(*this, 3,
              {{AWRTP_CT, "中央帯", 1.0, 0.5},
               {AWRTP_CS, "中央側帯", 0.5, 0},
               {AWRTP_SY, "車線", 3.5, 0},
               {AWRTP_RS, "路肩側帯", 0.5, 0},
               {AWRTP_RO, "路肩(側帯を除く)", 1.25, 0},
               {AWRTP_HG, "保護路肩", 1.25, 0}});
    SetNames(4, "標準横断2");
    // The roadway part repeats section 3; the channel and the 0.2 high walkway go in before the
    // protective shoulder and bring a side to 10.0.
    FillBlock(*this, 4,
              {{AWRTP_CT, "中央帯", 1.0, 0.5},
               {AWRTP_CS, "中央側帯", 0.5, 0},
               {AWRTP_SY, "車線", 3.5, 0},
               {AWRTP_RS, "路肩側帯", 0.5, 0},
               {AWRTP_RO, "路肩(側帯を除く)", 1.25, 0},
               {AWRTP_EV, "水路", 0.5, 0},
               {AWRTP_EV, "歩道", 1.5, 0.2},
               {AWRTP_HG, "保護路肩", 1.25, 0}});
}

void TOfkMstData::AddMetroExpresswayTemplates() {
    // The whole carriageway lies left of the centre line: 8.75 on the left against 0.25 on the
    // right, where a zero-width entry and the kerb remain.
    AddTemplate(*this, "首都高(外回り)",
                {{AWRTP_RO, "路肩", 0.5, 0},
                 {AWRTP_SY, "車線1", 3.25, 0},
                 {AWRTP_SY, "車線2", 3.25, 0},
                 {AWRTP_RO, "路肩", 1.5, 0},
                 {AWRTP_RO, "SB", 0, 0},
                 {AWRTP_EV, "地覆", 0.25, 0}},
                {{AWRTP_RO, "SB", 0, 0}, {AWRTP_EV, "地覆", 0.25, 0}});
    // The same two lists with the sides exchanged, so a change of width in one template belongs in
    // the other too.
    AddTemplate(*this, "首都高(内回り)", {{AWRTP_RO, "SB", 0, 0}, {AWRTP_EV, "地覆", 0.25, 0}},
                {{AWRTP_RO, "路肩", 0.5, 0},
                 {AWRTP_SY, "車線1", 3.25, 0},
                 {AWRTP_SY, "車線2", 3.25, 0},
                 {AWRTP_RO, "路肩", 1.5, 0},
                 {AWRTP_RO, "SB", 0, 0},
                 {AWRTP_EV, "地覆", 0.25, 0}});
}

void TOfkMstData::AddRampAndForestTemplates() {
    // Blocks are appended, so this order decides the block numbers: ramps come before forest
    // roads.
    AddRampTemplates();
    AddForestRoadTemplates();
}

void TOfkMstData::AddRampTemplates() {
    // Layout P: half carriageway, strip, shoulder of its own width per side.
    auto P = [this](const char* name, double w1, double w2, double w3, double w4) {
        AddTemplate(*this, name,
                    {{AWRTP_SY, "車道(1/2)", w1, 0},
                     {AWRTP_RS, "側帯", w2, 0},
                     {AWRTP_RO, "路肩(側帯を除く)", w3, 0}},
                    {{AWRTP_SY, "車道(1/2)", w1, 0},
                     {AWRTP_RS, "側帯", w2, 0},
                     {AWRTP_RO, "路肩(側帯を除く)", w4, 0}});
    };
    // Layout Q: a full lane, strip and shoulder, alike on both sides, so the two lanes meet at the
    // centre line.
    auto Q = [this](const char* name, double w1, double w2, double w3) {
        AddTemplate(
            *this, name,
            {{AWRTP_SY, "車線", w1, 0}, {AWRTP_RS, "側帯", w2, 0}, {AWRTP_RO, "路肩(側帯を除く)", w3, 0}});
    };
    // Layout S: a divided section. The fixed median of 0.5 per side makes 1.0 across, raised by
    // 0.25; w0 is the strip beside it.
    auto S = [this](const char* name, double w0, double w1, double w2, double w3) {
        AddTemplate(*this, name,
                    {{AWRTP_CT, "分離帯", 0.5, 0.25},
                     {AWRTP_CS, "中央側帯", w0, 0},
                     {AWRTP_SY, "車線", w1, 0},
                     {AWRTP_RS, "側帯", w2, 0},
                     {AWRTP_RO, "路肩(側帯を除く)", w3, 0}});
    };
    // The lane is given by half: 1.75 on each side is one lane of 3.5. The last two numbers are
    // the left and right shoulder, and the uphill variant below exchanges them.
    P("ランプA規格(1方向1車線)", 1.75, 0.5, 2.0, 0.5);
    P("ランプA規格(1方向1車線)上り", 1.75, 0.5, 0.5, 2.0);
    Q("ランプA規格(1方向2車線/2方向非分離)", 3.5, 0.5, 0.25);
    S("ランプA規格(2方向分離2車線)", 0.75, 3.5, 0.5, 2.0);
    P("ランプB規格(1方向1車線)", 1.625, 0.25, 1.25, 0.5);
    P("ランプB規格(1方向1車線)上り", 1.625, 0.25, 0.5, 1.25);
    Q("ランプB規格(1方向2車線/2方向非分離)", 3.25, 0.25, 0.5);
    S("ランプB規格(2方向分離2車線)", 0.5, 3.25, 0.25, 1.25);
    P("ランプC規格(1方向1車線)", 1.625, 0.25, 1.0, 0.5);
    P("ランプC規格(1方向1車線)上り", 1.625, 0.25, 0.5, 1.0);
    Q("ランプC規格(1方向2車線)", 3.25, 0.25, 0.25);
    // Written out because it fits none of the three layouts: its centre strip is flat and no
    // median side strip follows it.
    AddTemplate(*this, "ランプC規格(2方向2車線)",
                {{AWRTP_CT, "中央帯相当幅", 0.5, 0},
                 {AWRTP_SY, "車線", 3.25, 0},
                 {AWRTP_RS, "側帯", 0.25, 0},
                 {AWRTP_RO, "路肩(側帯を除く)", 0.25, 0}});
    S("ランプC規格(2方向分離2車線)", 0.5, 3.25, 0.25, 1.0);
    P("ランプD規格(1方向1車線)", 1.625, 0.25, 0.75, 0.25);
    P("ランプD規格(1方向1車線)上り", 1.625, 0.25, 0.25, 0.75);
    Q("ランプD規格(1方向2車線/2方向非分離)", 3.25, 0.25, 0.25);
    S("ランプD規格(2方向分離2車線)", 0.25, 3.25, 0.25, 0.75);
}

void TOfkMstData::AddForestRoadTemplates() {
    // The width a is for one side, so a single-lane road passes half its carriageway: 2.0 for the
    // 4m road and 0.9 for the 1.8m road. The two-lane road passes a full lane of 2.75.
    auto F = [this](const char* name, const char* lane, double a, double b) {
        AddTemplate(*this, name, {{AWRTP_SY, lane, a, 0}, {AWRTP_RO, "路肩部", b, 0}});
    };
    F("林道1級(2車線)", "車線", 2.75, 0.75);
    F("林道1級(1車線)[4m]", "車道(1/2)", 2.0, 0.5);
    F("林道1級(1車線)[3m]", "車道(1/2)", 1.5, 0.5);
    F("林道2級", "車道(1/2)", 1.5, 0.5);
    F("林道3級[2m]", "車道(1/2)", 1.0, 0.5);
    F("林道3級[1.8m]", "車道(1/2)", 0.9, 0.5);
}

void TOfkMstData::AddNexcoAndFarmTemplates() {
    // Two lanes of the same width c per side make the four lanes; the protective shoulder is fixed
    // at 0.75. The first call gives 1.5 + 0.75 + 3.75 + 3.75 + 0.75 + 2.25 + 0.75 = 13.5 per side.
    auto N = [this](const char* name, double a, double b, double c, double d, double e) {
        AddTemplate(*this, name,
                    {{AWRTP_CT, "中央分離帯", a, 0},
                     {AWRTP_CS, "中央帯側帯", b, 0},
                     {AWRTP_SY, "車線１", c, 0},
                     {AWRTP_SY, "車線２", c, 0},
                     {AWRTP_RS, "路肩側帯", d, 0},
                     {AWRTP_RO, "路肩(側帯を除く)", e, 0},
                     {AWRTP_HG, "保護路肩", 0.75, 0}});
    };
    N("NEXCO-１級（４車線)", 1.5, 0.75, 3.75, 0.75, 2.25);
    N("NEXCO-２級Ａ（４車線)", 1.5, 0.75, 3.5, 0.75, 2.25);
    N("NEXCO-２級Ｂ（４車線)", 1.5, 0.75, 3.5, 0.75, 1.75);
    N("NEXCO-３級Ａ（４車線)", 1.0, 0.5, 3.5, 0.5, 2.0);
    N("NEXCO-３級Ｂ（４車線)", 1.0, 0.5, 3.5, 0.5, 1.25);
    N("NEXCO-４級Ａ（４車線)", 1.0, 0.5, 3.25, 0.5, 1.25);
    N("NEXCO-４級Ｂ（４車線)", 1.0, 0.5, 3.25, 0.5, 0.75);
    // The size in the name is the carriageway without shoulders: 3.25 on both sides is 6.5, and
    // shoulders of 1.0 bring the road to 8.5.
    auto A = [this](const char* name, double a, double b) {
        AddTemplate(*this, name, {{AWRTP_SY, "車線", a, 0}, {AWRTP_RO, "路肩部", b, 0}});
    };
    A("農道[6.5m]", 3.25, 1.0);
    A("農道[6.0m]", 3.0, 0.75);
    A("農道[5.5m]", 2.75, 0.75);
    A("農道[5.0m]", 2.5, 0.5);
}

TOfkMstRsmp::TOfkMstRsmp() {
    // This master gets the seventeen ramp templates without the standard sections; changes to
    // AddRampTemplates therefore show up here as well.
    AddRampTemplates();
}

} // namespace kel
