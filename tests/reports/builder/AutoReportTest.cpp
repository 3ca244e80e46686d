// The automatic report builder: templates built for memory datasets, compared as
// dumps (bands, element names, boxes in mm, fonts), and run through the engine.
//
// The measurer installed here scales with the font: a character is a quarter
// of the font size in mm wide (2 mm at 8 points), a line half of it high (4 mm
// at 8 points), so shrinking the font makes columns narrower as on paper.

#include "reports/builder/AutoReport.h"
#include "reports/builder/RecordRange.h"
#include "reports/defs/DefinitionFile.h"
#include "reports/defs/ReportFunctions.h"

#include "platform/db/DbFixture.h"
#include "platform/report/RpGenerator.h"
#include "platform/report/RpMeasurer.h"
#include "platform/report/RpTemplateIO.h"
#include "support/TempDir.h"

#include <QFile>
#include <QLocale>

#include <map>

#include <gtest/gtest.h>

using namespace orbela::reports;
using namespace orbela::report;

namespace {

// Only the number of characters and the font size count, not the family, boldness or letter
// shapes, so the expected boxes do not depend on the fonts installed.
class TScaledMeasurer : public IRpTextMeasurer {
public:
    TRpLength TextWidth(const QString& text, const TRpFont& font) override
    {
        // Lengths are in hundredths of a millimetre: one character at 8 points gives 1 * 8 * 25 =
        // 200, which is 2 mm.
        return TRpLength(std::lround(text.size() * font.Size * 25));
    }
    TRpLength LineHeight(const TRpFont& font) override { return TRpLength(std::lround(font.Size * 50)); }
};

// A session too, for the range texts of a table.
class AutoReport : public orbela::db::test::DbFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and the measurer installed last; TearDown goes the
        // other way round.
        DbFixture::SetUp();
        previous_ = RpSetTextMeasurer(&measurer_);
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so the former measurer has to
        // be back before the object is destroyed.
        RpSetTextMeasurer(previous_);
        DbFixture::TearDown();
    }
    // The options of a definition's [Vzhled].
    TAutoReportOptions FromDefinition(const QByteArray& text)
    {
        // TDefinitionFile takes a file name, so the text goes through a real file. Opening it
        // write-only truncates it, and a second call in the same test starts afresh.
        QFile f(tmp_.file("def.txt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        // Closing flushes the buffered text; without it the definition could be read incomplete.
        f.close();
        return AutoReportOptionsOf(TDefinitionFile(f.fileName()));
    }
    TScaledMeasurer measurer_;
    // The measurer that was active before SetUp, kept to be handed back in TearDown.
    IRpTextMeasurer* previous_ = nullptr;
    orbela::test::TempDir tmp_;
};

// A dataset "Data" with fields given as "Name:label:width[:n]" (n: a number with
// the mask "#,##0.00").
std::unique_ptr<TRpMemDataset> Fields(const QStringList& specs)
{
    // The dataset's constructor needs all the names at once; labels, widths and types are added
    // afterwards by index.
    QStringList names;
    for (const QString& s : specs)
        names << s.section(':', 0, 0);
    auto ds = std::make_unique<TRpMemDataset>("Data", names);
    for (int i = 0; i < specs.size(); ++i) {
        // "Castka:Částka:10:n" becomes a right-aligned number named Castka, labelled Částka and 10
        // characters wide. Without the fourth part the type, format and alignment keep their
        // defaults. A colon cannot be part of a label, as it separates the parts.
        TRpFieldInfo f;
        f.Name = names[i];
        f.Label = specs[i].section(':', 1, 1);
        f.Width = specs[i].section(':', 2, 2).toInt();
        if (specs[i].section(':', 3, 3) == "n") {
            f.Type = QMetaType::Double;
            f.Format = "#,##0.00";
            f.Alignment = TRpAlignment::Right;
        }
        ds->SetFieldInfo(i, f);
    }
    return ds;
}

// Gives lengths in the form used by the expected dumps, so 8265 reads as 82.65.
QString Mm(TRpLength v) { return RpLengthText(v); }

// One line for the report, one per band, one per element.
std::string Dump(const TRpReport& r)
{
    // Bands and elements are written in the order the report holds them, so a changed order fails
    // a comparison just as a changed box does. Optional words such as "off", "newpage" or "right"
    // appear only when set, which makes their absence in an expected text a check too.
    QString s = QStringLiteral("report %1 %2 %3pt ds=%4\n")
                    .arg(r.Page.Orientation == TRpOrientation::Portrait ? "portrait" : "landscape", r.Font.Family)
                    .arg(r.Font.Size)
                    .arg(r.DataSet);
    for (const auto& b : r.Bands) {
        s += QStringLiteral("%1 %2 h=%3").arg(RpBandKindName(b->Kind), b->Name, Mm(b->Height));
        if (!b->Enabled)
            s += " off";
        if (!b->Expression.isEmpty())
            s += " key=" + b->Expression;
        if (!b->Header.isEmpty())
            s += " header=" + b->Header;
        if (!b->Parent.isEmpty())
            s += " parent=" + b->Parent;
        if (b->NewPage)
            s += " newpage";
        s += '\n';
        for (const auto& e : b->Elements) {
            s += QStringLiteral("  %1 %2 %3,%4 %5x%6")
                     .arg(e->ClassId(), e->Name, Mm(e->Left), Mm(e->Top), Mm(e->Width), Mm(e->Height));
            if (!e->Enabled)
                s += " off";
            // The casts are independent of each other: a label or expression passes this one for
            // its style and then its own below for its content.
            if (const auto* t = dynamic_cast<const TRpTextElement*>(e.get())) {
                // Boldness is optional in the element; an unset value prints nothing, the same as
                // an explicit false.
                if (t->Bold.value_or(false))
                    s += " bold";
                if (t->Alignment == TRpAlignment::Right)
                    s += " right";
                if (!t->Format.isEmpty())
                    s += " fmt=" + t->Format;
            }
            if (const auto* l = dynamic_cast<const TRpLabel*>(e.get()))
                s += " \"" + l->Caption + "\"";
            if (const auto* d = dynamic_cast<const TRpDBText*>(e.get()))
                s += " [" + d->DataSet + "." + d->DataField + "]";
            if (const auto* x = dynamic_cast<const TRpExpr*>(e.get()))
                s += " {" + x->Expression + "}" + (x->ResetAfterPrint ? " reset" : "");
            s += '\n';
        }
    }
    return s.toStdString();
}

// Only the report line and the column header's labels.
std::string Columns(const TRpReport& r)
{
    // Takes the first line of the full dump, including its line break, so the page and font are
    // written the same way in both forms.
    const std::string all = Dump(r);
    std::string out = all.substr(0, all.find('\n') + 1);
    // The band must exist, as the result of FindBand is used directly. Type, height and caption
    // are left out, which keeps the layout cases down to names, positions and widths.
    for (const auto& e : r.FindBand("ZahlaviSloupcu")->Elements)
        out += QStringLiteral("%1 %2,%3 %4\n").arg(e->Name, Mm(e->Left), Mm(e->Top), Mm(e->Width)).toStdString();
    return out;
}

TEST_F(AutoReport, Layouts)
{
    // Builds n equal fields such as "Pole1:Pole 1:40"; the first arg() replaces both places of %1.
    const auto print = [](int n, int width) {
        QStringList f;
        for (int i = 1; i <= n; ++i)
            f << QStringLiteral("Pole%1:Pole %1:%2").arg(i).arg(width);
        return f;
    };
    // Built from a dataset with a single field, only to get the grid's settings; the loop below
    // clears its column list.
    TAutoReportOptions grid = GridReportOptions(*Fields(print(1, 1)), {}, "Opis", "Všechny záznamy");
    // The minimum of 8 points equals the size seen in the result, so shrinking cannot make the
    // columns fit and wrapping has to do it.
    TAutoReportOptions wrap;
    wrap.Orientation = 1;
    wrap.WrapColumns = true;
    wrap.MinFontSize = 8;
    wrap.PageHeader = false;
    struct Case {
        const char* name;
        QStringList fields;
        TAutoReportOptions options;
        std::string columns;
    };
    // Portrait offers 190 mm and columns stand 2.65 mm apart. Three columns of 40 characters need
    // 245.3 mm at 8 points, 215.3 at 7 and 185.3 at 6, so 6 is chosen. Four still need 207.95 at 5
    // points, so the page turns to landscape, where they take 247.95 at 6 points. Six do not fit
    // there either, and the layout returns to 8 points in portrait with the two columns that fit.
    // With wrapping, the third column moves down by 4.26 mm, a line of 4 mm and a small gap.
    const Case cases[] = {
        {"shrunk until the columns fit", print(3, 40), grid,
         "report portrait Arial 6pt ds=Data\n"
         "TxtPole1 0,0 60\n"
         "TxtPole2 62.65,0 60\n"
         "TxtPole3 125.3,0 60\n"},
        {"down to 5 points, then landscape", print(4, 40), grid,
         "report landscape Arial 6pt ds=Data\n"
         "TxtPole1 0,0 60\n"
         "TxtPole2 62.65,0 60\n"
         "TxtPole3 125.3,0 60\n"
         "TxtPole4 187.95,0 60\n"},
        {"still too wide: portrait, the columns beyond the width left out", print(6, 40), grid,
         "report portrait Arial 8pt ds=Data\n"
         "TxtPole1 0,0 80\n"
         "TxtPole2 82.65,0 80\n"},
        {"a sum the query left unnamed is a column, a name with \"-\" never",
         {"Druh:Druh:5", "SUM OF Celkem:Částka:10:n", "Cena-DPH:Cena bez DPH:8:n"}, TAutoReportOptions{},
         "report portrait Arial 8pt ds=Data\n"
         "TxtDruh 0,0 10\n"
         "RpLabel 12.65,0 20\n"},
        {"wrapped onto further lines", print(3, 40), wrap,
         "report portrait Arial 8pt ds=Data\n"
         "TxtPole1 0,0 80\n"
         "TxtPole2 82.65,0 80\n"
         "TxtPole3 0,4.26 80\n"},
    };
    for (const Case& c : cases) {
        TAutoReportOptions o = c.options;
        // With an empty list the layout takes its columns from the case's own dataset, instead of
        // the one field the grid options were built with.
        o.Columns.clear();
        const auto ds = Fields(c.fields);
        EXPECT_EQ(Columns(*LayoutAutoReport(*ds, o)), c.columns) << c.name;
    }
}

TEST_F(AutoReport, Templates)
{
    struct Case {
        const char* name;
        QStringList fields;
        // Changes default options in place; the definition case replaces them as a whole.
        std::function<void(TAutoReportOptions&)> set;
        std::string dump;
    };
    // The heights follow from the rows. A header of two lines is 4.26 + 4 + 0.53 = 8.79 mm, and a
    // summary with one row is 1.06 + 4 + 0.53 = 5.59. In the first case Mesto would start at 165.3
    // mm and, even capped at 30 mm, end at 195.3, beyond the 190 available, so it moves to the
    // second line. In the last case the unknown column Neni is dropped, the condition adds a row
    // of 4 mm to the page header, and only the outer group starts a new page.
    const Case cases[] = {
        {"a definition: wrapped headers with the details following",
         {"Nazev:Název:40", "Adresa:Adresa:40", "Mesto:Město:40", "Psc:PSČ:5"},
         [this](TAutoReportOptions& o) {
             o = FromDefinition("[Vzhled]\r\n"
                                "Sloupce=Nazev;Adresa;Mesto\r\n"
                                "Orientace=1\r\n"
                                "MinVelikostFontu=8\r\n"
                                "ZobrazitZahlaviStrany=0\r\n"
                                "ZobrazitPocetZaznamu=0\r\n"
                                "\r\n"
                                "[MaxSirkaMM]\r\n"
                                "Mesto=30\r\n");
         },
         "report portrait Arial 8pt ds=Data\n"
         "columnHeader ZahlaviSloupcu h=8.79\n"
         "  Label TxtNazev 0,0 80x4 \"Název\"\n"
         "  Label TxtAdresa 82.65,0 80x4 \"Adresa\"\n"
         "  Label TxtMesto 0,4.26 30x4 \"Město\"\n"
         "child ZahlaviSloupcuPodtrzeni h=1.32 parent=ZahlaviSloupcu\n"
         "  Shape RpShape 0,0 190x0.53\n"
         "detail Detail h=8.53\n"
         "  DBText Nazev 0,0.26 80x4 [Data.Nazev]\n"
         "  DBText Adresa 82.65,0.26 80x4 [Data.Adresa]\n"
         "  DBText Mesto 0,4.52 30x4 [Data.Mesto]\n"
         "pageFooter PataStrany h=3.97\n"
         "summary CelkoveSoucty h=5.59\n"
         "  Expr ZnackaS 0,1.06 36x4 {''} reset\n"
         "  Shape RpShape2 0,0 190x0.53\n"},
        {"a summed column that is not shown, and Cena-DPH never a column",
         {"Nazev:Název:10", "Cena-DPH:Cena bez DPH:8:n", "Cena:Cena:8:n"},
         [](TAutoReportOptions& o) {
             o.Title = "Ceník";
             o.SumColumns = "Cena;Cena-DPH";
         },
         "report portrait Arial 8pt ds=Data\n"
         "columnHeader ZahlaviSloupcu h=4.53\n"
         "  Label TxtNazev 0,0 20x4 \"Název\"\n"
         "  Label TxtCena 22.65,0 16x4 right \"Cena\"\n"
         "child ZahlaviSloupcuPodtrzeni h=1.32 parent=ZahlaviSloupcu\n"
         "  Shape RpShape 0,0 190x0.53\n"
         "pageHeader ZahlaviStrany h=12.52\n"
         "  Expr CisloStrany 168,0 22x4 right {'Strana '+PAGENUMBER}\n"
         "  Expr DatumCas 170,4 20x4 right {Date}\n"
         "  Label NazevSestavy 0,0 165.35x4 bold \"Ceník\"\n"
         "  Expr NastavenaFirma 0,4 95x4 {NastavenaFirma}\n"
         "detail Detail h=4.27\n"
         "  DBText Nazev 0,0.26 20x4 [Data.Nazev]\n"
         "  DBText Cena 22.65,0.26 16x4 right fmt=#,##0.00 [Data.Cena]\n"
         "pageFooter PataStrany h=3.97\n"
         "summary CelkoveSoucty h=13.59\n"
         "  Expr CelkemCena 22.65,1.06 16x4 bold right fmt=#,##0.00 {SUM(Data.Cena)} reset\n"
         "  Label RpLabel 0,5.06 40x4 \"Celkem: Cena bez DPH\"\n"
         "  Expr RpExpr 42.65,5.06 16x4 bold fmt=#,##0.00 {SUM(Data.[Cena-DPH])} reset\n"
         "  Expr PocetZaznamu 0,9.06 36x4 {'Záznamů: '+COUNT} reset\n"
         "  Shape RpShape2 0,0 190x0.53\n"},
        {"two groups with level marks",
         {"Stredisko:Středisko:6", "Rada:Řada:4", "Castka:Částka:10:n"},
         [](TAutoReportOptions& o) {
             o.Columns = "Rada;Castka;Neni";
             o.SumColumns = "Castka";
             o.GroupColumns = "Stredisko;Rada";
             o.GroupHeader = true;
             o.LevelMarks = true;
             o.GroupLine = true;
             o.FirstGroupNewPage = true;
             o.DateFormat = 2;
             o.Condition = "Podle filtru Castka>100";
         },
         "report portrait Arial 8pt ds=Data\n"
         "columnHeader ZahlaviSloupcu h=4.53\n"
         "  Label TxtRada 0,0 8x4 \"Řada\"\n"
         "  Label TxtCastka 10.65,0 20x4 right \"Částka\"\n"
         "child ZahlaviSloupcuPodtrzeni h=1.32 parent=ZahlaviSloupcu\n"
         "  Shape RpShape 0,0 190x0.53\n"
         "pageHeader ZahlaviStrany h=16.52\n"
         "  Expr CisloStrany 168,0 22x4 right {'Strana '+PAGENUMBER}\n"
         "  Expr DatumCas 152,4 38x4 right {Date+' '+Time}\n"
         "  Label NazevSestavy 0,0 165.35x4 bold \"\"\n"
         "  Expr NastavenaFirma 0,4 95x4 {NastavenaFirma}\n"
         "  Label PodminkaVyberu 0,8 190x4 \"Podle filtru Castka>100\"\n"
         "detail Detail h=4.27\n"
         "  DBText Rada 0,0.26 8x4 [Data.Rada]\n"
         "  DBText Castka 10.65,0.26 20x4 right fmt=#,##0.00 [Data.Castka]\n"
         "pageFooter PataStrany h=3.97\n"
         "summary CelkoveSoucty h=9.59\n"
         "  Expr CelkemCastka 10.65,1.06 20x4 bold right fmt=#,##0.00 {SUM(Data.Castka)} reset\n"
         "  Expr PocetZaznamu 0,5.06 36x4 {'Záznamů: '+COUNT} reset\n"
         "  Shape RpShape2 0,0 190x0.53\n"
         "groupHeader ZahlaviSkupinyS1 h=5.32 key=Data.Stredisko newpage\n"
         "  Label TxtStrediskoS1 0,0.79 20x4 \"Středisko:\"\n"
         "  Expr StrediskoS1 22.65,0.79 12x4 bold {Data.Stredisko}\n"
         "groupFooter PataSkupinyS1 h=9.59 header=ZahlaviSkupinyS1\n"
         "  Expr CelkemCastkaS1 10.65,1.06 20x4 bold right fmt=#,##0.00 {SUM(Data.Castka)} reset\n"
         "  Expr PocetZaznamuS1 0,5.06 38x4 {'Záznamů: '+COUNT+'  *'} reset\n"
         "  Shape RpShape3 0,0 190x0.53\n"
         "groupHeader ZahlaviSkupinyS2 h=5.32 key=Data.Rada\n"
         "  Label TxtRadaS2 0,0.79 10x4 \"Řada:\"\n"
         "  Expr RadaS2 12.65,0.79 8x4 bold {Data.Rada}\n"
         "groupFooter PataSkupinyS2 h=9.59 header=ZahlaviSkupinyS2\n"
         "  Expr CelkemCastkaS2 10.65,1.06 20x4 bold right fmt=#,##0.00 {SUM(Data.Castka)} reset\n"
         "  Expr PocetZaznamuS2 0,5.06 40x4 {'Záznamů: '+COUNT+'  **'} reset\n"
         "  Shape RpShape4 0,0 190x0.53\n"},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so that no setting carries over from the one before.
        TAutoReportOptions o;
        c.set(o);
        const auto ds = Fields(c.fields);
        EXPECT_EQ(Dump(*LayoutAutoReport(*ds, o)), c.dump) << c.name;
    }
    // The blank template is built without a dataset, yet its column header and detail keep the
    // height of one line, 4.53 and 4.27 mm, the same as in the cases with one row of columns.
    // Title and condition get ready-made texts.
    TRpReport blank;
    BuildNewReportTemplate(blank);
    EXPECT_EQ(Dump(blank),
              "report portrait Arial 8pt ds=\n"
              "columnHeader ZahlaviSloupcu h=4.53\n"
              "child ZahlaviSloupcuPodtrzeni h=1.32 parent=ZahlaviSloupcu\n"
              "  Shape RpShape 0,0 190x0.53\n"
              "pageHeader ZahlaviStrany h=16.52\n"
              "  Expr CisloStrany 168,0 22x4 right {'Strana '+PAGENUMBER}\n"
              "  Expr DatumCas 170,4 20x4 right {Date}\n"
              "  Label NazevSestavy 0,0 165.35x4 bold \"Název sestavy\"\n"
              "  Expr NastavenaFirma 0,4 95x4 {NastavenaFirma}\n"
              "  Label PodminkaVyberu 0,8 190x4 \"Všechny záznamy\"\n"
              "detail Detail h=4.27\n"
              "pageFooter PataStrany h=3.97\n"
              "summary CelkoveSoucty h=4.53\n")
        << "blank";
}

TEST_F(AutoReport, CallerFaultsAreExceptionsWithTheirTexts)
{
    const auto ds = Fields({"Nazev:Název:10"});
    // Half a point is below the smallest size accepted, so the build throws. The 4 points used in
    // the next test are accepted and give an empty template instead.
    TAutoReportOptions zero;
    zero.Font = TRpFont{"Arial", 0.5};
    struct Case {
        const char* name;
        std::function<void()> run;
        QString text;
    };
    // Each entry point is called with one fault: a missing file name, a grid column whose field
    // name is empty beside a valid one, and a font that is too small.
    const Case cases[] = {
        {"no file name", [&] { BuildAutoReport(QString(), *ds, {}); }, "Neni zadan nazev souboru sestavy"},
        {"a column without a field", [&] { BuildGridReport(tmp_.file("a.qr2"), *ds, {{"Nazev", 1}, {"", 1}}, "", ""); },
         "Sloupec bez prirazeneho Field nemuze byt"},
        {"a font size below 1", [&] { BuildAutoReport(tmp_.file("b.qr2"), *ds, zero); },
         "Prepokladame kladnou hodnotu ve Font.Size"},
    };
    // A missing exception is recorded and the loop goes on to the next case. An exception of
    // another type is not caught here and ends the test.
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const EAutoReportError& e) {
            // Only the beginning is compared, so the message may go on with details.
            EXPECT_TRUE(e.Text().startsWith(c.text)) << c.name << ": " << e.Text().toStdString();
        }
    }
    // A refused build must not leave a file behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(tmp_.file("a.qr2")));
    EXPECT_FALSE(QFile::exists(tmp_.file("b.qr2")));
}

TEST_F(AutoReport, SavedTemplatesReadBackAsBuilt)
{
    const auto ds = Fields({"Nazev:Název:10", "Castka:Částka:10:n"});
    const QString path = tmp_.file("_1.qr2");
    TAutoReportOptions o;
    o.SumColumns = "Castka";
    // The returned path is the one passed in.
    EXPECT_EQ(BuildAutoReport(path, *ds, o), path);
    // The file is compared with a second layout made from the same dataset and options, so the
    // check covers what Dump prints and nothing beyond it.
    EXPECT_EQ(Dump(*TRpTemplateIO::Read(path)), Dump(*LayoutAutoReport(*ds, o)));

    // Below the minimum font: nothing is built, and the saved template is valid.
    o.Font = TRpFont{"Arial", 4};
    // Writes over the template saved above, so the empty band list below also shows that nothing
    // of the former content survived.
    BuildAutoReport(path, *ds, o);
    const auto empty = TRpTemplateIO::Read(path);
    EXPECT_TRUE(empty->Bands.empty());
    // The font size is kept although no band was built.
    EXPECT_EQ(empty->Font.Size, 4);
}

TEST_F(AutoReport, ABuiltTemplateRunsThroughTheEngine)
{
    // All twelve rows share one Stredisko and one Rada, so each group level has a single footer.
    // The amounts 1 to 12 add up to 78, and the inner footer and the summary must both show it.
    auto ds = Fields({"Stredisko:Středisko:6", "Rada:Řada:4", "Castka:Částka:10:n"});
    for (int i = 1; i <= 12; ++i)
        ds->AddRow({"Praha", "PP", double(i)});
    TAutoReportOptions o;
    o.SumColumns = "Castka";
    o.GroupColumns = "Stredisko;Rada";
    o.LevelMarks = true;
    o.Title = "Pokladna";
    const auto r = LayoutAutoReport(*ds, o);
    RegisterReportFunctions();   // the page header prints NastavenaFirma
    TRpDatasetResolver resolver;
    // The resolver is given a plain pointer; the dataset stays owned by this test and has to live
    // until the pages are generated.
    resolver.Add(ds.get());
    // The measurer is the same one the layout used, so the widths planned and the widths printed
    // agree.
    const std::vector<TRpPage> pages = RpGenerate(*r, resolver, measurer_);
    // Stops the test on any other count, because the loop below reads the first page.
    ASSERT_EQ(pages.size(), 1u);
    QStringList footer2, summary;
    for (const TRpItem& i : pages[0].Items) {
        if (i.Kind != TRpItemKind::Text)
            continue;
        // The suffix S2 marks the elements of the second, inner group level; its count carries two
        // stars, while the summary has no level mark.
        if (i.Band == TRpBandKind::GroupFooter && i.Element.endsWith("S2"))
            footer2 << i.Element + "=" + i.Text;
        if (i.Band == TRpBandKind::Summary)
            summary << i.Element + "=" + i.Text;
    }
    EXPECT_EQ(footer2, QStringList({"CelkemCastkaS2=78,00", "PocetZaznamuS2=Záznamů: 12  **"}));
    EXPECT_EQ(summary, QStringList({"CelkemCastka=78,00", "PocetZaznamu=Záznamů: 12"}));
}

// A title breaks only between its words: every column is at least as wide as
// its title's longest word, also where the field is narrow or a maximum width
// caps it, and each printed title holds its words whole.
TEST_F(AutoReport, NoTitleIsNarrowerThanItsLongestWord)
{
    // The fields are narrower than their titles on purpose. At 8 points "dokladu" needs 7 * 2 = 14
    // mm, while a field of 4 characters would give its column only 8.
    auto ds = Fields({"Sloupec:Sloupec:2", "Mena:Měna:3", "SmerPlatby:P/V:1", "Text:Popis dokladu:4",
                      "Castka:Částka celkem:5:n"});
    ds->AddRow({"PR", "CZK", "P", "Tržba", 100.0});
    TAutoReportOptions o;
    // Both caps are below the longest word of the title, so here the word has to win over the cap.
    o.MaxWidths = {"Text=3", "Castka=4"};
    o.Title = "Deník";
    const auto r = LayoutAutoReport(*ds, o);
    const TRpBand* header = r->FindBand("ZahlaviSloupcu");
    ASSERT_TRUE(header);
    int titles = 0;
    for (const auto& e : header->Elements) {
        const auto* l = dynamic_cast<const TRpLabel*>(e.get());
        if (!l)
            continue;
        ++titles;
        // The width is measured in the report's final font, so the check holds even if the layout
        // had to shrink it.
        for (const QString& word : l->Caption.split(' ', Qt::SkipEmptyParts))
            EXPECT_GE(l->Width, measurer_.TextWidth(word, r->Font)) << l->Caption.toStdString();
    }
    // Makes sure the loop really met all five titles; without labels the checks above would pass
    // unseen.
    EXPECT_EQ(titles, 5);

    RegisterReportFunctions();
    TRpDatasetResolver resolver;
    resolver.Add(ds.get());
    const std::vector<TRpPage> pages = RpGenerate(*r, resolver, measurer_);
    ASSERT_FALSE(pages.empty());
    QStringList printed;
    // The line breaks chosen by the engine are made visible as '|'. "P/V" has no space and must
    // stay on one line.
    for (const TRpItem& i : pages[0].Items)
        if (i.Kind == TRpItemKind::Text && i.Band == TRpBandKind::ColumnHeader)
            printed << QString(i.Text).replace('\n', '|');
    EXPECT_EQ(printed, QStringList({"Sloupec", "Měna", "P/V", "Popis|dokladu", "Částka|celkem"}));
}

// Totals apart: the rows of a total band as "caption=sum", the band's rows
// from top to bottom (texts of one row side by side).
QStringList TotalRows(const std::vector<TRpPage>& pages, TRpBandKind band, int instance)
{
    // The map orders the rows by their vertical position, while texts at the same height keep the
    // order of the page's items. Pages are not told apart, so equal heights on two pages would
    // join in one row.
    std::map<TRpLength, QStringList> rows;
    for (const TRpPage& p : pages)
        for (const TRpItem& i : p.Items)
            if (i.Kind == TRpItemKind::Text && i.Band == band && i.Instance == instance
                && !i.Text.startsWith(QStringLiteral("Záznamů")))
                rows[i.Y] << i.Text;
    QStringList out;
    // A caption and its sum come out as "Pohledávky=118,75"; a row with a single text has no
    // equals sign.
    for (const auto& [y, texts] : rows)
        out << texts.join('=');
    return out;
}

TEST_F(AutoReport, TotalsAddNoAmountsOfOppositeDirectionOrOtherCurrency)
{
    struct Row {
        const char* doklad;
        const char* mena;
        const char* smer;
        double celkem;
    };
    // The last document has no currency code and stands for the own currency. Only incoming
    // amounts have such a row, so a summary by currency has no plain "Závazky" line.
    const std::vector<Row> rows = {{"FV1", "CZK", "P", 100}, {"FP1", "CZK", "V", 40},  {"FV2", "EUR", "P", 10.5},
                                   {"FP2", "EUR", "V", 5},   {"FV3", "CZK", "P", 1.25}, {"FV4", "", "P", 7}};
    // The expected totals, summed from the rows above by direction (and currency).
    const auto total = [&](const char* smer, const char* mena) {
        double t = 0;
        for (const Row& r : rows)
            if (QString(r.smer) == smer && (!mena || QString(r.mena) == mena))
                t += r.celkem;
        return t;
    };
    // Formats a sum as the Czech report prints it, with a decimal comma. The non-breaking space
    // between thousands becomes a plain one.
    const auto shown = [](double v) { return QLocale(QLocale::Czech).toString(v, 'f', 2).replace(QChar(0xA0), ' '); };
    const auto sum = [&](const char* smer, const char* mena) { return shown(total(smer, mena)); };
    // Incoming less outgoing, over all currencies: 118.75 - 45 = 73.75.
    const QString balance = shown(total("P", nullptr) - total("V", nullptr));
    RegisterReportFunctions();
    struct Case {
        const char* name;
        const char* split;
        const char* group;   // the rows come sorted by it
        const char* balance;
        QStringList summary;
        // Left empty where there is no grouping; the footer is then not compared.
        QStringList firstFooter;   // the first group's footer
        // The default serves the cases that show the summed column; the last two leave Celkem out.
        // SmerPlatby is in neither list, so the totals are split by a field that is not printed.
        const char* columns = "Doklad;Mena;Celkem";
    };
    // The expected order is direction first, then currency, with the rows without a code leading
    // their direction.
    const QStringList byDirectionAndCurrency = {
        "Pohledávky=" + sum("P", ""), "Pohledávky CZK=" + sum("P", "CZK"), "Pohledávky EUR=" + sum("P", "EUR"),
        "Závazky CZK=" + sum("V", "CZK"), "Závazky EUR=" + sum("V", "EUR")};
    const QStringList byDirection = {"Pohledávky=" + sum("P", nullptr), "Závazky=" + sum("V", nullptr),
                                     "Rozdíl=" + balance};
    // Grouped by currency, the first group is the one without a code and holds only FV4. Its
    // footer still lists both directions, 7,00 and 0,00, although the summary leaves out a
    // combination that has no rows. Grouped by direction, a footer has one direction only, so its
    // total stands without a caption.
    const Case cases[] = {
        {"by direction and currency, the own currency without a code", "SmerPlatby;Mena", "", "",
         byDirectionAndCurrency, {}},
        {"by direction with the balance", "SmerPlatby", "", "Rozdíl", byDirection, {}},
        {"grouped by currency: a currency's footer apart by direction", "SmerPlatby;Mena", "Mena", "",
         byDirectionAndCurrency, {"Pohledávky=" + sum("P", ""), "Závazky=0,00"}},
        {"grouped by direction: the direction's footer has its one total", "SmerPlatby", "SmerPlatby", "Rozdíl",
         byDirection, {sum("P", nullptr)}},
        // The summed column is not among the columns: each line's sum on a row
        // of its own, no line without its sum and no row of them all.
        {"a summed column not shown, by direction with the balance", "SmerPlatby", "", "Rozdíl",
         {"Pohledávky: Částka=" + sum("P", nullptr), "Závazky: Částka=" + sum("V", nullptr), "Rozdíl: Částka=" + balance},
         {}, "Doklad;Mena"},
        {"a summed column not shown, grouped by currency", "SmerPlatby;Mena", "Mena", "",
         {"Pohledávky: Částka=" + sum("P", ""), "Pohledávky CZK: Částka=" + sum("P", "CZK"),
          "Pohledávky EUR: Částka=" + sum("P", "EUR"), "Závazky CZK: Částka=" + sum("V", "CZK"),
          "Závazky EUR: Částka=" + sum("V", "EUR")},
         {"Pohledávky: Částka=" + sum("P", ""), "Závazky: Částka=0,00"}, "Doklad;Mena"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = Fields({"Doklad:Doklad:6", "Mena:Měna:3", "SmerPlatby:P/V:1", "Celkem:Částka:10:n"});
        std::vector<Row> sorted = rows;
        const QString group = c.group;
        // The stable sort keeps the order of rows within a group. With no group the comparison is
        // false for each pair, which leaves the rows as listed.
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Row& a, const Row& b) {
            return group == "Mena" ? QString(a.mena) < QString(b.mena)
                                   : group == "SmerPlatby" && QString(a.smer) < QString(b.smer);
        });
        for (const Row& r : sorted)
            ds->AddRow({r.doklad, r.mena, r.smer, r.celkem});
        TAutoReportOptions o;
        o.Columns = c.columns;
        o.SumColumns = "Celkem";
        o.GroupColumns = c.group;
        o.SplitColumns = c.split;
        // Maps the values stored in SmerPlatby to the captions printed before the totals.
        o.SplitCaptions = {"P=Pohledávky", "V=Závazky"};
        o.SplitBalance = c.balance;
        // Needs the rows already in the dataset and has to come before the layout, which builds
        // its total lines from these options.
        ReadSplitValues(*ds, o);
        const auto r = LayoutAutoReport(*ds, o);
        TRpDatasetResolver resolver;
        resolver.Add(ds.get());
        const std::vector<TRpPage> pages = RpGenerate(*r, resolver, measurer_);
        // Instance 1 is the first time a band is printed; the summary comes once, at the end.
        EXPECT_EQ(TotalRows(pages, TRpBandKind::Summary, 1), c.summary);
        if (*c.group) {
            EXPECT_EQ(TotalRows(pages, TRpBandKind::GroupFooter, 1), c.firstFooter);
        }
    }
}

TEST_F(AutoReport, RecordRangeTexts)
{
    orbela::db::CreateTable(*db, PeopleDef());
    orbela::db::TTable& t = OpenTable("Osoby.DB");
    t.Open();
    AddPerson(t, 3, "Novák", 150);
    // The one record has 150 in Castka, so it passes the filter and remains the current one.
    t.SetFilter("Castka>100");
    struct Case {
        int kind;
        TRecordRangeTexts texts;
    };
    // Each case gives the filter, the caption and the condition. For kind 1 the condition adds the
    // alias and quotes the field, so "(Cislo=3)" becomes "(a.'Cislo'=3)". For kind 3 the filter's
    // own text is used unchanged, without the alias.
    const Case cases[] = {
        {0, {"", "Všechny záznamy", ""}},
        {1, {"(Cislo=3)", "Aktuální záznam", "(a.'Cislo'=3)"}},
        {3, {"Castka>100", "Podle filtru Castka>100", "Castka>100"}},
    };
    for (const Case& c : cases) {
        const TRecordRangeTexts r = RecordRangeTexts(t, c.kind, "a");
        EXPECT_EQ(r.Filter, c.texts.Filter) << c.kind;
        EXPECT_EQ(r.Caption, c.texts.Caption) << c.kind;
        EXPECT_EQ(r.Condition, c.texts.Condition) << c.kind;
    }
}

} // namespace
