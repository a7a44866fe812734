// Text styles merged across drawings and dimension styles numbered for one
// output.
#include "export/common/StyleTables.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

// Checks how styles from several drawings are merged into one list of output names. TStyles
// supplies a drawing whose text slots point at records the fixture owns, while its dimension
// styles are only handed back to the test. Both lists are fed a drawing with a style number and
// then asked for names; the dimension list is read after MakeDxfName has numbered and ordered it.
struct TStyles {
    TPlotCtl* p = NewPlotCtl();
    std::vector<std::unique_ptr<TSetText>> texts;
    std::vector<std::unique_ptr<TSetDStyle>> dims;
    TSetText* saved[kStyleCount];
    TStyles() {
        // The slots NewPlotCtl filled are put aside and cleared, so only styles added by Text are
        // seen.
        std::memcpy(saved, p->lpText, sizeof saved);
        std::memset(p->lpText, 0, sizeof p->lpText);
    }
    ~TStyles() {
        // The original slots go back before DeletePlotCtl, which must not meet records that the
        // texts vector owns.
        std::memcpy(p->lpText, saved, sizeof saved);
        DeletePlotCtl(p);
    }
    void Text(int idx, const std::string& utf8Name, float h, float w) {
        // Each record has its own allocation, because the slot keeps a raw pointer that must
        // survive growth of the vector.
        auto& t = texts.emplace_back(std::make_unique<TSetText>());
        *t = TSetText{};
        const std::string name = ToAnsi(utf8Name).bytes();
        // The copy is cut at the array size; a shorter name ends in a zero because the record was
        // cleared first.
        std::memcpy(t->szName, name.data(), std::min(name.size(), sizeof t->szName));
        t->fHeight = h;
        t->fWidth = w;
        p->lpText[idx] = t.get();
    }
    const TSetDStyle* Dim(int no) {
        auto& d = dims.emplace_back(std::make_unique<TSetDStyle>());
        *d = TSetDStyle{};
        d->nNo = no;
        return d.get();
    }
};

TEST(StyleTablesTest, TextStylesByNameAndWidthRatio) {
    TStyles a, b;
    a.Text(0, "ＭＳ ゴシック", 3, 3);
    b.Text(0, "ｍｓ ゴシック", 3, 3);
    b.Text(1, "ＭＳ ゴシック", 2, 2);   // same ratio 1
    b.Text(2, "ＭＳ ゴシック", 3, 2.4); // ratio 0.8
    b.Text(3, "ms gothic", 0, 5);       // ratio 0
    b.Text(4, "MS GOTHIC", 0, 1);
    TFontList f;
    // Every slot is offered, empty ones included; the count of 4 shows that those add nothing.
    for (TStyles* s : {&a, &b})
        for (int i = 0; i < kStyleCount; ++i)
            f.AddFont(s->p, i);
    // Full-width letters are not folded: "ｍｓ" is another name.
    EXPECT_EQ(f.Count(), 4);
    EXPECT_EQ(f.GetDxfStyle(a.p, 0), "Kel_FONT0");
    EXPECT_EQ(f.GetDxfStyle(b.p, 0), "Kel_FONT1");
    EXPECT_EQ(f.GetDxfStyle(b.p, 1), "Kel_FONT0");
    EXPECT_EQ(f.GetDxfStyle(b.p, 2), "Kel_FONT2");
    EXPECT_EQ(f.GetDxfStyle(b.p, 4), "Kel_FONT3"); // both of height 0: ratio 0
    // An empty slot yields an empty name, whereas a style that exists but was never added throws,
    // as checked further down.
    EXPECT_EQ(f.GetDxfStyle(b.p, 9), "");
    // The entry keeps both of its sources: slot 0 of the first drawing and slot 1 of the second.
    EXPECT_EQ(f.Items(0)->FFontInfo.size(), 2u);

    TFontList g;
    // With this switch the width ratio no longer separates styles: ratios 1 and 0.8 of one face
    // share an entry.
    g.SetIsExtFont2(true);
    g.AddFont(a.p, 0);
    g.AddFont(b.p, 2);
    EXPECT_EQ(g.Count(), 1);
    TStyles c;
    c.Text(0, "other", 1, 1);
    try {
        g.GetDxfStyle(c.p, 0);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "未登録の文字種");
    }
}

TEST(StyleTablesTest, InstalledFacesNameTheStyles) {
    TStyles a;
    a.Text(0, "MS Mincho", 3, 3);
    a.Text(1, "ＭＳ 明朝", 3, 1);
    a.Text(2, "NoSuchFont", 3, 3);
    a.Text(3, "Another Missing", 3, 3);
    TFontList f;
    f.SetIsTTFStyle(true);
    // The face list is given before any AddFont. Either spelling of the installed face leads to
    // its Japanese name, even at ratio 1/3, and the two faces not listed share one fallback entry.
    f.EnumWindowsFont({{"MS Mincho", true, "ＭＳ 明朝", "MS Mincho"}});
    for (int i = 0; i < 4; ++i)
        f.AddFont(a.p, i);
    ASSERT_EQ(f.Count(), 2);
    EXPECT_EQ(f.Items(0)->DxfName, ToAnsi("ＭＳ 明朝").bytes());
    EXPECT_EQ(f.Items(1)->DxfName, ToAnsi("ＭＳ ゴシック").bytes());
    EXPECT_EQ(f.GetDxfStyle(a.p, 3), ToAnsi("ＭＳ ゴシック").bytes());
}

TEST(StyleTablesTest, DimensionStyleNumbers) {
    TStyles main, inserted, third;
    const TSetDStyle* m1 = main.Dim(1);
    const TSetDStyle* m2 = main.Dim(2);
    const TSetDStyle* i1 = inserted.Dim(1);
    const TSetDStyle* t1 = third.Dim(1);
    const TSetDStyle* own301 = third.Dim(301);
    TTableList t("KelDIM");
    t.AddTable(main.p, 2, m2);
    t.AddTable(main.p, 1, m1);
    t.AddTable(inserted.p, 1, i1);
    t.AddTable(inserted.p, 1, i1); // one style, many figures
    t.AddTable(third.p, 301, own301);
    t.AddTable(third.p, 1, t1);
    t.AddTable(third.p, 1, nullptr);
    t.MakeDxfName();
    // Seven adds leave five entries: the repeated i1 and the null style are dropped.
    ASSERT_EQ(t.Count(), 5);
    const char* names[] = {"KelDIM1", "KelDIM2", "KelDIM300", "KelDIM301", "KelDIM302"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.GetItems(i)->DxfName, names[i]) << i;
    // The first drawing keeps 1 and 2, so the inserted drawing's 1 moves to 300; the third
    // drawing's 1 then gets 302, as 300 and 301 are in use.
    EXPECT_EQ(t.GetItems(t.IndexOf(i1))->No, 300);
    EXPECT_EQ(t.GetItems(t.IndexOf(t1))->No, 302);
    EXPECT_EQ(t.IndexOf(nullptr), -1);

    TTableList plain("KelDIM");
    // The number passed here, 7, makes the name, not the 2 held in the record; the entries come
    // out in number order whatever the order of adding.
    plain.AddTable(main.p, 7, m2);
    plain.AddTable(main.p, 3, m1);
    plain.MakeDxfName();
    EXPECT_EQ(plain.GetItems(0)->DxfName, "KelDIM3");
    EXPECT_EQ(plain.GetItems(1)->DxfName, "KelDIM7");
}

} // namespace
} // namespace kel
