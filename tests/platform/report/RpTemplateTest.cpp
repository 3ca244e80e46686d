// Report templates: reading, writing and saving, and what a hostile file gets.

#include "platform/report/RpRegistry.h"
#include "platform/report/RpTemplateIO.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orbela::report;

namespace {

// Feeds template XML to the reader and checks the model that results, the text written back, the
// file saved and the messages for faulty input. Fixture brings a template from the fixtures
// folder, kWithUnknowns is the template that the round trip, property and save tests share, and
// ReadError reduces a failed parse to its message. Parse works on bytes in memory, and the file
// name passed with them is the one its messages show; only the save test goes through the disk.
// TTestRoundRect stands in for an element class that a program registers itself.
QByteArray Fixture(const QString& name)
{
    QFile f(QStringLiteral(ORBELA_FIXTURES_DIR "/report/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// A text that parses gives an empty string, which then fails the caller's check of how the message
// begins. Exceptions other than ERpError pass through and fail the test.
QString ReadError(const QByteArray& xml)
{
    try {
        TRpTemplateIO::Parse(xml, "test.qr2");
    } catch (const ERpError& e) {
        return e.Message();
    }
    return QString();
}

// A template with what the program does not know: an unknown tag at each level,
// unknown attributes, comments and a picture.
const char* const kWithUnknowns = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- before the root -->
<report version="1" title="A &amp; B &lt;x&gt;" dataSet="Data" units="mm" future="yes">
  <page paper="A5" orientation="landscape" left="0" top="5" right="0" bottom="5"/>
  <!-- the font -->
  <font family="Arial" size="9" bold="true"/>
  <variables>
    <var name="x"/>
  </variables>
  <band kind="detail" name="Detail" columns="3" columnGap="2.5" height="4.5" hint="&quot;q&quot;">
    <Label name="A" left="0" top="0" width="10" height="4" caption="line 1&#10;line 2" fontSize="9.5" zoom="2"/>
    <!-- a chart of a later version -->
    <Chart name="Graf" left="20" top="0" width="50" height="30">
      <series field="Castka"/>
    </Chart>
    <Image name="Logo" left="80" top="0" width="10" height="10" stretch="true">
      <picture>iVBORw0KGgo=</picture>
    </Image>
    <Shape name="Ram" shape="roundRect" left="0" top="0" width="190" height="4" penWidth="2"
           brushColor="#e0e0e0"/>
    <!-- last in the band -->
  </band>
  <band kind="subDetail" name="Polozky" dataSet="Polozky" master="Detail" height="4"/>
  <!-- last in the report -->
</report>
)";

// A program's element class with a legacy attribute name.
class TTestRoundRect : public TRpElement {
public:
    TTestRoundRect() : TRpElement("TTestRoundRect") {}
    // The copy must be of this very class, so a registered class brings its own Clone; a copy made
    // by the base would lose the type.
    std::unique_ptr<TRpElement> Clone() const override { return std::make_unique<TTestRoundRect>(*this); }
};

} // namespace

TEST(RpTemplate, WhatSaveWritesReadsAndWritesBackByteForByte)
{
    // The inputs are their own expected output. Indentation, attribute order and line breaks in
    // kWithUnknowns must therefore stay exactly as Write produces them.
    for (const QByteArray& xml : {Fixture("Pokladna.qr2"), QByteArray(kWithUnknowns)}) {
        auto r = TRpTemplateIO::Parse(xml, "t.qr2");
        EXPECT_EQ(TRpTemplateIO::Write(*r).toStdString(), xml.toStdString());
        // The clone has to carry the comments, unknown tags and unknown attributes too, or its
        // text would differ.
        auto copy = r->Clone();
        EXPECT_EQ(TRpTemplateIO::Write(*copy).toStdString(), xml.toStdString());
    }
}

TEST(RpTemplate, ReadsPropertiesIntoTheModel)
{
    auto r = TRpTemplateIO::Parse(kWithUnknowns, "t.qr2");
    EXPECT_EQ(r->Title, "A & B <x>");
    EXPECT_EQ(r->Page.Paper, "A5");
    // The long side of A5 is 210 mm, which is 21000 hundredths.
    EXPECT_EQ(r->Page.Width(), 21000);   // landscape A5
    EXPECT_EQ(r->Page.LeftMargin, 0);
    EXPECT_TRUE(r->Font.Bold);
    const TRpBand* d = r->DetailBand();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Columns, 3);
    EXPECT_EQ(d->ColumnGap, 250);
    auto* a = r->Find<TRpLabel>("a");
    ASSERT_NE(a, nullptr);
    // The line break is written as a character reference in the template. A plain one inside an
    // attribute would reach the program as a blank, by the rules of XML.
    EXPECT_EQ(a->Caption, "line 1\nline 2");
    EXPECT_EQ(a->FontSize.value_or(0), 9.5);
    EXPECT_EQ(a->UnknownAttributes, (std::vector<TRpAttribute>{{"zoom", "2"}}));
    // A tag without a registered class still becomes an element that can be found by name and has
    // its box read: 50 mm gives 5000.
    auto* chart = dynamic_cast<TRpUnknownElement*>(r->FindComponent("Graf"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Width, 5000);
    EXPECT_EQ(r->Find<TRpImage>("Logo")->Picture, QByteArray("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(r->Find<TRpShape>("Ram")->Shape, TRpShapeKind::RoundRect);
    EXPECT_EQ(r->Bands[1]->Master, "Detail");
}

TEST(RpTemplate, SaveReplacesTheTemplateWholeAndLeavesNoTemporaryFile)
{
    orbela::test::TempDir dir;
    const QString path = dir.file("Pokladna.qr2");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    // Closed before the save, so the old text is on disk and no open handle stands in the way of
    // replacing the file.
    old.close();
    auto r = TRpTemplateIO::Parse(kWithUnknowns, "t.qr2");
    r->Find<TRpLabel>("A")->Caption = "nový";
    TRpTemplateIO::Save(*r, path);
    // Hidden files are listed too, since a temporary file left behind could be one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Pokladna.qr2"});
    auto back = TRpTemplateIO::Read(path);
    EXPECT_EQ(back->Find<TRpLabel>("A")->Caption, "nový");
    EXPECT_EQ(TRpTemplateIO::Write(*back), TRpTemplateIO::Write(*r));

    // Save does not create folders on the way; a path into one that does not exist is an error.
    EXPECT_THROW(TRpTemplateIO::Save(*r, dir.file("missing/folder/x.qr2")), ERpError);
}

TEST(RpTemplate, FaultsGiveOneMessageWithTheirPlaceAndNoReport)
{
    // The root counts as a level, so sixteen nested tags inside it make seventeen, one more than
    // allowed.
    const QString deep = QString("<report version=\"1\">") + QString("<a>").repeated(16) + QString("</a>").repeated(16)
                         + "</report>";
    struct Case { QByteArray xml; const char* reason; int line; int column; } cases[] = {
        {"<report version=\"2\"/>", "verze 2 je novější, než program umí číst", 1, 21},
        {"<report/>", "chybí verze předlohy", 1, 9},
        {"<report version=\"1\">\n  <band kind=\"detail\" height=\"4\">\n    <Label name=\"A\"\n  </band>\n</report>",
         "chybný zápis XML", 4, 3},
        {"<!DOCTYPE report [<!ENTITY x \"boom\">]>\n<report version=\"1\"/>", "předloha nesmí obsahovat DTD", 1, 38},
        {"<report version=\"1\" title=\"&x;\"/>", "chybný zápis XML", 1, 0},
        {deep.toUtf8(), "prvky jsou vnořeny hlouběji než do 16 úrovní", 1, 0},
        {"<report version=\"1\"><band kind=\"detail\" height=\"nan\"/></report>",
         "neplatná hodnota nan vlastnosti height", 1, 0},
        {"<report version=\"1\"><band kind=\"detail\" height=\"4\"><Label left=\"1e9\"/></band></report>",
         "neplatná hodnota 1e9 vlastnosti left", 1, 0},
        {"<report version=\"1\"><band kind=\"detail\" height=\"4\"><Label width=\"-1\"/></band></report>",
         "neplatná hodnota -1 vlastnosti width", 1, 0},
        {"<report version=\"1\"><band kind=\"middle\" height=\"4\"/></report>", "neznámý druh pásu middle", 1, 0},
        {"<report version=\"1\"><font size=\"0\"/></report>", "neplatná hodnota 0 vlastnosti size", 1, 0},
        {"<other version=\"1\"/>", "kořenový prvek není report", 1, 0},
        {"", "dokument XML je neúplný", 1, 0},
    };
    for (const Case& c : cases) {
        const QString m = ReadError(c.xml);
        SCOPED_TRACE(c.xml.left(80).toStdString());
        ASSERT_TRUE(m.startsWith("Předlohu sestavy test.qr2 nelze načíst: ")) << m.toStdString();
        ASSERT_TRUE(m.endsWith(").")) << m.toStdString();
        if (c.reason) {
            // The reason stands between a colon and the bracket that opens the place, so the whole
            // of it is compared and not just a part.
            EXPECT_TRUE(m.contains(QString(": ") + c.reason + " (")) << m.toStdString();
        }
        EXPECT_TRUE(m.contains(QString("(řádek %1, ").arg(c.line))) << m.toStdString();
        if (c.column) {
            EXPECT_TRUE(m.contains(QString("sloupec %1).").arg(c.column))) << m.toStdString();
        }
    }
    // The XML is well formed and the filling is blanks, so its size is the only thing to refuse.
    const QByteArray huge = "<report version=\"1\">" + QByteArray(9 * 1024 * 1024, ' ') + "</report>";
    EXPECT_TRUE(ReadError(huge).contains("větší než 8 MB"));
}

TEST(RpTemplate, ABadPictureReadsAsNone)
{
    // The asterisk and the exclamation mark are not in the base64 alphabet. Such a picture does
    // not fail the template: the element stays and its picture is empty.
    auto r = TRpTemplateIO::Parse("<report version=\"1\"><band kind=\"pageHeader\" name=\"H\" height=\"10\">"
                                  "<Image name=\"Logo\" left=\"0\" top=\"0\" width=\"5\" height=\"5\">"
                                  "<picture>not*base64!</picture></Image></band></report>",
                                  "t.qr2");
    ASSERT_NE(r->Find<TRpImage>("Logo"), nullptr);
    EXPECT_TRUE(r->Find<TRpImage>("Logo")->Picture.isEmpty());
}

TEST(RpTemplate, ReadAliasesAndNamesThatAreMended)
{
    TRpClassInfo c;
    c.ClassId = "TTestRoundRect";
    c.Create = [] { return std::make_unique<TTestRoundRect>(); };
    c.Properties = RpBoxProperties();
    for (auto& p : RpStateProperties())
        c.Properties.push_back(p);
    // The key is the attribute as the file spells it, the value the property it is read into.
    // Write uses the property's name, so Visible goes out as enabled.
    c.ReadAliases.insert("Visible", "enabled");
    // The registry is shared by the whole process and nothing here takes the class out again. If
    // the test runs twice, the second registration is refused and the first one serves.
    TRpElementRegistry::Instance().Register(c);

    QStringList mends;
    auto r = TRpTemplateIO::Parse(
        "<report version=\"1\"><band kind=\"detail\" name=\"Detail\" height=\"4\">"
        "<TTestRoundRect name=\"R\" left=\"0\" top=\"0\" width=\"5\" height=\"5\" Visible=\"false\" charset=\"238\"/>"
        "<Label name=\"r\" left=\"0\" top=\"0\" width=\"5\" height=\"5\"/>"
        "<Label name=\"Dvě slova\" left=\"0\" top=\"0\" width=\"5\" height=\"5\"/>"
        "</band></report>",
        "t.qr2", &mends);
    const auto& els = r->DetailBand()->Elements;
    ASSERT_EQ(els.size(), 3u);
    EXPECT_FALSE(els[0]->Enabled);
    EXPECT_TRUE(els[0]->UnknownAttributes.empty());   // the alias was read, charset dropped
    // Names clash without regard to case, so r collides with the R before it and gets a 2. A name
    // with a blank is replaced by the tag's own name, Label, which is still free at that point.
    EXPECT_EQ(els[1]->Name, "r2");
    EXPECT_EQ(els[2]->Name, "Label");
    EXPECT_EQ(mends, (QStringList{"Název „r“ byl změněn na „r2“.", "Název „Dvě slova“ byl změněn na „Label“."}));
    EXPECT_THAT(TRpTemplateIO::Write(*r).toStdString(), testing::HasSubstr("<TTestRoundRect name=\"R\" left=\"0\" top=\"0\" width=\"5\" "
                                                            "height=\"5\" enabled=\"false\"/>"));
}
