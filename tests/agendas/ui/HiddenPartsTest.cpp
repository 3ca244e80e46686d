// The parts of a window that its first paint does not show (the currency
// page of an invoice, of the cash book and of the receivables, the issued
// invoice's recipient, the price list's detail pages but the first) are built
// when first shown: the open makes none of their widgets. Built late, a part
// is what it would have been built with the window: the same controls with the
// same values, states, hints, menus and tab order, also after a firm change
// made while it was hidden; and a new record stores the same row whether the
// parts were ever shown or not.

#include "InvoiceWindowFixture.h"

#include "agendas/ui/DocumentWindow.h"
#include "agendas/ui/TfmLCenik.h"
#include "agendas/ui/TfmLPZ.h"
#include "agendas/ui/TfmLPokladna.h"
#include "agendas/ui/TfmLPrijateDokl.h"
#include "agendas/ui/TfmLVydaneDokl.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/utils/DateUtils.h"
#include "lib/table/FTable.h"
#include "shell/forms/Openers.h"
#include "shell/ui/LazyPart.h"
#include "shell/ui/TfmMain.h"

#include <QAction>
#include <QDate>
#include <QMap>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTabBar>

#include <functional>
#include <string>

namespace orbela::test {
namespace {

using agendas::TfmLPrijateDokl;
using agendas::TfmLVydaneDokl;
using agendas::TInvoiceWindow;
using db::TDataSetState;

class HiddenParts : public InvoiceWindowFixture {
protected:
    struct TWindow {
        const char* className;
        std::function<void()> open;
        std::function<shell::TfmAbsDb*()> make;
    };
    static std::function<void()> Menu(const char* item)
    {
        return [item] { shell::fmMain->findChild<QAction*>(QLatin1String(item))->trigger(); };
    }
    static std::vector<TWindow> Windows()
    {
        return {{"TfmLVydaneDokl", Menu("miLVydaneDokl"), [] { return new TfmLVydaneDokl(); }},
                {"TfmLPrijateDokl", Menu("miLPrijateDokl"), [] { return new TfmLPrijateDokl(); }}};
    }
    // The window opened as the program opens it (its parts built when
    // shown), or made with every part built before its creation.
    template <class T = TInvoiceWindow>
    T* Open(const TWindow& kind, bool partsFirst)
    {
        if (!partsFirst) {
            kind.open();
            return dynamic_cast<T*>(keys->WaitActive(kind.className));
        }
        return MadeWithEveryPart(dynamic_cast<T*>(kind.make()));
    }
    void Close(shell::TfmAbsDb* w)
    {
        w->Free();
        TKeyDriver::Settle();
        ASSERT_TRUE(shell::DataForms().isEmpty());
    }
    // The firm's options the invoice windows follow.
    void FirmOptions(bool currencies, bool ratio)
    {
        Other(QStringLiteral("UPDATE %1.LFirma SET PouzitCiziMeny = ") + QString::number(int(currencies))
              + QStringLiteral(", PrepMenyPomerem = ") + QString::number(int(ratio)));
        dmL->taFirma().Refresh();
    }
    static QStringList Parts(TInvoiceWindow& w)
    {
        QStringList names{QStringLiteral("paMena")};
        if (qobject_cast<TfmLVydaneDokl*>(&w))
            names << QStringLiteral("paPrijemce");
        return names;
    }
    // What each control of the parts shows and does.
    static QStringList Looks(QWidget& w, const QStringList& parts)
    {
        QStringList looks;
        for (const QString& part : parts)
            for (QWidget* c : w.findChild<QWidget*>(part)->findChildren<QWidget*>()) {
                QString s = QStringLiteral("%1 %2 shown=%3 enabled=%4 focus=%5 hint=%6")
                                .arg(c->objectName(), QLatin1String(c->metaObject()->className()))
                                .arg(c->isVisibleTo(&w))
                                .arg(c->isEnabled())
                                .arg(int(c->focusPolicy()))
                                .arg(c->toolTip());
                if (auto* e = qobject_cast<lib::TFDBEdit*>(c))
                    s += QStringLiteral(" text=%1 ro=%2 menu=%3 info=%4 mode=%5 suggests=%6 dupl=%7 enter=%8")
                             .arg(e->text())
                             .arg(e->ReadOnly())
                             .arg(e->PopupMenu() != nullptr)
                             .arg(e->FieldsInfo() ? e->FieldsInfo()->objectName() : QString())
                             .arg(int(e->InterfaceMode()))
                             .arg(bool(e->OnDefaultValue))
                             .arg(bool(e->OnDuplicateQuery))
                             .arg(bool(e->OnKeyEnterPress));
                if (auto* l = qobject_cast<lib::TFLabel*>(c))
                    s += QStringLiteral(" caption=%1 lookup=%2 colour=%3 menu=%4 info=%5 to=%6")
                             .arg(l->Caption())
                             .arg(l->LkpMode())
                             .arg(qint64(l->LkpColor()))
                             .arg(int(l->contextMenuPolicy()))
                             .arg(l->FieldsInfo() ? l->FieldsInfo()->objectName() : QString())
                             .arg(l->FocusControl() ? l->FocusControl()->objectName() : QString());
                looks << s;
            }
        return looks;
    }
    // The data controls of the window in its tab order (only those shown).
    static QStringList TabOrder(QWidget& w, bool shownOnly = false)
    {
        QStringList order;
        for (QWidget* c = w.nextInFocusChain(); c && c != &w; c = c->nextInFocusChain())
            if ((qobject_cast<lib::TFDBEdit*>(c) || qobject_cast<lib::TFDBCheckBox*>(c))
                && (!shownOnly || c->isVisibleTo(&w)))
                order << c->objectName();
        return order;
    }
    // Shows the currency page and the recipient's.
    static void ShowParts(TInvoiceWindow& w)
    {
        w.ShowDPHOrMena(1);
        if (auto* issued = qobject_cast<TfmLVydaneDokl*>(&w))
            issued->TabSet2->setCurrentIndex(1);
        TKeyDriver::Settle();
    }
    // A new invoice of the partner with one item, saved.
    void NewInvoiceWithItem(TInvoiceWindow& w)
    {
        keys->Focus("fedDokladS");
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(w.Header().State(), TDataSetState::dsInsert);
        keys->Focus("fedDruh");
        keys->Type("TR");
        keys->Focus("fedDatumDPH");
        keys->SelectAll();
        keys->Type("1.3.2026");
        keys->Focus("fedZaklDPHz");
        keys->SelectAll();
        keys->Type("100");
        keys->Focus("fedFirma");
        keys->Type("00001");
        keys->Focus("fedText");
        keys->Key(Qt::Key_F9);
        ASSERT_EQ(w.Header().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
        keys->Key(Qt::Key_P, Qt::AltModifier);
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(w.Items().State(), TDataSetState::dsInsert);
        w.Items().FieldByName("PolozkaSkladu").SetAsString("SROUB");
        keys->Key(Qt::Key_F9);
        ASSERT_EQ(w.Items().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
        keys->Key(Qt::Key_S, Qt::AltModifier);
    }
    // The rows of both invoice tables added since they were as before (the
    // record numbers and the items' keys, counters, left out).
    QString AddedRows(const QString& before)
    {
        const QStringList old = before.split('\n');
        QStringList added;
        for (const QString& row : InvoiceRows().split('\n'))
            if (!old.contains(row))
                added << QString(row)
                             .replace(QRegularExpression(QStringLiteral("^\\d+\\|")), QString())
                             .replace(QRegularExpression(QStringLiteral("\\|-?\\d{6,}\\|")), QStringLiteral("|#|"));
        return added.join('\n');
    }
    qint64 LastRow(const char* table)
    {
        return OtherValue(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1.") + QLatin1String(table)).toLongLong();
    }
    // The series' next numbers.
    QString NextNumbers() { return OtherValue("SELECT group_concat(Rada || '=' || PristiCislo, ';') FROM %1.Ldoklady").toString(); }
    // The invoice rows after those numbers removed, the series' next numbers as they were.
    void Forget(qint64 headers, qint64 items, const QString& numbers)
    {
        Other(QStringLiteral("DELETE FROM %1.Lpz WHERE rowid > ") + QString::number(headers));
        Other(QStringLiteral("DELETE FROM %1.Lpzp WHERE rowid > ") + QString::number(items));
        for (const QString& n : numbers.split(';')) {
            const QStringList pair = n.split('=');
            Other(QStringLiteral("UPDATE %1.Ldoklady SET PristiCislo = '") + pair.value(1)
                  + QStringLiteral("' WHERE Rada = '") + pair.value(0) + QStringLiteral("'"));
        }
        for (lib::TFTable* t : {&dmL->taPZ(), &dmL->taPZP(), &dmL->taDoklRady()})
            t->Refresh();
    }
};

TEST_F(HiddenParts, TheOpenBuildsNoControlOfAPartNotShownAndShowingItBuildsItOnce)
{
    Firm("J");
    FirmOptions(true, false);
    for (const TWindow& kind : Windows()) {
        SCOPED_TRACE(kind.className);
        TInvoiceWindow* w = Open(kind, false);
        ASSERT_TRUE(w);
        const qsizetype opened = w->findChildren<QWidget*>().size();
        for (const QString& part : Parts(*w))
            EXPECT_TRUE(w->findChild<QWidget*>(part)->findChildren<QWidget*>().isEmpty()) << part.toStdString();
        EXPECT_FALSE(w->findChild<QWidget*>("fedKurz"));
        EXPECT_FALSE(w->findChild<QWidget*>("fedPrijemce"));

        ShowParts(*w);
        ASSERT_TRUE(w->Edit(QStringLiteral("Kurz")));
        EXPECT_TRUE(w->Edit(QStringLiteral("Kurz"))->isVisibleTo(w));
        const qsizetype shown = w->findChildren<QWidget*>().size();
        EXPECT_GT(shown, opened);
        // Hidden and shown again: nothing made twice.
        w->ShowDPHOrMena(0);
        w->ShowDPHOrMena(1);
        EXPECT_EQ(w->findChildren<QWidget*>().size(), shown);
        Close(w);
    }
}

// Each window, for a firm without foreign currencies and one with them (the
// currency's rate by a ratio), with the firm changed while the parts were
// hidden and again after they were shown, against the same window with its
// parts built before its creation.
TEST_F(HiddenParts, APartBuiltWhenShownIsTheOneBuiltWithTheWindowAndANewInvoiceStoresTheSame)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Firm("J");
    struct TCase {
        bool currencies, ratio;
    };
    for (const TWindow& kind : Windows())
        for (const TCase c : {TCase{false, false}, TCase{true, true}}) {
            SCOPED_TRACE(QStringLiteral("%1 currencies=%2").arg(kind.className).arg(c.currencies).toStdString());
            std::string looks[2], order[2], stored[2], changed[2];
            for (const bool partsFirst : {false, true}) {
                FirmOptions(c.currencies, c.ratio);
                const QString before = InvoiceRows();
                const qint64 headers = LastRow("Lpz"), items = LastRow("Lpzp");
                const QString numbers = NextNumbers();
                TInvoiceWindow* w = Open(kind, partsFirst);
                ASSERT_TRUE(w);
                NewInvoiceWithItem(*w);
                stored[partsFirst] = AddedRows(before).toStdString();
                // A firm change while the parts are hidden.
                FirmOptions(!c.currencies, !c.ratio);
                w->FirmChanged();
                w->ApplyFirmOptions();
                TKeyDriver::Settle();
                ShowParts(*w);
                looks[partsFirst] = Looks(*w, Parts(*w)).join('\n').toStdString();
                order[partsFirst] = TabOrder(*w).join(' ').toStdString();
                // And one while they are shown.
                FirmOptions(c.currencies, c.ratio);
                w->FirmChanged();
                w->ApplyFirmOptions();
                ShowParts(*w);
                changed[partsFirst] = Looks(*w, Parts(*w)).join('\n').toStdString();
                Close(w);
                Forget(headers, items, numbers);
            }
            EXPECT_FALSE(looks[0].empty());
            // The window's suggestions reach the late edits too.
            EXPECT_NE(looks[0].find("fedKurz orbela::lib::TFDBEdit"), std::string::npos);
            for (const QString& line : QString::fromStdString(looks[0]).split('\n')) {
                if (line.startsWith(QLatin1String("fed"))) {
                    EXPECT_TRUE(line.contains(QLatin1String("suggests=1"))) << line.toStdString();
                }
            }
            EXPECT_EQ(looks[0], looks[1]);
            EXPECT_EQ(order[0], order[1]);
            EXPECT_EQ(stored[0], stored[1]);
            EXPECT_EQ(changed[0], changed[1]);
        }
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// The household's panel of the cash book and of the receivables: a firm of
// another type makes none of its controls; a household's (with foreign
// currencies, whose captions and panel the firm's options set) is the one
// built with the window, in the same tab order.
class HouseholdParts : public HiddenParts {
protected:
    void Check(const char* type)
    {
        const std::vector<TWindow> kinds{
            {"TfmLPokladna", [] { shell::OpenLPokladna(); }, [] { return new agendas::TfmLPokladna(); }},
            {"TfmLPZ", [] { shell::OpenLPZ(); }, [] { return new agendas::TfmLPZ(); }}};
        const QMap<QString, QString> parts{{"TfmLPokladna", "paHotovostObsah"}, {"TfmLPZ", "paPZHObsah"}};
        OpenFirm(QLatin1String(type));
        FirmOptions(true, true);
        for (const TWindow& kind : kinds) {
            SCOPED_TRACE(kind.className);
            const QString part = parts.value(QLatin1String(kind.className));
            std::string looks[2], order[2];
            for (const bool partsFirst : {false, true}) {
                auto* w = Open<agendas::TDocumentWindow>(kind, partsFirst);
                ASSERT_TRUE(w);
                if (!partsFirst && *type != 'H') {
                    EXPECT_TRUE(w->findChild<QWidget*>(part)->findChildren<QWidget*>().isEmpty());
                }
                // (The currency page, shown once, is built.)
                w->TabSetDPHCizi->setCurrentIndex(1);
                w->TabSetDPHCizi->setCurrentIndex(0);
                looks[partsFirst] = Looks(*w, {part}).join('\n').toStdString();
                order[partsFirst] = TabOrder(*w).join(' ').toStdString();
                Close(w);
            }
            if (*type == 'H') {
                EXPECT_NE(looks[0].find("laKurzH orbela::lib::TFLabel shown=1"), std::string::npos) << looks[0];
                // The window's Enter choices and suggestions reach the late edits too.
                for (const QString& line : QString::fromStdString(looks[0]).split('\n'))
                    if (line.startsWith(QLatin1String("fed"))) {
                        EXPECT_TRUE(line.contains(QLatin1String("enter=1"))) << line.toStdString();
                        if (line.startsWith(QLatin1String("fedDatumH "))) {
                            EXPECT_TRUE(line.contains(QLatin1String("suggests=1"))) << line.toStdString();
                        }
                    }
                EXPECT_EQ(looks[0], looks[1]);
                EXPECT_EQ(order[0], order[1]);
            }
        }
    }
};

TEST_F(HouseholdParts, AnotherFirmBuildsNone) { Check("J"); }

TEST_F(HouseholdParts, AHouseholdsIsTheOneBuiltWithTheWindow) { Check("H"); }


// The currency page of the cash book and of the receivables shows on its tab:
// the open makes none of its controls. Built late (also after a change of the
// firm's options made while it was hidden), it is the one built with the
// window: the same controls, captions, states and tab order, and the tab takes
// the focus to the rate as before.
TEST_F(HouseholdParts, TheCurrencyPageIsBuiltWhenItsTabFirstShowsIt)
{
    const std::vector<TWindow> kinds{
        {"TfmLPokladna", [] { shell::OpenLPokladna(); }, [] { return new agendas::TfmLPokladna(); }},
        {"TfmLPZ", [] { shell::OpenLPZ(); }, [] { return new agendas::TfmLPZ(); }}};
    OpenFirm("J");
    struct TCase {
        bool currencies, ratio;
    };
    for (const TWindow& kind : kinds)
        for (const TCase c : {TCase{false, false}, TCase{true, true}, TCase{true, false}}) {
            SCOPED_TRACE(QStringLiteral("%1 currencies=%2 ratio=%3")
                             .arg(kind.className)
                             .arg(c.currencies)
                             .arg(c.ratio)
                             .toStdString());
            std::string looks[2], order[2], focus[2];
            for (const bool partsFirst : {false, true}) {
                FirmOptions(c.currencies, c.ratio);
                auto* w = Open<agendas::TDocumentWindow>(kind, partsFirst);
                ASSERT_TRUE(w);
                if (!partsFirst) {
                    EXPECT_TRUE(w->paCiziMeny->findChildren<QWidget*>().isEmpty());
                    EXPECT_FALSE(w->findChild<QWidget*>("fedKurz"));
                }
                // The options changed while the page is hidden, and back.
                FirmOptions(!c.currencies, !c.ratio);
                w->FirmChanged();
                w->ApplyFirmOptions();
                FirmOptions(c.currencies, c.ratio);
                w->FirmChanged();
                w->ApplyFirmOptions();
                TKeyDriver::Settle();
                keys->Focus("fedDatumDPH");
                w->TabSetDPHCizi->setCurrentIndex(1);
                TKeyDriver::Settle();
                focus[partsFirst] = Focused().toStdString();
                looks[partsFirst] = Looks(*w, {QStringLiteral("paCiziMeny")}).join('\n').toStdString();
                // Where the page and the label over it stand.
                for (QWidget* c : {static_cast<QWidget*>(w->laDPH), w->paCiziMeny, w->paDPH}) {
                    const QRect r(c->mapTo(w, QPoint()), c->size());
                    looks[partsFirst] += QStringLiteral("\n%1 shown=%2 caption=%3 at %4,%5 %6x%7")
                                             .arg(c->objectName())
                                             .arg(c->isVisibleTo(w))
                                             .arg(c == w->laDPH ? w->laDPH->Caption() : QString())
                                             .arg(r.x())
                                             .arg(r.y())
                                             .arg(r.width())
                                             .arg(r.height())
                                             .toStdString();
                }
                order[partsFirst] = TabOrder(*w, true).join(' ').toStdString();
                // Back on the VAT page the focus returns to its date.
                w->TabSetDPHCizi->setCurrentIndex(0);
                TKeyDriver::Settle();
                EXPECT_EQ(Focused(), "fedDatumDPH");
                Close(w);
            }
            EXPECT_EQ(focus[0], "fedKurz");
            const QString rate = c.ratio ? QStringLiteral("caption=Kurz ") : QStringLiteral("caption=Kurz Eura ");
            EXPECT_NE(looks[0].find(("laKurz orbela::lib::TFLabel shown=1 ")), std::string::npos) << looks[0];
            if (c.currencies) {
                EXPECT_NE(looks[0].find(rate.toStdString()), std::string::npos) << looks[0];
            }
            for (const QString& line : QString::fromStdString(looks[0]).split('\n'))
                if (line.startsWith(QLatin1String("fed"))) {
                    EXPECT_TRUE(line.contains(QLatin1String("enter=1"))) << line.toStdString();
                    EXPECT_TRUE(line.contains(QLatin1String("menu=1"))) << line.toStdString();
                }
            EXPECT_EQ(looks[0], looks[1]);
            EXPECT_EQ(order[0], order[1]);
            EXPECT_EQ(focus[0], focus[1]);
        }
}

// The price list's detail pages but the first: the open makes none of their
// controls; each tab builds its page once. Built late, the pages are those
// built with the window: the same controls, values, read-only marks, menus,
// suggestions and tab order, also after a change of the firm's type made
// while they were hidden; a new item typed on them stores the same row.
class PriceListPages : public HiddenParts {
protected:
    static TWindow Kind()
    {
        return {"TfmLCenik", [] { shell::OpenLCenik(); }, [] { return new agendas::TfmLCenik(); }};
    }
    static QStringList Late() { return {"paBaleni", "paMnozstvi", "paPS", "paObrazek", "paUctovani"}; }
    static void ShowPage(agendas::TfmLCenik& w, int page)
    {
        w.TabSet2->setCurrentIndex(page);
        w.ShowDetailPage(page); // (the accounting page has no tab for a single-entry firm)
        TKeyDriver::Settle();
    }
    void SetUp() override
    {
        HiddenParts::SetUp();
        agendas::TfmLCenik::LastValues() = agendas::TCenikLastValues();
    }
    void TearDown() override
    {
        agendas::TfmLCenik::LastValues() = agendas::TCenikLastValues();
        HiddenParts::TearDown();
    }
    void Type(const char* edit, const char* text)
    {
        keys->Focus(edit);
        keys->SelectAll();
        keys->Type(text);
    }
};

TEST_F(PriceListPages, TheOpenBuildsOnlyTheFirstPageAndEachTabBuildsItsPageOnce)
{
    Firm("P");
    auto* w = Open<agendas::TfmLCenik>(Kind(), false);
    ASSERT_TRUE(w);
    for (const QString& page : Late())
        EXPECT_TRUE(w->findChild<QWidget*>(page)->findChildren<QWidget*>().isEmpty()) << page.toStdString();
    EXPECT_TRUE(w->findChild<QWidget*>("fedNakupniCena"));
    for (const char* late : {"fedJednotka1", "fedMnozstvi", "edCelkem", "fedDatumPocSt", "Obrazek", "fedUcet"})
        EXPECT_FALSE(w->findChild<QWidget*>(late)) << late;
    EXPECT_FALSE(w->buNacti);

    keys->Focus("fedNakupniCena");
    for (int page = 1; page < 6; ++page) {
        const qsizetype before = w->findChildren<QWidget*>().size();
        ShowPage(*w, page);
        EXPECT_GT(w->findChildren<QWidget*>().size(), before) << page;
        EXPECT_TRUE(w->Pages[page]->isVisible()) << page;
    }
    // A page hidden and shown again: nothing made twice.
    const qsizetype all = w->findChildren<QWidget*>().size();
    for (int page = 0; page < 6; ++page)
        ShowPage(*w, page);
    EXPECT_EQ(w->findChildren<QWidget*>().size(), all);
    Close(w);
}

// One page shows at a time: the first split gives the detail the height of
// its form with one page, not of the six pages stacked.
TEST_F(PriceListPages, TheFirstSplitFitsTheFormWithOnePage)
{
    Firm("P");
    auto* w = Open<agendas::TfmLCenik>(Kind(), false);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->ViewMode, shell::vmSplit);
    const int form = w->ScrollBox1->widget()->sizeHint().height();
    EXPECT_GE(w->DetailHeight(), form);
    EXPECT_LE(w->DetailHeight(), form + 16);
    EXPECT_EQ(w->DefaultSplit, w->DetailHeight());
    // The tallest page fits the same split.
    for (int page = 0; page < 6; ++page) {
        ShowPage(*w, page);
        EXPECT_LE(w->ScrollBox1->widget()->sizeHint().height(), w->ScrollBox1->viewport()->height()) << page;
    }
    Close(w);
}

TEST_F(PriceListPages, APageBuiltWhenShownIsTheOneBuiltWithTheWindowAndANewItemStoresTheSame)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    struct TCase {
        const char* type;   // the firm's type at the open
        const char* change; // and the one it changes to while the pages are hidden
    };
    Firm("J");
    for (const TCase c : {TCase{"J", "P"}, TCase{"P", "J"}}) {
        SCOPED_TRACE(std::string(c.type) + " then " + c.change);
        SetType(QLatin1String(c.type));
        std::string looks[2], order[2], stored[2];
        for (const bool partsFirst : {false, true}) {
            agendas::TfmLCenik::LastValues() = agendas::TCenikLastValues();
            auto* w = Open<agendas::TfmLCenik>(Kind(), partsFirst);
            ASSERT_TRUE(w);
            // A new item with values on the pages not shown at the open.
            keys->Focus("fedPolozkaSkladu");
            keys->Key(Qt::Key_N, Qt::ControlModifier);
            ASSERT_EQ(dmL->taCenik().State(), TDataSetState::dsInsert);
            keys->Type("Z9");
            Type("fedNazev", "Podlozka");
            ShowPage(*w, agendas::TfmLCenik::paBaleni);
            Type("fedJednotka1", "bal");
            Type("fedMnozstviJ1", "12");
            ShowPage(*w, agendas::TfmLCenik::paMnozstvi);
            Type("fedMinMnozstvi", "3");
            keys->Key(Qt::Key_F9);
            ASSERT_EQ(dmL->taCenik().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
            // The whole row as stored (also the fields of the pages never shown).
            for (const QString& row : Rows(dmL->taCenik()).split('\n'))
                if (row.contains(QLatin1String("|Z9|")))
                    stored[partsFirst] += QString(row)
                                              .replace(QRegularExpression(QStringLiteral("^\\d+\\|")), QString())
                                              .toStdString();
            ShowPage(*w, agendas::TfmLCenik::paCeny);
            // The firm's type changed while the other pages are hidden.
            SetType(QLatin1String(c.change));
            w->FirmChanged();
            TKeyDriver::Settle();
            for (int page = 0; page < 6; ++page)
                ShowPage(*w, page);
            ShowPage(*w, agendas::TfmLCenik::paCeny);
            looks[partsFirst] = Looks(*w, Late()).join('\n').toStdString();
            order[partsFirst] = TabOrder(*w).join(' ').toStdString();
            SetType(QLatin1String(c.type));
            Close(w);
            Other("DELETE FROM %1.LCenik WHERE PolozkaSkladu = 'Z9'");
            dmL->taCenik().Refresh();
        }
        EXPECT_NE(stored[0].find("|Podlozka|"), std::string::npos) << stored[0];
        EXPECT_NE(stored[0].find("|bal|"), std::string::npos) << stored[0];
        for (const QString& line : QString::fromStdString(looks[0]).split('\n'))
            if (line.startsWith(QLatin1String("fed"))) {
                EXPECT_TRUE(line.contains(QLatin1String("suggests=1"))) << line.toStdString();
                EXPECT_TRUE(line.contains(QLatin1String("menu=1"))) << line.toStdString();
                // The reserved and ordered quantities are only read.
                const bool readOnly = line.startsWith(QLatin1String("fedRezervace "))
                                      || line.startsWith(QLatin1String("fedObjednano "));
                EXPECT_EQ(line.contains(QLatin1String(" ro=1 ")), readOnly) << line.toStdString();
            }
        EXPECT_EQ(looks[0], looks[1]);
        EXPECT_EQ(order[0], order[1]);
        EXPECT_EQ(stored[0], stored[1]);
    }
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

} // namespace
} // namespace orbela::test
