// The data edit on its data link, offscreen: what it shows, how typing reaches
// the record, the framed state by focus and clicks, the refused exit, and its
// own painting.
#include "lib/support/DetailFormFixture.h"
#include "lib/sys/ui/FSysFocus.h"
#include "platform/db/DBError.h"
#include "platform/ui/ErrorGuard.h"
#include "support/EditRoom.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QMap>
#include <functional>

using namespace orbela;
using namespace orbela::lib;

namespace {

class DataEdit : public lib::test::DetailFormFixture {
protected:
    // Lets queued work (the focus taken back) run.
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static bool HasColor(const QImage& image, const QColor& color)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).rgb() == color.rgb())
                    return true;
        return false;
    }
};

TEST_F(DataEdit, ShowsTheDisplayTextUnfocusedAndTheEditTextFocused)
{
    Generate(3);
    TFTable& t = Items();
    db::TField& castka = t.FieldByName("Castka");
    castka.DisplayFormat = "#,##0.00";
    t.Edit();
    castka.SetAsFloat(1234.5);
    t.Post();
    MakeForm(t);
    ASSERT_NE(castka.DisplayText(), castka.Text());
    EXPECT_EQ(edCastka->text(), castka.DisplayText());
    Focus(edCastka);
    EXPECT_EQ(edCastka->text(), castka.Text());
    EXPECT_TRUE(edCastka->Frame());
    Focus(edNazev);
    EXPECT_FALSE(edCastka->Frame());
    EXPECT_TRUE(edNazev->Frame());
    EXPECT_EQ(edCastka->text(), castka.DisplayText());
    EXPECT_EQ(edNazev->maxLength(), 30);
    EXPECT_TRUE(edCastka->alignment() & Qt::AlignRight);
    // A record change re-reads every edit.
    t.Next();
    EXPECT_EQ(edNazev->text(), t.FieldByName("Nazev").Text());
    EXPECT_EQ(edCislo->text(), "2");
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataEdit, TypedTextReachesTheRecordByPostScrollOrExit)
{
    enum TAfter { Post, NextRecord, Exit };
    struct Case {
        const char* name;
        TAfter after;
    };
    const Case cases[] = {{"post", Post}, {"next record", NextRecord}, {"exit to another edit", Exit}};
    Generate(3);
    TFTable& t = Items();
    MakeForm(t);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.First();
        Focus(edCislo);
        Focus(edNazev);
        Type(edNazev, QStringLiteral("Nový ") + c.name);
        EXPECT_EQ(State(), db::TDataSetState::dsEdit) << "the first keystroke puts the record into edit";
        switch (c.after) {
        case Post: t.Post(); break;
        case NextRecord: t.Next(); break;
        case Exit: Focus(edCastka); break;
        }
        if (t.State() != db::TDataSetState::dsBrowse)
            t.Post();
        t.First();
        EXPECT_EQ(t.FieldByName("Nazev").AsString(), QStringLiteral("Nový ") + c.name);
    }
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataEdit, ALockedRecordRefusesTheKeystrokeWithItsError)
{
    Generate(2);
    TFTable& t = Items();
    MakeForm(t);
    const QString before = t.FieldByName("Nazev").AsString();
    t.BeforeEdit = [](db::TDataSet&) { throw db::EDatabaseError(QStringLiteral("Záznam je zamčen jiným uživatelem.")); };
    boxes.Expect(ui::IDOK, QStringLiteral("zamčen"));
    Focus(edNazev);
    Type(edNazev, "X");
    EXPECT_EQ(State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(edNazev->text(), before);
    EXPECT_FALSE(edNazev->isModified());
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataEdit, ARecordChangeReReadsTheTextUnlessTheUserIsTyping)
{
    Generate(2);
    TFTable& t = Items();
    MakeForm(t);
    const QString original = t.FieldByName("Nazev").AsString();
    Focus(edNazev);
    Type(edNazev, "Ab");
    // Another field, and this field from code, while the user types.
    t.FieldByName("Misto").SetAsString("Jinde");
    t.FieldByName("Nazev").SetAsString("Z kódu");
    EXPECT_EQ(edNazev->text(), "Ab");
    // Cancel drops the typing; the record's value shows again.
    t.Cancel();
    EXPECT_EQ(edNazev->text(), original);
    // Not typing: a change of the field from code shows at once.
    t.Edit();
    t.FieldByName("Nazev").SetAsString("Z kódu");
    EXPECT_EQ(edNazev->text(), "Z kódu");
    t.Cancel();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

// A value longer than its edit shows from its start, in the form and after a
// record change, until the user edits it.
TEST_F(DataEdit, AValueLongerThanItsEditShowsItsStart)
{
    Generate(2);
    TFTable& t = Items();
    for (t.First(); !t.Eof(); t.Next()) {
        t.Edit();
        t.FieldByName("Nazev").SetAsString(QStringLiteral("Průběžné položky pokladny %1").arg(t.RecNo()));
        t.Post();
    }
    t.First();
    MakeForm(t);
    edNazev->setFixedWidth(edNazev->fontMetrics().horizontalAdvance(QStringLiteral("Průběžné")));
    Settle();
    ASSERT_FALSE(edNazev->hasFocus());
    EXPECT_EQ(edNazev->cursorPosition(), 0);
    t.Next();
    EXPECT_EQ(edNazev->text(), t.FieldByName("Nazev").AsString());
    EXPECT_EQ(edNazev->cursorPosition(), 0);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataEdit, CalculatedAndLookedUpFieldsFollowTheFieldsTheyComeFromAsTheyAreTyped)
{
    Generate(1);
    TFTable& t = Items();
    MakeForm(t);
    TFDBEdit* twice = AddEdit("Dvojnasobek");
    TFDBEdit* codeName = AddEdit("KodNazev");
    // A calculated field from an amount typed and left, a looked-up name from
    // another code: both show before the record is saved.
    Focus(edCastka);
    edCastka->selectAll();
    Type(edCastka, "21,5");
    Focus(edNazev);
    EXPECT_EQ(State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(twice->text(), t.FieldByName("Dvojnasobek").DisplayText());
    EXPECT_EQ(t.FieldByName("Dvojnasobek").AsFloat(), 43);
    const int other = t.FieldByName("Kod").AsString() == "K2" ? 1 : 2;
    t.FieldByName("Kod").SetAsString(QStringLiteral("K%1").arg(other));
    EXPECT_EQ(codeName->text(), CodeName(other));
    // A new record empties both.
    t.Cancel();
    t.Insert();
    EXPECT_EQ(twice->text(), "");
    EXPECT_EQ(codeName->text(), "");
    t.Cancel();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataEdit, ReadOnlyWhenTheFieldOrTheDataSetCannotBeModified)
{
    Generate(2);
    TFTable& t = Items();
    MakeForm(t);
    EXPECT_FALSE(edNazev->isReadOnly());
    t.FieldByName("Nazev").ReadOnly = true;
    t.Refresh();
    EXPECT_TRUE(edNazev->isReadOnly());
    t.FieldByName("Nazev").ReadOnly = false;
    t.SetReadOnly(true);
    t.Refresh();
    EXPECT_TRUE(edNazev->isReadOnly());
    EXPECT_TRUE(edCastka->isReadOnly());
    t.SetReadOnly(false);
    edCastka->SetReadOnly(true);
    t.Refresh();
    EXPECT_FALSE(edNazev->isReadOnly());
    EXPECT_TRUE(edCastka->isReadOnly());

    // Typing into a read-only edit changes nothing.
    Focus(edCastka);
    Type(edCastka, "5");
    EXPECT_EQ(State(), db::TDataSetState::dsBrowse);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

// Counts the read-only changes of the data edits while it stands.
class TReadOnlyChanges : public QObject {
public:
    TReadOnlyChanges() { qApp->installEventFilter(this); }
    ~TReadOnlyChanges() override { qApp->removeEventFilter(this); }
    QMap<QString, int> changes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ReadOnlyChange && dynamic_cast<TFDBEdit*>(watched))
            ++changes[watched->objectName()];
        return false;
    }
};

TEST_F(DataEdit, AnEditTakesItsReadOnlyStateOnceWithoutAFieldWhenShown)
{
    Generate(2);
    TFTable& t = Items();
    t.FieldByName("Castka").ReadOnly = true;
    TReadOnlyChanges seen;
    MakeForm(t);
    // Bound to an editable field: never read-only on the way; to a read-only
    // field: made read-only once.
    EXPECT_FALSE(edNazev->isReadOnly());
    EXPECT_TRUE(edCastka->isReadOnly());
    EXPECT_EQ(seen.changes.value("edNazev"), 0);
    EXPECT_EQ(seen.changes.value("edCastka"), 1);

    // Without a field: read-only when shown, and typing changes nothing.
    auto* loose = new TFDBEdit(form.get());
    loose->setObjectName("edLoose");
    form->layout()->addWidget(loose);
    loose->show();
    EXPECT_TRUE(loose->isReadOnly());
    Focus(loose);
    Type(loose, "7");
    EXPECT_EQ(loose->text(), "");
    // Bound later to an editable field, it becomes editable.
    loose->SetDataSource(&source);
    loose->SetDataField("Nazev");
    EXPECT_FALSE(loose->isReadOnly());
    t.FieldByName("Castka").ReadOnly = false;
}

TEST_F(DataEdit, PaintsFramedInHighlightColoursAndReadOnlyInTheNormalTextColourWhenUnframed)
{
    Generate(2);
    TFTable& t = Items();
    MakeForm(t);
    const QPalette app = QApplication::palette(edNazev);
    Focus(edNazev);
    ASSERT_TRUE(edNazev->Frame());
    const QImage framed = edNazev->grab().toImage();
    EXPECT_EQ(framed.pixelColor(edNazev->width() / 2, 3).rgb(), app.color(QPalette::Highlight).rgb());
    EXPECT_TRUE(HasColor(framed, app.color(QPalette::HighlightedText))) << "the display text";

    edCastka->SetReadOnly(true);
    ASSERT_FALSE(edCastka->Frame());
    // A value the user cannot change is still a value to read, not a disabled one.
    const QImage readOnly = edCastka->grab().toImage();
    EXPECT_TRUE(HasColor(readOnly, app.color(QPalette::Text)));
    // Framed, the read-only edit shows the highlight colours like every other.
    Focus(edCastka);
    EXPECT_EQ(edCastka->grab().toImage().pixelColor(edCastka->width() / 2, 3).rgb(),
              app.color(QPalette::Highlight).rgb());
}

TEST_F(DataEdit, EnteringAnEmptyFieldOfANewRecordGivesTheSuggestedValueFramed)
{
    Generate(2);
    TFTable& t = Items();
    MakeForm(t);
    int calls = 0;
    edDatum->OnDefaultValue = [&](db::TDataSet&, db::TField& f) {
        ++calls;
        f.SetAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    };
    Focus(edDatum);
    EXPECT_EQ(calls, 0) << "a browsed record gets no suggested value";
    Focus(edNazev);
    t.Insert();
    Focus(edDatum);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(edDatum->Frame());
    EXPECT_EQ(t.FieldByName("Datum").AsDate(), QDate(2024, 5, 6));
    EXPECT_EQ(edDatum->text(), "6.5.2024");
    Focus(edNazev);
    Focus(edDatum);
    EXPECT_EQ(calls, 1) << "a field that holds a value keeps it";
    t.Cancel();
}

TEST_F(DataEdit, ATextTheFieldRefusesOnExitKeepsTheFocusUnframed)
{
    Generate(2);
    TFTable& t = Items();
    t.FieldByName("Nazev").OnSetText = [](db::TField& f, const QString& text) {
        if (text.startsWith(QStringLiteral("zlé")))
            throw db::EDatabaseError(QStringLiteral("Neplatný název."));
        f.SetAsString(text);
    };
    MakeForm(t);
    Focus(edNazev);
    Type(edNazev, QStringLiteral("zlé"));
    boxes.Expect(ui::IDOK, QStringLiteral("Neplatný název."));
    Focus(edCastka);
    Settle();
    EXPECT_EQ(Focused(), edNazev);
    EXPECT_FALSE(edNazev->Frame());
    EXPECT_EQ(edNazev->text(), QStringLiteral("zlé"));
    EXPECT_EQ(edNazev->selectedText(), QStringLiteral("zlé"));
    EXPECT_EQ(boxes.Shown().size(), 1u);
    // Mended, the exit writes it.
    Type(edNazev, QStringLiteral("dobré"));
    Focus(edCastka);
    Settle();
    EXPECT_EQ(Focused(), edCastka);
    EXPECT_EQ(t.FieldByName("Nazev").AsString(), QStringLiteral("dobré"));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataEdit, AnotherWindowOrAMessageBoxMeanwhileIsNoExit)
{
    Generate(2);
    TFTable& t = Items();
    MakeForm(t);
    const QString before = t.FieldByName("Nazev").AsString();
    Focus(edNazev);
    Type(edNazev, "abc");
    ASSERT_FALSE(edNazev->Frame());
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(t.FieldByName("Nazev").AsString(), before) << "nothing written";
    EXPECT_TRUE(edNazev->isModified());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(Focused(), edNazev);
    EXPECT_FALSE(edNazev->Frame()) << "still typing";
    EXPECT_EQ(edNazev->text(), "abc");
    t.Cancel();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

// A text the field refused that the user has left without an exit (a box
// took the focus, it went on elsewhere) is not written again by every later
// save, each raising the refusal anew: the next save drops it, stores the
// record's value and the edit shows that value. Until then the edit shows
// the typed text, not the record's value over it.
TEST_F(DataEdit, ARefusedTextLeftWithoutAnExitIsNotWrittenAgainByALaterSave)
{
    Generate(2);
    TFTable& t = Items();
    int refusals = 0;
    t.FieldByName("Nazev").OnSetText = [&refusals](db::TField& f, const QString& text) {
        if (text.startsWith(QStringLiteral("zlé"))) {
            ++refusals;
            throw db::EDatabaseError(QStringLiteral("Neplatný název."));
        }
        f.SetAsString(text);
    };
    MakeForm(t);
    const QString stored = t.FieldByName("Nazev").AsString();
    Focus(edNazev);
    Type(edNazev, QStringLiteral("zlé"));
    EXPECT_THROW(t.Post(), db::EDatabaseError);
    EXPECT_EQ(refusals, 1);
    // The focus goes on without an exit.
    edCastka->setFocus(Qt::ActiveWindowFocusReason);
    Settle();
    ASSERT_FALSE(edNazev->hasFocus());
    const QImage typed = edNazev->grab().toImage();
    edNazev->setText(stored);
    const QImage storedLook = edNazev->grab().toImage();
    edNazev->setText(QStringLiteral("zlé"));
    edNazev->setModified(true);
    EXPECT_EQ(edNazev->grab().toImage(), typed);
    EXPECT_NE(typed, storedLook) << "the typed text shows, not the record's value";
    t.Post();
    EXPECT_EQ(refusals, 1) << "not written again";
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(t.FieldByName("Nazev").AsString(), stored);
    EXPECT_EQ(edNazev->text(), t.FieldByName("Nazev").DisplayText());
    EXPECT_FALSE(edNazev->isModified());
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

// A text whose write failed from below (the field's change handler could not
// read a damaged or emptied file) refused nothing: the save that meets the
// fault stops with an error naming the field, and the next one, the file
// sound again, stores what the edit shows. A rule's refusal is dropped by the
// next save for the record's value, as above.
TEST_F(DataEdit, ATextAFaultFromBelowKeptOutIsWrittenByTheNextSave)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        bool stored; // the next save stores the typed text (else drops it)
    };
    const Case cases[] = {
        {"damaged file",
         [] { throw db::EDBEngineError(db::kErrCorrupt, QStringLiteral("Databázový soubor je poškozen.")); }, true},
        {"table missing from an emptied file",
         [] { throw db::EDBEngineError(db::kErrGeneral, QStringLiteral("Tabulka Ldruhy v souboru dat chybí.")); }, true},
        {"internal error", [] { throw db::EDBInternalError(QStringLiteral("Chyba programu.")); }, true},
        {"rule's refusal", [] { throw db::EDatabaseError(QStringLiteral("Taková částka nesmí být.")); }, false},
        {"rule's own box and abort", [] { throw db::EAbort(); }, false},
    };
    Generate(2);
    TFTable& t = Items();
    db::TField& castka = t.FieldByName("Castka");
    castka.SetDisplayLabel(QStringLiteral("Částka"));
    MakeForm(t);
    int typed = 110;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.First();
        ++typed; // a value the record does not hold yet
        const double before = castka.AsFloat();
        int fails = 1;
        castka.OnChange = [&](db::TField&) {
            if (fails-- > 0)
                c.fail();
        };
        Focus(edCastka);
        edCastka->selectAll();
        Type(edCastka, QString::number(typed));
        try {
            t.Post();
            ADD_FAILURE() << "the failed write stops the save";
        } catch (const db::EAbort&) {
        } catch (const std::exception& e) {
            if (dynamic_cast<const db::EDBEngineError*>(&e)) {
                EXPECT_TRUE(ui::ErrorText(e).contains(QStringLiteral("Částka"))) << ui::ErrorText(e).toStdString();
            }
        }
        ASSERT_NE(t.State(), db::TDataSetState::dsBrowse) << "the record stays in edit";
        EXPECT_EQ(edCastka->text(), QString::number(typed));
        t.Post();
        EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
        EXPECT_DOUBLE_EQ(castka.AsFloat(), c.stored ? double(typed) : before);
        EXPECT_EQ(edCastka->text(), castka.Text());
        EXPECT_EQ(fails, c.stored ? -1 : 0) << "written again only after a fault from below";
        castka.OnChange = nullptr;
        Focus(edNazev);
    }
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataEdit, TwoRefusingEditsDoNotBounceTheFocus)
{
    Generate(2);
    TFTable& t = Items();
    t.FieldByName("Nazev").OnSetText = [](db::TField&, const QString&) {
        throw db::EDatabaseError(QStringLiteral("Název nelze přijmout."));
    };
    MakeForm(t);
    // Castka holds a typed text it will refuse too ("abc" is no number).
    Focus(edCastka);
    Type(edCastka, "abc");
    boxes.Expect(ui::IDOK, QStringLiteral("není platné číslo"));
    Focus(edNazev);
    Settle();
    ASSERT_EQ(Focused(), edCastka);
    // Now both hold refused texts: leaving Castka for Nazev raises once and
    // Castka keeps the focus; Nazev, losing it back, raises nothing.
    edNazev->setText("x");
    edNazev->setModified(true);
    boxes.Expect(ui::IDOK, QStringLiteral("není platné číslo"));
    Type(edCastka, "d");
    Focus(edNazev);
    Settle();
    Settle();
    EXPECT_EQ(Focused(), edCastka);
    EXPECT_EQ(boxes.Shown().size(), 2u);
    // The same refused text left again is not written again: the focus goes
    // on, and the text stays as typed.
    Focus(edNazev);
    Settle();
    Settle();
    EXPECT_EQ(Focused(), edNazev);
    EXPECT_EQ(edCastka->text(), "d");
    EXPECT_TRUE(edCastka->isModified());
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    t.Cancel();
}

TEST_F(DataEdit, TheClickThatFocusesKeepsTheFrameALaterOrDoubleClickLeavesIt)
{
    Generate(2);
    TFTable& t = Items();
    MakeForm(t);
    Focus(edCislo);
    QTest::mouseClick(edNazev, Qt::LeftButton, {}, QPoint(5, edNazev->height() / 2));
    EXPECT_EQ(Focused(), edNazev);
    EXPECT_TRUE(edNazev->Frame());
    QTest::mouseClick(edNazev, Qt::LeftButton, {}, QPoint(5, edNazev->height() / 2));
    EXPECT_FALSE(edNazev->Frame());
    EXPECT_EQ(edNazev->selectedText(), edNazev->text());

    QTest::mouseClick(edCastka, Qt::LeftButton, {}, QPoint(5, edCastka->height() / 2));
    EXPECT_TRUE(edCastka->Frame());
    QTest::mouseDClick(edCastka, Qt::LeftButton, {}, QPoint(5, edCastka->height() / 2));
    EXPECT_FALSE(edCastka->Frame());
    EXPECT_EQ(edCastka->selectedText(), edCastka->text());
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
}

TEST_F(DataEdit, TheCharacterCaseConvertsTheTypedText)
{
    Generate(1);
    TFTable& t = Items();
    MakeForm(t);
    edNazev->SetCharCase(TEditCharCase::ecUpperCase);
    Focus(edNazev);
    Type(edNazev, QStringLiteral("žluť"));
    EXPECT_EQ(edNazev->text(), QStringLiteral("ŽLUŤ"));
    t.Post();
    EXPECT_EQ(t.FieldByName("Nazev").AsString(), QStringLiteral("ŽLUŤ"));
}

TEST_F(DataEdit, TabFlagsDecideTheNextControlWhenAnyFieldHasOne)
{
    Generate(2);
    TFTable& t = Items();
    MakeForm(t);
    EXPECT_EQ(sys::NextDataControl(edCislo, sys::fdNext), edNazev) << "without flags the tab stops decide";
    info->SetTabelator("Cislo", true);
    info->SetTabelator("Datum", true);
    EXPECT_EQ(sys::NextDataControl(edCislo, sys::fdNext), edDatum);
    // The last flagged control has no next one; the radio group's field flagged too.
    EXPECT_EQ(sys::NextDataControl(edDatum, sys::fdNext), edDatum);
    info->SetTabelator("Kod", true);
    EXPECT_EQ(sys::NextDataControl(edDatum, sys::fdNext), rgKod);
    EXPECT_EQ(sys::NextDataControl(edDatum, sys::fdPrevious), edCislo);
}

} // namespace

static bool ShowsWhole(const TFDBEdit& e)
{
    return orbela::test::ShowsWhole(e, e.Field()->DisplayText());
}

TEST_F(DataEdit, EveryAmountAndDateShowsWholeInTheWindowsFontEvenAtItsLeastWidth)
{
    Generate(1);
    TFTable& t = Items();
    t.FieldByName("Castka").Decimals = 2; // an amount of money, without a format of its own
    QWidget row;
    auto* line = new QHBoxLayout(&row);
    source.SetDataSet(&t);
    auto edit = [&](const char* field) {
        auto* e = new TFDBEdit(&row);
        e->SetDataSource(&source);
        e->SetDataField(field);
        line->addWidget(e);
        return e;
    };
    TFDBEdit* nazev = edit("Nazev");
    TFDBEdit* castka = edit("Castka");
    TFDBEdit* datum = edit("Datum");
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    const struct {
        double amount;
        const char* shown;
    } amounts[] = {{10000.0, "10000,00"}, {499.97, "499,97"}, {3086.4, "3086,40"}, {-1234567.89, "-1234567,89"}};
    const QString name = QStringLiteral("Autoservis Chodounský s.r.o.");
    for (const int points : {9, 20}) {
        QFont font = row.font();
        font.setPointSize(points);
        row.setFont(font);
        for (const auto& a : amounts) {
            t.Edit();
            t.FieldByName("Nazev").SetAsString(name);
            t.FieldByName("Castka").SetAsFloat(a.amount);
            t.FieldByName("Datum").SetValue(QDate(2026, 12, 28));
            t.Post();
            EXPECT_EQ(castka->text(), QString::fromLatin1(a.shown));
            // As wide as the window lets the row be at its least, or as it likes.
            for (const QSize size : {QSize(1, 1), row.sizeHint()}) {
                row.resize(size);
                QApplication::processEvents();
                EXPECT_TRUE(ShowsWhole(*castka)) << points << "pt " << a.shown << " in " << castka->width();
                EXPECT_TRUE(ShowsWhole(*datum)) << points << "pt in " << datum->width();
            }
            // A text has its size's room when the window gives what the row asks for.
            EXPECT_TRUE(ShowsWhole(*nazev)) << points << "pt in " << nazev->width();
        }
    }
    // What the row has to spare goes to the text, not to the amount.
    row.resize(row.sizeHint() + QSize(300, 0));
    QApplication::processEvents();
    EXPECT_EQ(castka->width(), castka->sizeHint().width());
    EXPECT_GT(nazev->width(), nazev->sizeHint().width() + 200);
}
