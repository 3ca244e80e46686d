// Designations and numbering: splitting a designation by the series list, the
// next designation of a series, raising the next number inside a document's
// save (alone, failing, on two stations) and checking a designation against
// the window's agenda and series.
#include "ledger/series/SeriesFixture.h"

#include "data/forms/FormRegistry.h"
#include "lib/utils/TextUtils.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class Numbering : public SeriesFixture {};

} // namespace

TEST_F(Numbering, TheLongestSeriesThatBeginsTheDesignationWins)
{
    AddRada("P", "Velká pokladna", "P", "0001");
    struct Case { const char* doklad; bool ok; const char* rada; const char* cislo; };
    const Case withoutEmptyCode[] = {
        {"pa0001", true, "pa", "0001"},
        {"p0001", true, "p", "0001"},
        {"pb0001", true, "p", "b0001"},
        {"P01", true, "P", "01"},
        {"p01", true, "p", "01"},
        {"", true, "", ""},
        {"x001", false, "", ""},
    };
    // The module's series cursor stays where it was.
    auto& rady = dmL->taDoklRady();
    ASSERT_TRUE(rady.Locate("Rada", "b"));
    auto check = [&](const Case& c) {
        QString rada = "old", cislo = "old";
        EXPECT_EQ(dmL->SplitDoklad(QString::fromUtf8(c.doklad), rada, cislo), c.ok) << c.doklad;
        EXPECT_EQ(rada, QString::fromUtf8(c.rada)) << c.doklad;
        EXPECT_EQ(cislo, QString::fromUtf8(c.cislo)) << c.doklad;
    };
    for (const Case& c : withoutEmptyCode)
        check(c);
    // A series with the empty code takes every designation no other series does.
    AddRada("", "Bez řady", "P", "0001");
    for (const Case c : {Case{"x001", true, "", "x001"}, Case{"pa7", true, "pa", "7"}})
        check(c);
    EXPECT_EQ(rady.FieldByName("Rada").AsString(), "b");
}

TEST_F(Numbering, ASeriesNotInTheListRefusesTheDesignationField)
{
    auto& t = doklady->Dokl();
    t.Insert();
    auto& rada = t.FieldByName("Rada");
    auto& cislo = t.FieldByName("Cislo");
    auto& doklad = t.FieldByName("Text");   // stands in for a designation field
    doklad.OnValidate = [&](db::TField& f) { dmL->SplitDokladFields(f, "Doklady", rada, cislo); };
    doklad.SetAsString("pa0042");
    EXPECT_EQ(rada.AsString(), "pa");
    EXPECT_EQ(cislo.AsString(), "0042");
    dialogs.ExpectCheck(ui::IDOK);
    EXPECT_THROW(doklad.SetAsString("x0001"), db::EAbort);
    ASSERT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_EQ(dialogs.Lists()[0].caption, "Nesrovnalosti - Doklady");
    EXPECT_EQ(dialogs.Lists()[0].errors,
              QStringList{"Řada dokladu není v seznamu dokladových řad, opravte označení dokladu, nebo vyberte doklad "
                          "ze seznamu dokladových řad."});
    EXPECT_EQ(doklad.AsString(), "pa0042");
    EXPECT_EQ(rada.AsString(), "pa");
    EXPECT_EQ(cislo.AsString(), "0042");
    doklad.OnValidate = nullptr;
    t.Cancel();
}

TEST_F(Numbering, TheNextNumberIsRaisedOnlyFromTheNumberUsed)
{
    struct Case { const char* pristi; const char* used; const char* after; };
    const Case cases[] = {
        {"0099", "0099", "0100"},
        {"0099", "0050", "0099"},   // the user typed another number
        {"999", "999", "1000"},
        {"A99", "A99", "B00"},
        {"Z9", "Z9", "1A0"},
    };
    for (const Case& c : cases) {
        SetPristi("p", c.pristi);
        EXPECT_TRUE(dmL->IncPristiCislo("p", c.used)) << c.pristi << " " << c.used;
        EXPECT_EQ(Pristi("p"), c.after) << c.pristi << " " << c.used;
    }
    // A number that would outgrow its field is not cut: the raise fails.
    SetPristi("p", "99999999999");
    boxes.Expect(ui::IDOK, "Nepodařilo se zvýšit číslo dokladu v řadě p, nastavte příští číslo v seznamu dokladových řad ručně.");
    EXPECT_FALSE(dmL->IncPristiCislo("p", "99999999999"));
    EXPECT_EQ(Pristi("p"), "99999999999");
}

TEST_F(Numbering, ADocumentSavedInASeriesRaisesItsNumberInTheSameSave)
{
    FillDokl("p", "0001");
    doklady->Dokl().Post();
    EXPECT_EQ(Pristi("p"), "0002");
    EXPECT_EQ(dmL->GetPristiDoklad("p"), "p0002");
    // A series held in edit in the series window is raised all the same and
    // keeps its edit; the window's save writes only its user's fields.
    auto& rady = dmL->taDoklRady();
    ASSERT_TRUE(rady.Locate("Rada", "p"));
    rady.Edit();
    rady.FieldByName("Nazev").SetAsString("Hlavní pokladna");
    FillDokl("p", "0002");
    doklady->Dokl().Post();
    EXPECT_EQ(Pristi("p"), "0003");
    EXPECT_EQ(rady.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(rady.FieldByName("Nazev").AsString(), "Hlavní pokladna");
    boxes.Expect(ui::IDYES, "Uložit záznam?");   // the series always ask
    rady.Post();
    EXPECT_EQ(Pristi("p"), "0003");
    EXPECT_EQ(OtherValue("SELECT Nazev FROM %1.Ldoklady WHERE Rada = 'p'").toString(), "Hlavní pokladna");
}

TEST_F(Numbering, AFailedRaiseIsToldAfterTheSaveAndTheDocumentStaysSaved)
{
    // A missing series.
    FillDokl("q", "0001");
    boxes.Expect(ui::IDOK, "Nepodařilo se zvýšit číslo dokladu v řadě q (nenalezena dokladová řada), opravte označení "
                           "dokladu, případně zkontrolujte seznam dokladových řad.");
    doklady->Dokl().Post();
    EXPECT_EQ(DoklCount(), 1);
    // A raise the data layer refuses.
    session->ExecSQL(QStringLiteral("CREATE TEMP TRIGGER NoRaise BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'porucha'); END")
                         .arg(ledger::StoredTableName(dmL->taDoklRady())));
    FillDokl("p", "0001");
    boxes.Expect(ui::IDOK, "Nepodařilo se zvýšit číslo dokladu v řadě p, nastavte příští číslo v seznamu dokladových řad ručně.");
    doklady->Dokl().Post();
    session->ExecSQL("DROP TRIGGER NoRaise");
    EXPECT_EQ(DoklCount(), 2);
    EXPECT_EQ(Pristi("p"), "0001");
    EXPECT_EQ(boxes.Shown().size(), 2u);   // each told once (the scripted service refuses a box in a transaction)
    EXPECT_FALSE(session->InTransaction());
}

TEST_F(Numbering, TwoStationsNumberingOneSeriesEndPastBothDocuments)
{
    // The other station's save: its document and the same compare-and-set
    // raise, in one transaction.
    auto otherSaves = [this](const QString& cislo) {
        Other("BEGIN IMMEDIATE");
        Other("INSERT INTO %1.TDokl(Rada, Cislo, Text) VALUES('p', ?, 'Jinde')", {cislo});
        Other("UPDATE %1.Ldoklady SET PristiCislo = ? WHERE Rada = 'p' AND PristiCislo = ?",
              {lib::IncrementText(cislo), cislo});
        Other("COMMIT");
    };
    for (const bool otherFirst : {true, false}) {
        SCOPED_TRACE(otherFirst ? "the other station first" : "this station first");
        Exec("DELETE FROM %1", doklady->Dokl());
        SetPristi("p", "0005");
        auto& rady = dmL->taDoklRady();
        ASSERT_TRUE(rady.Locate("Rada", "p"));   // this station's cursor has read 0005
        if (otherFirst) {
            otherSaves("0005");
            // The suggestion is read fresh, not from the cursor's record.
            EXPECT_EQ(dmL->GetPristiDoklad("p"), "p0006");
            FillDokl("p", "0006");
            doklady->Dokl().Post();
        } else {
            FillDokl("p", "0005");
            doklady->Dokl().Post();
            otherSaves("0006");
        }
        EXPECT_EQ(Pristi("p"), "0007");
        EXPECT_EQ(DoklCount(), 2);
    }
}

TEST_F(Numbering, ASaveThatFailsOnADuplicateLeavesTheNumberAsItWas)
{
    SetPristi("p", "0005");
    // Another station took p0005 without raising the series.
    Other("INSERT INTO %1.TDokl(Rada, Cislo, Text) VALUES('p', '0005', 'Jinde')");
    FillDokl("p", "0005");
    try {
        doklady->Dokl().Post();
        ADD_FAILURE() << "a duplicate designation was saved";
    } catch (const db::EDBEngineError& e) {
        EXPECT_TRUE(e.HasCode(db::kErrKeyViol));
    }
    EXPECT_EQ(Pristi("p"), "0005");
    EXPECT_FALSE(session->InTransaction());
    doklady->Dokl().Cancel();
}

TEST_F(Numbering, ADesignationTooLongForTheDocumentsIsNeverSuggested)
{
    // Twelve characters fit the documents' designation; thirteen do not.
    AddRada("abcde", "Dlouhá", "P", "12345678");
    AddRada("abcd", "Kratší", "P", "12345678");
    EXPECT_EQ(dmL->GetPristiDoklad("abcde"), "");
    EXPECT_EQ(dmL->GetPristiDoklad("abcd"), "abcd12345678");
    EXPECT_EQ(dmL->GetPristiDoklad("zz"), "");
    auto& rady = dmL->taDoklRady();
    ASSERT_TRUE(rady.Locate("Rada", "abcde"));
    EXPECT_EQ(rady.FieldByName("CaDoklad").AsString(), "");
    ASSERT_TRUE(rady.Locate("Rada", "abcd"));
    EXPECT_EQ(rady.FieldByName("CaDoklad").AsString(), "abcd12345678");
    // Nothing is cut: the stored number stays whole.
    EXPECT_EQ(Pristi("abcde"), "12345678");
}

TEST_F(Numbering, ADesignationIsCheckedAgainstTheWindowsAgendaOrSeries)
{
    QString chosen;   // the navigator's series; empty: "Vše"
    data::TFormEntry entry;
    entry.ClassName = "TfmTDokl";
    entry.NavigatorSeries = [&chosen] { return chosen; };
    data::TFormPublication window(entry);
    const data::TFormEntry* published = data::FindForm("TfmTDokl");
    ASSERT_NE(published, nullptr);

    auto& t = doklady->Dokl();
    t.Insert();
    auto& field = t.FieldByName("Text");
    const QString notInList = "Řada dokladu není v seznamu dokladových řad, opravte označení dokladu, nebo vyberte "
                              "doklad ze seznamu dokladových řad.";
    const QString noNumber = "Nezadané číslo dokladu, opravte označení dokladu (musí obsahovat řadu dokladu a číslo, "
                             "např. p0001).";
    const QString otherAgenda = "Chybná řada dokladů, můžete použít pouze řadu odpovídající zpracovávané agendě. "
                                "Agenda je určena v seznamu dokladových řad.";
    struct Case { const char* chosen; const char* doklad; QStringList errors; };
    const Case cases[] = {
        {"", "p0001", {}},
        {"", "pa0001", {}},
        {"", "b0001", {otherAgenda}},
        {"", "x0001", {notInList}},
        {"", "p", {noNumber}},
        {"p", "p0001", {}},
        {"p", "pa0001", {"Chybná řada dokladů, můžete použít pouze řadu p nastavenou v obsahu."}},
        {"p", "b0001", {"Chybná řada dokladů, můžete použít pouze řadu p nastavenou v obsahu."}},
    };
    for (const Case& c : cases) {
        chosen = QString::fromUtf8(c.chosen);
        field.SetAsString(QString::fromUtf8(c.doklad));
        data::TMsgList errors;
        errors.Add("dřívější");
        EXPECT_EQ(dmL->CheckDoklad(errors, field, "P", published), c.errors.size()) << c.chosen << " " << c.doklad;
        EXPECT_EQ(errors.Texts().mid(1), c.errors) << c.chosen << " " << c.doklad;
        for (int i = 1; i < errors.Count(); ++i)
            EXPECT_EQ(errors.At(i).field, &field);
    }
    // Not asked while the window is closed.
    data::TMsgList errors;
    field.SetAsString("x0001");
    EXPECT_EQ(dmL->CheckDoklad(errors, field, "P", nullptr), 0);
    t.Cancel();
}
