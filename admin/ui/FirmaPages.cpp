/*
 * Builds the pages of the firm settings: descriptions, record rows, check boxes and grids over the
 * sources of the ledger, program and office modules. CreateFirmaPage turns a class name into a
 * page, whose constructor adds its parts from top to bottom through the helpers of
 * TfmFirmaAbsPage. Several pages edit the same firm record, so a change pending from one page is
 * met by the others. Pages that look different for a household or another type of firm keep that
 * part in FirmChanged and run it at the end of their constructor. The data modules a page uses
 * must exist before the page is created.
 */
#include "admin/ui/FirmaPages.h"
#include "admin/settings/LogoFile.h"

#include "agendas/ui/DetailRows.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/UtilsErrors.h"
#include "office/modules/TdmK.h"
#include "platform/db/DBError.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DialogService.h"
#include "shell/forms/Openers.h"
#include "shell/startup/ProgramData.h"

#include <QBuffer>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

namespace orbela::admin {

namespace {

const QString kCaption = QStringLiteral("Nastavení firmy");

// Turns a missing firm module into a readable error instead of a null dereference. Callers ask
// again each time and keep no reference in the page, so a page does not hold on to a module that
// has been replaced.
ledger::TdmL& Ledger()
{
    if (!ledger::dmL)
        throw lib::EInternalError(QStringLiteral("Datový modul firmy neexistuje"));
    return *ledger::dmL;
}

// Finds a source of the firm's module by component name. The name is plain text, so a misspelt one
// shows up when the page is created, not when the program is compiled.
db::TDataSource& L(const char* component)
{
    return Ledger().DataSourceOf(QLatin1String(component));
}

// Sources of the program's own module, which hold the rates and yearly parameters common to all
// firms. An edit made in a grid over one of them therefore reaches beyond the firm whose settings
// are open.
db::TDataSource& G(const char* component)
{
    if (!data::dmG)
        throw lib::EInternalError(QStringLiteral("Datový modul programu neexistuje"));
    return data::dmG->DataSourceOf(QLatin1String(component));
}

// Used by the office page alone. Creating that page without the office module throws, while the
// other pages do not depend on it.
db::TDataSource& K(const char* component)
{
    if (!office::dmK)
        throw lib::EInternalError(QStringLiteral("Datový modul kanceláře neexistuje"));
    return office::dmK->DataSourceOf(QLatin1String(component));
}

// The firm table as a plain data set, the form in which the constructors list it for
// FollowFirmOptions. Do not mix it up with shell::Firma(), which gives the firm's name as text.
db::TDataSet* Firma()
{
    return &Ledger().taFirma();
}

// The type is read anew at each call, so a page shows what holds when FirmChanged runs. The pages
// test for "H", the household, and "P", the double-entry firm; whatever is neither falls into the
// remaining case.
bool IsType(const char* type)
{
    return data::CurrentTypOrganizace() == QLatin1String(type);
}

// The household's description or the firm's.
void ShowByType(QLabel* general, QLabel* household)
{
    // Exactly one of the two labels is visible afterwards: any type other than "H" counts as a
    // firm.
    const bool h = IsType("H");
    general->setVisible(!h);
    household->setVisible(h);
}

// Lets a call write its columns as a braced list. The order is kept, so it is the order in which
// the row or grid receives the fields.
QStringList Fields(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QLatin1String(n);
    return list;
}

// A label that opens a link built from its edit's text when clicked.
class TLinkClick : public QObject {
public:
    TLinkClick(lib::TFLabel* label, lib::TFDBEdit* edit, QString scheme)
        : QObject(label), edit_(edit), scheme_(std::move(scheme))
    {
        label->installEventFilter(this);
        label->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the release of the left button counts as a click. Everything else returns false and
        // goes on to the label as usual.
        if (event->type() != QEvent::MouseButtonRelease
            || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        // The text is read at the moment of the click, so the link follows the record shown then.
        // A missing edit, an edit without a field and a blank value all end as an empty string,
        // which opens nothing.
        const QString text = edit_ && edit_->Field() ? edit_->Field()->AsString().trimmed() : QString();
        if (!text.isEmpty()) {
            // Text that already names a scheme is opened as it stands. With "mailto:" as the
            // scheme, "mailto:info" stays unchanged, while "info" becomes "mailto:info".
            const bool hasScheme = text.contains(QLatin1String("://")) || text.startsWith(scheme_);
            ui::OpenUrl(QUrl(hasScheme ? text : scheme_ + text));
        }
        // The release is consumed even when there was nothing to open.
        return true;
    }

private:
    // A QPointer, since the label and the edit are separate widgets: if the edit is destroyed
    // first, this turns null and the click does nothing.
    QPointer<lib::TFDBEdit> edit_;
    QString scheme_;
};

} // namespace

// --- the creators --------------------------------------------------------------------------------

TfmFirmaAbsPage* CreateFirmaPage(const QString& className, QWidget* parent)
{
    // Pairs a class name with a function that makes the page. The pages have different types, so
    // each function returns its page as the common base.
    struct TCreator {
        const char* Name;
        TfmFirmaAbsPage* (*Create)(QWidget*);
    };
// The key is made from the class name itself, so the text and the class created cannot drift
// apart. A lambda without captures converts to the plain function pointer that TCreator holds.
#define ORBELA_PAGE(T) {#T, [](QWidget* p) { return static_cast<TfmFirmaAbsPage*>(shell::CreateForm<T>(p)); }}
    // A page missing from this table cannot be created by name, so a new page class needs an entry
    // here. The table is static and is built once.
    static const TCreator creators[] = {
        ORBELA_PAGE(TfmLFirmaZakladni),     ORBELA_PAGE(TfmLFirmaDoklRady),  ORBELA_PAGE(TfmLFirmaDruhy),
        ORBELA_PAGE(TfmLFirmaDPH),          ORBELA_PAGE(TfmLFirmaSazbyDani), ORBELA_PAGE(TfmLFirmaOdecitatelne),
        ORBELA_PAGE(TfmLFirmaOrgStruktura), ORBELA_PAGE(TfmLFirmaHomebanking), ORBELA_PAGE(TfmLFirmaLogo),
        ORBELA_PAGE(TfmLFirmaPoznamka),     ORBELA_PAGE(TfmLFirmaObdobi),    ORBELA_PAGE(TfmLFirmaProdej),
        ORBELA_PAGE(TfmLFirmaKancelar),     ORBELA_PAGE(TfmLFirmaPodvojne),  ORBELA_PAGE(TfmLFirmaAlgoritmy),
        ORBELA_PAGE(TfmLFirmaJednoduche),   ORBELA_PAGE(TfmLFirmaTiskopisy),
    };
#undef ORBELA_PAGE
    // The name must match exactly, including case. An unknown one gives nullptr, which the caller
    // has to check before using the page.
    for (const TCreator& c : creators)
        if (className == QLatin1String(c.Name))
            return c.Create(parent);
    return nullptr;
}

// --- basic data ----------------------------------------------------------------------------------

TfmLFirmaZakladni::TfmLFirmaZakladni(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaZakladni"));
    // Both tables are passed, because this page edits the bank accounts in its grid as well as the
    // firm record in its rows.
    FollowFirmOptions({Firma(), &Ledger().taFirmaUct()});
    laPopis = AddDescription(QStringLiteral("laPopis"),
                             QStringLiteral("Základní údaje o firmě: název, adresa, identifikační čísla, spojení "
                                            "a bankovní účty firmy."));
    laPopisH = AddDescription(QStringLiteral("laPopisH"),
                              QStringLiteral("Základní údaje o domácnosti: název, adresa, spojení a bankovní účty."));
    db::TDataSource& firma = L("taFirma");
    agendas::TDetailRows& rows = AddRows(firma);
    rows.Row(QStringLiteral("&Název"), Fields({"Nazev"}));
    rows.Row(QStringLiteral("&Oddělení"), Fields({"Oddeleni"}));
    rows.Row(QStringLiteral("&Ulice, číslo"), Fields({"Ulice", "CisloPopisne"}));
    rows.Row(QStringLiteral("P.O. bo&x"), Fields({"POBox"}));
    rows.Row(QStringLiteral("PS&Č, místo"), Fields({"PSC", "Misto"}));
    rows.Row(QStringLiteral("O&kres"), Fields({"Okres"}));
    rows.Row(QStringLiteral("&Stát"), Fields({"Stat"}));
    rows.Row(QStringLiteral("&IČO/DIČ"), Fields({"ICO", "DIC"}));
    rows.NextColumn();
    rows.Row(QStringLiteral("Te&lefon"), Fields({"Telefon"}));
    rows.Row(QStringLiteral("Ú&TO"), Fields({"UTO"}));
    rows.Row(QStringLiteral("&Fax"), Fields({"Fax"}));
    rows.Row(QStringLiteral("&Mobil"), Fields({"Mobil"}));
    lib::TFLabel* mail = rows.Row(QStringLiteral("&E-mail"), Fields({"Email"}));
    mail->setToolTip(QStringLiteral("Klepnutím otevřete odeslání zprávy"));
    // RowEdits holds the edits of the row just added, so the link has to be attached before the
    // next Row call. Its value(0) gives null for an empty list, which TLinkClick tolerates.
    new TLinkClick(mail, rows.RowEdits.value(0), QStringLiteral("mailto:"));
    lib::TFLabel* www = rows.Row(QStringLiteral("&WWW"), Fields({"WWW"}));
    www->setToolTip(QStringLiteral("Klepnutím otevřete internetovou stránku"));
    new TLinkClick(www, rows.RowEdits.value(0), QStringLiteral("https://"));
    rows.Row(QStringLiteral("Typ organizace"), Fields({"CaTypOrgText"}), true);
    // Runs after the last Row call, since Edits has to contain the edits of both columns. Only
    // these four fields ask for a default; the others are left without the callback.
    for (lib::TFDBEdit* edit : rows.Edits)
        if (QStringList{"UTO", "Misto", "Stat", "DIC"}.contains(edit->DataField()))
            edit->OnDefaultValue = FirmaDefaultValue;
    FDBGrid1 = AddGrid(QStringLiteral("FDBGrid1"), L("taFirmaUct"),
                       Fields({"NazevUctu", "BaUcet", "KodBanky", "CaNazevBanky", "SpecSym", "Hlavni", "DoklRada"}),
                       QStringLiteral("B&ankovní účty firmy"));
    // Called last, because it looks up widgets by name and those have to exist by then.
    FirmChanged();
}

void TfmLFirmaZakladni::FirmaDefaultValue(db::TDataSet&, db::TField& field)
{
    // The ledger decides the default. If it leaves the variant invalid, it has none for this
    // field, and the field keeps its present value instead of being overwritten with an empty one.
    QVariant value;
    Ledger().taFirmaDefaultValue(field, value);
    if (value.isValid())
        field.SetValue(value);
}

void TfmLFirmaZakladni::FirmChanged()
{
    ShowByType(laPopis, laPopisH);
    const bool household = IsType("H");
    // A household has no department and no identification numbers. IČO and DIČ share one row with
    // a single label named after the first field, so laICO covers both and there is no laDIC to
    // hide. A name that is not found is skipped.
    for (const char* name : {"laOddeleni", "fedOddeleni", "laICO", "fedICO", "fedDIC"})
        if (auto* w = findChild<QWidget*>(QLatin1String(name)))
            w->setVisible(!household);
}

// --- document series -----------------------------------------------------------------------------

TfmLFirmaDoklRady::TfmLFirmaDoklRady(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaDoklRady"));
    // Both descriptions are created whatever the type is. A later change of type then only
    // switches their visibility and needs no rebuilding of the page.
    laPopis = AddDescription(QStringLiteral("laPopis"),
                             QStringLiteral("Dokladové řady firmy: každá agenda čísluje své doklady v řadách, "
                                            "které zde založíte a pojmenujete."));
    laPopisH = AddDescription(QStringLiteral("laPopisH"),
                              QStringLiteral("Dokladové řady domácnosti: pokladní doklady a výpisy z účtů se "
                                             "číslují v řadách, které zde založíte."));
    AddGrid(QStringLiteral("FDBGrid1"), L("taDoklRady"),
            Fields({"Rada", "Nazev", "PristiCislo", "Agenda", "TypDokladu", "CaNazevAgendy", "Mena", "PS"}),
            QStringLiteral("&Dokladové řady"));
    AddListButton(shell::OpenLDoklRady);
    FirmChanged();
}

void TfmLFirmaDoklRady::FirmChanged()
{
    ShowByType(laPopis, laPopisH);
}

// --- kinds ---------------------------------------------------------------------------------------

TfmLFirmaDruhy::TfmLFirmaDruhy(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaDruhy"));
    FollowFirmOptions({Firma()});
    laPopisH = AddDescription(QStringLiteral("laPopisH"),
                              QStringLiteral("Druhy příjmů a výdajů domácnosti, podle kterých se třídí záznamy "
                                             "v pokladně a na účtech."));
    laPopisJ = AddDescription(QStringLiteral("laPopisJ"),
                              QStringLiteral("Druhy účtování určují, do kterého sloupce peněžního deníku se "
                                             "příjem nebo výdaj zapíše."));
    laPopisP = AddDescription(QStringLiteral("laPopisP"),
                              QStringLiteral("Druhy účtování (předkontace) určují účty, na které se doklad "
                                             "zaúčtuje."));
    AddRows(L("taFirma")).Row(QStringLiteral("Druh pro &počáteční stavy"), Fields({"DruhPS"}));
    AddGrid(QStringLiteral("FDBGrid1"), L("taDruhy"),
            Fields({"Druh", "Nazev", "SmerPlatby", "CaSmerPlatbyNazev", "Sloupec", "TypDPH", "Rozpocet", "Obrat"}),
            QStringLiteral("&Druhy účtování"));
    AddListButton(shell::OpenLDruhy);
    FirmChanged();
}

void TfmLFirmaDruhy::FirmChanged()
{
    // The three conditions exclude each other, so one description shows for any type. For "P" they
    // give false, false, true; a type that is neither "H" nor "P" gets laPopisJ.
    laPopisH->setVisible(IsType("H"));
    laPopisJ->setVisible(!IsType("H") && !IsType("P"));
    laPopisP->setVisible(IsType("P"));
}

// --- VAT -----------------------------------------------------------------------------------------

TfmLFirmaDPH::TfmLFirmaDPH(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaDPH"));
    FollowFirmOptions({Firma()});
    AddDescription(QStringLiteral("laPopis"),
                   QStringLiteral("Nastavení daně z přidané hodnoty. Sazby DPH jsou společné pro všechny firmy."));
    db::TDataSource& firma = L("taFirma");
    AddRows(firma).Row(QStringLiteral("&Období DPH od - do"), Fields({"ObdobiDPHOd", "ObdobiDPHDo"}));
    AddCheck(firma, QStringLiteral("DPHNahoru"), QStringLiteral("&Zaokrouhlovat daň"));
    AddCheck(firma, QStringLiteral("PlatDPH"), QStringLiteral("Firma je &plátce DPH"));
    // The rates come from the program's module and the groups below from the firm's. A rate
    // changed in this grid changes for all firms, a group only for this one.
    AddGrid(QStringLiteral("grSazby"), G("taDph"),
            Fields({"DatumDPH", "SazbaDPHz", "SazbaDPHs", "OznDPHz", "OznDPHs", "OznDPH0", "ZkrDPHz", "ZkrDPHs",
                    "ZkrDPH0"}),
            QStringLiteral("&Sazby DPH"));
    AddGrid(QStringLiteral("grSkupiny"), L("taSDph"), Fields({"TypDPH", "Nazev", "Plneni", "Zahranicni", "RadekPriznani"}),
            QStringLiteral("S&kupiny DPH"));
    AddListButton(shell::OpenLDph);
}

// --- other taxes ---------------------------------------------------------------------------------

TfmLFirmaSazbyDani::TfmLFirmaSazbyDani(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaSazbyDani"));
    AddDescription(QStringLiteral("laPopis"),
                   QStringLiteral("Sazby daní z příjmů, záloh na daň a silniční daně. Jsou společné pro všechny firmy."));
    // A splitter takes its panes in the order in which its children are created. Creating top_
    // before paBottom, and paDPPO before paDPFO, fixes what index 0 and 1 mean in ReadIni,
    // WriteIni and eventFilter.
    vertical_ = new QSplitter(Qt::Vertical, content_);
    vertical_->setObjectName(QStringLiteral("spVertical"));
    top_ = new QSplitter(Qt::Horizontal, vertical_);
    top_->setObjectName(QStringLiteral("spTop"));
    // Makes an empty pane with a layout of its own, without margins, so that the grid fills the
    // pane to the edge of the splitter handle. The grid lambda relies on that layout being there.
    auto panel = [this](QWidget* parentWidget, const char* name) {
        auto* w = new QWidget(parentWidget);
        w->setObjectName(QLatin1String(name));
        new QVBoxLayout(w);
        w->layout()->setContentsMargins(0, 0, 0, 0);
        return w;
    };
    // AddGrid gets the pane as owner, so the label and the grid become its children. The label is
    // then found under the name "la" plus the grid's name, as in "lagrDPPO", and goes into the
    // layout before the grid to stand above it.
    auto grid = [this](QWidget* owner, const char* name, db::TDataSource& source, const QStringList& fields,
                       const QString& caption) {
        lib::TFDBGrid* g = AddGrid(QLatin1String(name), source, fields, caption, owner);
        owner->layout()->addWidget(owner->findChild<QLabel*>(QStringLiteral("la") + QLatin1String(name)));
        owner->layout()->addWidget(g);
    };
    paDPPO = panel(top_, "paDPPO");
    paDPFO = panel(top_, "paDPFO");
    paBottom = panel(vertical_, "paBottom");
    // Both grids in the upper half read the same source, taParRok, and differ only in their
    // columns. They show the same years, one row for each.
    grid(paDPPO, "grDPPO", G("taParRok"), Fields({"Rok", "DPPOSazba1", "DPPOSazba2"}),
         QStringLiteral("Daň z příjmů &právnických osob"));
    grid(paDPFO, "grDPFO", G("taParRok"), Fields({"Rok", "DenniSazbaSD", "SnizeniSDZemStr"}),
         QStringLiteral("Daň z příjmů &fyzických osob"));
    // The lower half is split once more, but this splitter is not kept in a field and its sizes
    // are neither saved nor restored.
    auto* bottom = new QSplitter(Qt::Horizontal, paBottom);
    paBottom->layout()->addWidget(bottom);
    QWidget* left = panel(bottom, "paZalohy");
    QWidget* right = panel(bottom, "paSilnicni");
    grid(left, "grZalohy", G("taZalDan"), Fields({"Rok", "CastkaOd", "CastkaDo", "Rozdil", "Dan"}),
         QStringLiteral("&Zálohy na daň"));
    grid(right, "grSilnicni", G("taParSD"), Fields({"Rok", "PocetNaprav", "Hmotnost", "Sazba"}),
         QStringLiteral("&Silniční daň"));
    // The stretch of 1 gives the splitters the height the description leaves over.
    Parts()->addWidget(vertical_, 1);
    // The filters tell the page when the splitters are resized, which is when the sizes read from
    // the settings can be applied.
    vertical_->installEventFilter(this);
    top_->installEventFilter(this);
}

void TfmLFirmaSazbyDani::ReadIni(const ini::TIniFile& ini)
{
    TfmFirmaAbsPage::ReadIni(ini);
    const QString s = GetIniSection();
    // The sizes are only remembered at this point and applied later by eventFilter. Zero stands
    // for "nothing kept" and leaves the splitter's own division in place.
    bottom_ = ini.ReadInteger(s, QStringLiteral("paBottom"), 0);
    dppo_ = ini.ReadInteger(s, QStringLiteral("paDPPO"), 0);
    dpfo_ = ini.ReadInteger(s, QStringLiteral("paDPFO"), 0);
}

bool TfmLFirmaSazbyDani::eventFilter(QObject* watched, QEvent* event)
{
    // The kept sizes apply once the splitters have their room: before, a
    // splitter only scales what it is given.
    if (event->type() == QEvent::Resize) {
        // Waits until the splitter is higher than the kept lower pane, otherwise the upper one
        // would get nothing. With a height of 600 and 200 kept, the panes are asked for 400 and
        // 200; at a height of 150 nothing happens and the next resize tries again.
        if (watched == vertical_ && bottom_ > 0 && vertical_->height() > bottom_) {
            vertical_->setSizes({vertical_->height() - bottom_, bottom_});
            // Clearing the value makes this a single correction. If it stayed, each later resize
            // would undo the division the user has dragged.
            bottom_ = 0;
        } else if (watched == top_ && dppo_ > 0 && dpfo_ > 0) {
            // The two widths are applied only as a pair. If their sum differs from the actual
            // width, QSplitter shares out the difference in proportion, so a window of another
            // size keeps roughly the same ratio.
            top_->setSizes({dppo_, dpfo_});
            dppo_ = dpfo_ = 0;
        }
    }
    // The resize is not consumed: the splitter still has to lay out its panes.
    return TfmFirmaAbsPage::eventFilter(watched, event);
}

void TfmLFirmaSazbyDani::WriteIni(ini::TIniFile& ini)
{
    TfmFirmaAbsPage::WriteIni(ini);
    const QString s = GetIniSection();
    const QList<int> v = vertical_->sizes();
    const QList<int> t = top_->sizes();
    // A pane of zero height, such as a collapsed one, is not written. The value stored earlier
    // then stays, and a zero would be read back as "nothing kept" anyway.
    if (v.size() == 2 && v[1] > 0)
        ini.WriteInteger(s, QStringLiteral("paBottom"), v[1]);
    // Written as a pair, because eventFilter applies the widths only when both are above zero.
    if (t.size() == 2 && t[0] > 0 && t[1] > 0) {
        ini.WriteInteger(s, QStringLiteral("paDPPO"), t[0]);
        ini.WriteInteger(s, QStringLiteral("paDPFO"), t[1]);
    }
}

// --- deductible items ----------------------------------------------------------------------------

TfmLFirmaOdecitatelne::TfmLFirmaOdecitatelne(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaOdecitatelne"));
    AddDescription(QStringLiteral("laPopis"),
                   QStringLiteral("Odečitatelné položky, pojistné a další parametry daně z příjmů podle let. "
                                  "Jsou společné pro všechny firmy."));
    // One row holds all the parameters of one year. The source is the one behind the two income
    // tax grids of the rates page, so both pages work on the same records.
    AddGrid(QStringLiteral("FDBGrid1"), G("taParRok"),
            Fields({"Rok", "NezdanitelneMinimum", "Dite", "Manzelka", "CastInvalDuchod", "InvalDuchod", "ZTPP",
                    "Student", "Max", "SOCPojistneP", "SOCMinZaklad", "SOCMaxZaklad", "SOCPodnikatel", "ZDRPojistneP",
                    "ZDRPodnikatel", "ZDRMinZaklad", "ZDRMaxZaklad", "ZDRDuchodce", "SrazkovaDan", "SazZDanDoSD",
                    "SazZDanNadSD", "OCR", "OCRMax", "NemocenskaDny", "SazMat", "MaxCastkaM", "OstatDavMax", "ZPS",
                    "ZPSTZP", "SazbaNemPoj1", "SazbaNemPoj2", "SazbaZaklPodn", "SazbaNPOdSP", "SazbaZahranici1",
                    "SazbaZahranici2"}),
            QStringLiteral("&Parametry podle let"));
}

// --- organisation structure ----------------------------------------------------------------------

TfmLFirmaOrgStruktura::TfmLFirmaOrgStruktura(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaOrgStruktura"));
    laPopis = AddDescription(QStringLiteral("laPopis"),
                             QStringLiteral("Organizační struktura firmy: zapněte členění, která chcete v "
                                            "agendách sledovat, a doplňte jejich seznamy."));
    laPopisH = AddDescription(QStringLiteral("laPopisH"),
                              QStringLiteral("Členění příjmů a výdajů domácnosti: zapněte ta, která chcete "
                                             "sledovat, a doplňte jejich seznamy."));
    db::TDataSource& firma = L("taFirma");
    // One line for each kind of breakdown: the switch in the firm record, the source with its
    // list, the key column of that list and the function that opens the list window. The order has
    // to match the names in FirmChanged.
    const struct {
        const char* Field;
        const char* Component;
        const char* Key;
        bool (*Opener)();
    } parts[] = {
        {"Strediska", "taStred", "Stredisko", shell::OpenLStred},
        {"Vykony", "taVykony", "Vykon", shell::OpenLVykony},
        {"Zakazky", "taZakazky", "Zakazka", shell::OpenLZakazky},
    };
    for (const auto& p : parts) {
        // Check boxes and grids are created without captions, because their names come from the
        // ledger and are filled in by FirmChanged. Checks keeps the boxes in the order of the
        // table.
        Checks << AddCheck(firma, QLatin1String(p.Field), QString());
        AddGrid(QStringLiteral("gr") + QLatin1String(p.Field), L(p.Component), Fields({p.Key, "Nazev"}), QString());
        AddListButton(p.Opener);
    }
    FirmChanged();
}

void TfmLFirmaOrgStruktura::FirmChanged()
{
    ShowByType(laPopis, laPopisH);
    const ledger::TdmL& l = Ledger();
    // Matched to Checks by position. A fourth entry in the constructor's table needs a fourth name
    // here, or the loop reads past the end of this array.
    const QString names[] = {l.NazevStrediska, l.NazevVykony, l.NazevZakazky};
    for (int i = 0; i < Checks.size(); ++i) {
        static_cast<QAbstractButton*>(Checks[i])->setText(names[i]);
        // Leads from a check box to the label of its grid: mid(2) drops the two-letter prefix of
        // the box's name, and "Strediska" then gives "lagrStrediska", the "la" label of the grid
        // "grStrediska".
        if (auto* label = findChild<QLabel*>(QStringLiteral("lagr") + Checks[i]->objectName().mid(2)))
            label->setText(QString(names[i]).remove(QLatin1Char('&')));
    }
}

// --- home banking --------------------------------------------------------------------------------

TfmLFirmaHomebanking::TfmLFirmaHomebanking(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaHomebanking"));
    AddDescription(QStringLiteral("laPopis"),
                   QStringLiteral("Údaje pro elektronické bankovnictví vybraného bankovního účtu: export příkazů "
                                  "k úhradě a import výpisů."));
    db::TDataSource& ucty = L("taFirmaUct");
    AddGrid(QStringLiteral("FDBGrid1"), ucty, Fields({"NazevUctu", "BaUcet", "KodBanky", "SpecSym", "Hlavni"}),
            QStringLiteral("B&ankovní účty"));
    // The rows use the same source as the grid above, so they show and change the account selected
    // there.
    agendas::TDetailRows& rows = AddRows(ucty);
    rows.Row(QStringLiteral("Účet, banka"), Fields({"BaUcet", "KodBanky", "CaNazevBanky"}), true);
    rows.Row(QStringLiteral("&Zkrácený název"), Fields({"ZkrNazev"}));
    rows.Row(QStringLiteral("Zkrácená &identifikace"), Fields({"ZkrIdentifikace"}));
    rows.Row(QStringLiteral("Číslo &pobočky"), Fields({"CisloPobocky"}));
    rows.Row(QStringLiteral("Číslo &klienta"), Fields({"CisloKlienta"}));
    rows.Row(QStringLiteral("Interval &od - do"), Fields({"IntervalOd", "IntervalDo"}));
    rows.Row(QStringLiteral("Adresář &výpisů"), Fields({"CestaKVypisu"}));
    auto* vypisy = new QPushButton(QStringLiteral("P&rocházet"), content_);
    vypisy->setObjectName(QStringLiteral("btProchazetVypisy"));
    rows.Row(QStringLiteral("Adresář pro příkaz&y"), Fields({"CestaProPP"}));
    auto* prikazy = new QPushButton(QStringLiteral("Pro&cházet"), content_);
    prikazy->setObjectName(QStringLiteral("btProchazetPrikazy"));
    rows.Row(QStringLiteral("Dokladová řa&da"), Fields({"DoklRada"}));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(prikazy);
    buttons->addWidget(vypisy);
    buttons->addStretch(1);
    Parts()->addLayout(buttons);
    EndParts();
    // Both buttons share ChooseFolder and differ in the field and the caption. RunGuarded wraps
    // the call because it works with the table, which may throw, and an exception must not leave a
    // Qt slot.
    connect(prikazy, &QPushButton::clicked, this, [this] {
        lib::RunGuarded([this] {
            ChooseFolder(QStringLiteral("CestaProPP"), QStringLiteral("Vyberte adresář pro export příkazů k úhradě"));
        });
    });
    connect(vypisy, &QPushButton::clicked, this, [this] {
        lib::RunGuarded([this] {
            ChooseFolder(QStringLiteral("CestaKVypisu"), QStringLiteral("Vyberte adresář pro import výpisů z účtů"));
        });
    });
}

void TfmLFirmaHomebanking::ChooseFolder(const QString& field, const QString& caption)
{
    lib::TFTable& ucty = Ledger().taFirmaUct();
    // The dialog starts in the folder already stored. Without an account the path is empty, but
    // the dialog still opens.
    QString folder = ucty.Active() && !ucty.IsEmpty() ? ucty.FieldByName(field).AsString() : QString();
    // Cancelling and an empty choice both leave the record as it is, so this way cannot clear a
    // stored folder.
    if (!ui::DialogService().SelectFolder(caption, folder, true) || folder.isEmpty())
        return;
    // The table is tested again: the first test only picked the starting folder, and without a
    // record there is nowhere to store the choice.
    if (!ucty.Active() || ucty.IsEmpty())
        return;
    // Edit is called only from browsing. A record already being edited or inserted keeps its
    // pending changes, and the folder joins them; nothing is posted here.
    if (ucty.State() == db::TDataSetState::dsBrowse)
        ucty.Edit();
    // Stored as the picker gives it; a folder longer than the field is the
    // data layer's to refuse when the record is posted.
    ucty.FieldByName(field).SetAsString(folder);
}

// --- logo ----------------------------------------------------------------------------------------

TfmLFirmaLogo::TfmLFirmaLogo(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaLogo"));
    AddDescription(QStringLiteral("laPopis"),
                   QStringLiteral("Logo firmy tiskne většina sestav. Načíst lze obrázek GIF, JPEG, BMP nebo ICO; "
                                  "logo se uloží ve formátu BMP."));
    Image1 = new QLabel(content_);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(200, 120);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::StyledPanel);
    Parts()->addWidget(Image1);
    auto* load = new QPushButton(QStringLiteral("&Načíst logo"), content_);
    load->setObjectName(QStringLiteral("btNacist"));
    auto* remove = new QPushButton(QStringLiteral("S&mazat logo"), content_);
    remove->setObjectName(QStringLiteral("btSmazat"));
    auto* line = new QHBoxLayout;
    line->addWidget(load);
    line->addWidget(remove);
    line->addStretch(1);
    Parts()->addLayout(line);
    EndParts();
    connect(load, &QPushButton::clicked, this, [this] {
        const QString file = ui::DialogService().OpenFileName(
            QStringLiteral("Načíst logo"), QString(),
            QStringLiteral("Obrázky (*.gif *.jpg *.jpeg *.bmp *.ico);;Všechny soubory (*)"));
        // A cancelled dialog returns an empty name, which must not reach LoadLogo, as that would
        // report it as a picture that cannot be read.
        if (!file.isEmpty())
            LoadLogo(file);
    });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteLogo(); });
    // A logo stored earlier is shown as soon as the page is built.
    ShowLogo();
}

bool TfmLFirmaLogo::LoadLogo(const QString& fileName)
{
    QString path;
    QImage image;
    // From here on ok carries the result from step to step: path, decoding, conversion, storing.
    // The first failure skips the rest, and all of them end in the same message and false.
    bool ok = ledger::GetLogoPath(path);
    if (ok) {
        // A picture that would take more memory than the limit is refused
        // before it is decoded.
        const int previous = QImageReader::allocationLimit();
        // The limit belongs to QImageReader as a whole and not to one reader, so the previous
        // value is put back right after reading. Leaving it changed would affect pictures loaded
        // elsewhere in the program.
        QImageReader::setAllocationLimit(kAllocationLimitMB);
        QImageReader reader(fileName);
        // Applies the rotation recorded in the picture, as cameras do in JPEG files, so that the
        // pixels are stored upright.
        reader.setAutoTransform(true);
        image = reader.read();
        QImageReader::setAllocationLimit(previous);
        ok = !image.isNull();
    }
    // The BMP is made in memory first. ReplaceLogoFile is reached only with a complete picture, so
    // a source that cannot be read or converted leaves the present logo file untouched.
    QByteArray bytes;
    if (ok) {
        QBuffer buffer(&bytes);
        ok = buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "BMP");
    }
    if (ok)
        ok = ReplaceLogoFile(path, bytes);
    if (!ok) {
        ui::MessageService().MessageBox(QStringLiteral("Chyba při čtení obrázku loga"), sys::AppCaption(QString()),
                                        ui::MB_OK);
        return false;
    }
    // The preview is read back from the stored file and not taken from the image in memory, so it
    // shows what was really saved.
    ShowLogo();
    return true;
}

void TfmLFirmaLogo::DeleteLogo()
{
    // The preview is emptied even when there is no path to a logo file; in that case nothing else
    // happens.
    Image1->clear();
    QString path;
    if (ledger::GetLogoPath(path))
        DeleteLogoFile(path);
}

void TfmLFirmaLogo::ShowLogo()
{
    QString path;
    QImage image;
    if (ledger::GetLogoPath(path)) {
        // The reader lives only in this block. Its end closes the file, so showing the logo does
        // not keep it open while it is replaced or deleted.
        QImageReader reader(path);
        image = reader.read();
    }
    // No path, no file and an unreadable file all end here. An empty preview is a normal state, so
    // no message is shown.
    if (image.isNull()) {
        Image1->clear();
        return;
    }
    // Only pictures over 400 by 300 are reduced, with their proportions kept: 800 by 300 becomes
    // 400 by 150. Smaller ones are shown in their own size and not enlarged. The file itself is
    // not changed.
    Image1->setPixmap(QPixmap::fromImage(image.width() > 400 || image.height() > 300
                                             ? image.scaled(400, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                             : image));
}

// --- note ----------------------------------------------------------------------------------------

TfmLFirmaPoznamka::TfmLFirmaPoznamka(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaPoznamka"));
    AddDescription(QStringLiteral("laPopis"),
                   QStringLiteral("Poznámka k firmě. Krátká poznámka ve Správci firem se zobrazuje v seznamu firem."));
    auto* usrLabel = new QLabel(QStringLiteral("&Poznámka ve Správci firem"), content_);
    usrLabel->setObjectName(QStringLiteral("laUsrPozn"));
    feUsrPozn = new QLineEdit(content_);
    feUsrPozn->setObjectName(QStringLiteral("feUsrPozn"));
    feUsrPozn->setMaxLength(30);
    usrLabel->setBuddy(feUsrPozn);
    Parts()->addWidget(usrLabel);
    Parts()->addWidget(feUsrPozn);
    auto* memoLabel = new QLabel(QStringLiteral("P&oznámka k firmě"), content_);
    memoLabel->setObjectName(QStringLiteral("laPozn"));
    MemoEditPozn = new QPlainTextEdit(content_);
    MemoEditPozn->setObjectName(QStringLiteral("MemoEditPozn"));
    // Tab moves on to the next control instead of being typed into the note, which also brings the
    // loss of focus that saves it.
    MemoEditPozn->setTabChangesFocus(true);
    memoLabel->setBuddy(MemoEditPozn);
    Parts()->addWidget(memoLabel);
    Parts()->addWidget(MemoEditPozn, 1);

    // The firm's row of the firm list.
    feUsrPozn->setEnabled(false);
    if (data::dmG) {
        lib::TFTable& firmy = data::dmG->Table(QStringLiteral("taUcFirmy"));
        lib::RunGuarded([&] {
            // The table may already be open for someone else. The flag records that this page
            // opened it, so that the destructor closes only what the page itself opened.
            if (!firmy.Active()) {
                firmy.Open();
                ucFirmyOpened_ = true;
            }
            if (!shell::Firma().isEmpty()
                && firmy.Locate(QStringLiteral("Nazev"), shell::Firma(), db::loCaseInsensitive)) {
                // The loaded text is kept for comparison, so that leaving the edit without a
                // change writes nothing.
                shownUsrPozn_ = firmy.FieldByName(QStringLiteral("UsrPozn")).AsString();
                feUsrPozn->setText(shownUsrPozn_);
                feUsrPozn->setEnabled(true);
            }
        });
    }
    // The note needs both modules. Without them note_ stays empty, the memo remains blank and
    // SaveNote returns at once.
    if (data::dmLsys && ledger::dmL) {
        note_.emplace(*data::dmLsys, ledger::dmL->taFirma());
        savedNote_ = note_->Load();
        MemoEditPozn->setPlainText(savedNote_);
    }
    // The filters are installed last, once both texts and their kept copies are in place.
    MemoEditPozn->installEventFilter(this);
    feUsrPozn->installEventFilter(this);
}

TfmLFirmaPoznamka::~TfmLFirmaPoznamka()
{
    // Only closes the table; the texts are saved when their edits lose focus, not here. The module
    // is tested as well, since it may be gone before the page.
    if (ucFirmyOpened_ && data::dmG)
        lib::RunGuarded([] { data::dmG->Table(QStringLiteral("taUcFirmy")).Close(); });
}

bool TfmLFirmaPoznamka::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends FocusOut also when another window is activated or a context menu opens, so a save
    // can come in the middle of typing. The event is passed on afterwards, because the edits need
    // it themselves.
    if (event->type() == QEvent::FocusOut) {
        if (watched == MemoEditPozn)
            SaveNote();
        else if (watched == feUsrPozn)
            SaveUsrPozn();
    }
    return TfmFirmaAbsPage::eventFilter(watched, event);
}

void TfmLFirmaPoznamka::SaveNote()
{
    const QString text = MemoEditPozn->toPlainText();
    // Nothing is written without a note store, for text equal to the last saved one, or on a
    // read-only page.
    if (!note_ || text == savedNote_ || ReadOnlyPage())
        return;
    QString error;
    if (note_->Save(text, error)) {
        // The kept copy moves only after a successful save. After a failure the texts still
        // differ, so the next loss of focus tries again.
        savedNote_ = text;
        return;
    }
    // A failed save without an error text passes without a message.
    if (!error.isEmpty())
        sys::ErrorBox(kCaption, error);
}

void TfmLFirmaPoznamka::SaveUsrPozn()
{
    const QString text = feUsrPozn->text();
    if (!feUsrPozn->isEnabled() || text == shownUsrPozn_ || !data::dmG || ReadOnlyPage())
        return;
    lib::RunGuarded([&] {
        lib::TFTable& firmy = data::dmG->Table(QStringLiteral("taUcFirmy"));
        // The row is looked up again, because the table is shared and its position may have moved
        // since the page was built. If the firm is no longer found, nothing is written.
        if (!firmy.Locate(QStringLiteral("Nazev"), shell::Firma(), db::loCaseInsensitive))
            return;
        // The note is saved as the user leaves it, without a question.
        const data::TNoConfirm quiet(firmy);
        firmy.Edit();
        firmy.FieldByName(QStringLiteral("UsrPozn")).SetAsString(text);
        try {
            firmy.Post();
        } catch (...) {
            // A failed Post can leave the row in edit, and the shared table would stay stuck in
            // it. The change is cancelled first, and then the error goes on to RunGuarded.
            if (firmy.State() != db::TDataSetState::dsBrowse)
                firmy.Cancel();
            throw;
        }
        // Reached only after a successful Post. The firm list is refreshed because it displays
        // this note.
        shownUsrPozn_ = text;
        shell::RefreshFirmList();
    });
}

// --- periods -------------------------------------------------------------------------------------

TfmLFirmaObdobi::TfmLFirmaObdobi(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaObdobi"));
    FollowFirmOptions({Firma()});
    AddDescription(QStringLiteral("laPopis"),
                   QStringLiteral("Zpracovávané období omezuje data dokladů, které agendy přijmou. Sledované "
                                  "období určuje, za které období se počítají obraty."));
    db::TDataSource& firma = L("taFirma");
    AddRows(firma).Row(QStringLiteral("&Zpracovávané období"),
                       Fields({"ZpracovavaneObdobiOd", "ZpracovavaneObdobiDo"}));
    // Added to the page before its contents, which fixes its place under the processed period. The
    // rows are moved into it below.
    paZdanovaci = new QWidget(content_);
    paZdanovaci->setObjectName(QStringLiteral("paZdanovaci"));
    Parts()->addWidget(paZdanovaci);
    {
        agendas::TDetailRows& rows = AddRows(firma);
        rows.Row(QStringLiteral("Z&daňovací období pro DPH"), Fields({"ZdanovaciObdobiOd", "ZdanovaciObdobiDo"}));
        // The rows' panel is the last part: it goes into the frame.
        QLayoutItem* item = Parts()->takeAt(Parts()->count() - 1);
        auto* frame = new QVBoxLayout(paZdanovaci);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->addWidget(item->widget());
        // Deletes only the layout's wrapper. The widget has already been taken over by the new
        // frame.
        delete item;
    }
    paOtevreni = new QWidget(content_);
    paOtevreni->setObjectName(QStringLiteral("paOtevreni"));
    {
        auto* line = new QHBoxLayout(paOtevreni);
        line->setContentsMargins(4, 0, 4, 0);
        auto* label = new QLabel(QStringLiteral("Datum &otevření účetních knih"), paOtevreni);
        label->setObjectName(QStringLiteral("laOtevreni"));
        // No field keeps it: shown empty and disabled, so nothing typed is lost.
        edOtevreni = new QLineEdit(paOtevreni);
        edOtevreni->setObjectName(QStringLiteral("edOtevreni"));
        edOtevreni->setEnabled(false);
        label->setBuddy(edOtevreni);
        line->addWidget(label);
        line->addWidget(edOtevreni);
        line->addStretch(1);
    }
    Parts()->addWidget(paOtevreni);

    auto* group = new QGroupBox(QStringLiteral("Sledované období"), content_);
    group->setObjectName(QStringLiteral("gbSledovane"));
    auto* grid = new QGridLayout(group);
    const char* const months[] = {"&leden",    "únor",  "bř&ezen", "duben",   "kvě&ten", "červen",
                                  "čer&venec", "srpen", "září",    "říjen",   "listopad", "prosinec"};
    for (int m = 1; m <= 12; ++m) {
        auto* rb = new QRadioButton(QString::fromUtf8(months[m - 1]), group);
        rb->setObjectName(QStringLiteral("rb%1").arg(m));
        // The property carries the value stored in the field SledovanyMesic, and so links a button
        // to the record in both directions: ChooseTracked writes it and ButtonOf searches by it.
        rb->setProperty("Mesic", m);
        // Two columns of six, filled downwards: March (3) goes to row 2, column 0, and August (8)
        // to row 1, column 1. The third column is left for the other choices.
        grid->addWidget(rb, (m - 1) % 6, (m - 1) / 6);
        Buttons << rb;
    }
    const struct {
        const char* Name;
        const char* Caption;
        // The values beside the months 1 to 12: 13 is the whole year, 0 no limit, and 99 dates
        // typed by hand.
        int Mesic;
    } others[] = {{"rbRok", "&celý rok", 13}, {"rbNeomezene", "&neomezené", 0}, {"rbJine", "j&iné", 99}};
    int row = 0;
    for (const auto& o : others) {
        auto* rb = new QRadioButton(QString::fromUtf8(o.Caption), group);
        rb->setObjectName(QLatin1String(o.Name));
        rb->setProperty("Mesic", o.Mesic);
        grid->addWidget(rb, row++, 2);
        Buttons << rb;
    }
    for (QRadioButton* rb : Buttons)
        connect(rb, &QRadioButton::clicked, this, [this, rb] {
            lib::RunGuarded([this, rb] { ChooseTracked(rb->property("Mesic").toInt()); });
        });
    Parts()->addWidget(group);
    AddRows(firma).Row(QStringLiteral("&Sledované od - do"), Fields({"SledovaneObdobiOd", "SledovaneObdobiDo"}));
    EndParts();
    // Must follow the last AddRows, since ShowTracked looks up the two date edits created there.
    FirmChanged();
}

QRadioButton* TfmLFirmaObdobi::ButtonOf(int mesic) const
{
    // Gives nullptr for a value no button carries, such as the -1 that FirmChanged uses when there
    // is no record.
    for (QRadioButton* rb : Buttons)
        if (rb->property("Mesic").toInt() == mesic)
            return rb;
    return nullptr;
}

void TfmLFirmaObdobi::FirmChanged()
{
    // A household has no tax period for VAT, and the opening of the books concerns only type "P".
    paZdanovaci->setVisible(!IsType("H"));
    paOtevreni->setVisible(IsType("P"));
    lib::TFTable& firma = Ledger().taFirma();
    // The value -1 stands for "no record". No button carries it, so all of them end up unchecked
    // and both date edits disabled.
    const int mesic = firma.Active() && !firma.IsEmpty()
        ? int(firma.FieldByName(QStringLiteral("SledovanyMesic")).AsInteger())
        : -1;
    // Only the buttons and the date edits follow the record: it is neither
    // put into edit nor cancelled, so a change pending from another page stays.
    for (QRadioButton* rb : Buttons) {
        const QSignalBlocker block(rb);
        // Qt does not let the checked button of an auto-exclusive set be unchecked directly.
        // Exclusivity is therefore switched off for the change; otherwise the old choice would
        // stay when no button matches the record.
        rb->setAutoExclusive(false);
        rb->setChecked(rb == ButtonOf(mesic));
        rb->setAutoExclusive(true);
    }
    ShowTracked(mesic);
}

void TfmLFirmaObdobi::ShowTracked(int mesic)
{
    // Only the value 99 opens the dates for typing. For the others ChooseTracked sets or clears
    // them, and the edits just display the result.
    const bool typed = mesic == 99;
    for (const char* name : {"fedSledovaneObdobiOd", "fedSledovaneObdobiDo"}) {
        auto* edit = findChild<lib::TFDBEdit*>(QLatin1String(name));
        if (!edit)
            continue;
        edit->setEnabled(typed);
        QPalette p = edit->palette();
        // With no limit the edits take the colour of the button background, as they hold no dates.
        // Both colours come from the page's palette and not from the edit's own, so the normal
        // background returns when another choice is made.
        p.setColor(QPalette::Base, mesic == 0 ? palette().color(QPalette::Button) : palette().color(QPalette::Base));
        edit->setPalette(p);
    }
}

void TfmLFirmaObdobi::ChooseTracked(int mesic)
{
    lib::TFTable& firma = Ledger().taFirma();
    if (!firma.Active() || firma.IsEmpty())
        return;
    // Changes already pending in the record are kept, and the new choice joins them. The record is
    // not posted here.
    if (firma.State() == db::TDataSetState::dsBrowse)
        firma.Edit();
    firma.FieldByName(QStringLiteral("SledovanyMesic")).SetAsInteger(mesic);
    db::TField& od = firma.FieldByName(QStringLiteral("SledovaneObdobiOd"));
    db::TField& do_ = firma.FieldByName(QStringLiteral("SledovaneObdobiDo"));
    // Months and the whole year are always taken from the current calendar year, whatever dates
    // the record held before.
    const int year = QDate::currentDate().year();
    if (mesic >= 1 && mesic <= 12) {
        const QDate first(year, mesic, 1);
        od.SetValue(first);
        // The last day is counted from the first, which handles leap years: for February 2024 it
        // is 1 February plus 28 days, the 29th.
        do_.SetValue(first.addDays(first.daysInMonth() - 1));
    } else if (mesic == 13) {
        od.SetValue(QDate(year, 1, 1));
        do_.SetValue(QDate(year, 12, 31));
    } else if (mesic == 0) {
        od.Clear();
        do_.Clear();
    }
    // Called directly, so that the edits open or close at once and do not wait for FirmChanged.
    ShowTracked(mesic);
}

// --- sales ---------------------------------------------------------------------------------------

TfmLFirmaProdej::TfmLFirmaProdej(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaProdej"));
    FollowFirmOptions({Firma()});
    AddDescription(QStringLiteral("laPopis"),
                   QStringLiteral("Výchozí hodnoty pro fakturaci a prodej a typy cen ceníku."));
    db::TDataSource& firma = L("taFirma");
    // The rows and the check box below edit the firm record, while the grid under them lists the
    // price types from a table of its own.
    agendas::TDetailRows& rows = AddRows(firma);
    rows.Row(QStringLiteral("&Zaokrouhlení celkové částky"), Fields({"ZaokCelkem"}));
    rows.Row(QStringLiteral("&Splatnost pohledávek (dny)"), Fields({"SplatnostPohl"}));
    rows.Row(QStringLiteral("&Tolerovaná splatnost (dny)"), Fields({"TolerovanaSplat"}));
    rows.Row(QStringLiteral("&Konstantní symbol"), Fields({"ImplKonSym"}));
    AddCheck(firma, QStringLiteral("PocitatDPHZPol"), QStringLiteral("Součtovat &DPH z položek"));
    AddGrid(QStringLiteral("FDBGrid1"), L("taCeny"),
            Fields({"TypCeny", "Nazev", "Sleva", "Zaokrouhleni", "ZaokrouhlitNahoru", "VCenachSDPH", "TypCeniku"}),
            QStringLiteral("T&ypy cen"));
    AddListButton(shell::OpenLCeny);
}

// --- office --------------------------------------------------------------------------------------

TfmLFirmaKancelar::TfmLFirmaKancelar(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaKancelar"));
    AddDescription(QStringLiteral("laPopis"), QStringLiteral("Vozidla a opakované cesty knihy jízd."));
    // Kept in a field because FirstControl returns it. The sources on this page come from the
    // office module, so K throws if that module does not exist.
    grAuta = AddGrid(QStringLiteral("grAuta"), K("taAuta"),
                     Fields({"Vozidlo", "Nazev", "SPZ", "KonStavTach", "CelkemUjeteKm", "CelkemCerpano"}),
                     QStringLiteral("&Vozidla"));
    AddListButton(shell::OpenKAuta, QStringLiteral("Otevře seznam v samostatném okně"));
    AddGrid(QStringLiteral("grCesty"), K("taCesty"), Fields({"Cesta", "Odkud", "Kam", "Vzdalenost"}),
            QStringLiteral("&Opakované cesty"));
    AddListButton(shell::OpenKCesty, QStringLiteral("Otevře seznam v samostatném okně"));
}

QWidget* TfmLFirmaKancelar::FirstControl() const
{
    // The page has no rows with edits, so its vehicle grid is named as the first control.
    return grAuta;
}

// --- double-entry books --------------------------------------------------------------------------

TfmLFirmaPodvojne::TfmLFirmaPodvojne(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaPodvojne"));
    FollowFirmOptions({Firma()});
    AddDescription(QStringLiteral("laPopis"), QStringLiteral("Účtový rozvrh a účtové třídy podvojného účetnictví."));
    // The accounts and the account classes are separate tables, each followed by the button that
    // opens its own list.
    AddGrid(QStringLiteral("grRozvrh"), L("taRozvrh"), Fields({"Ucet", "Nazev", "ObratMD", "ObratD", "CaZustatek"}),
            QStringLiteral("Úč&tový rozvrh"));
    AddListButton(shell::OpenLRozvrh);
    AddGrid(QStringLiteral("grTridy"), L("taTridy"), Fields({"Trida", "Nazev", "TypUctu"}),
            QStringLiteral("Účtové tříd&y"));
    AddListButton(shell::OpenLTridy);
}

// --- statement algorithms ------------------------------------------------------------------------

TfmLFirmaAlgoritmy::TfmLFirmaAlgoritmy(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaAlgoritmy"));
    AddDescription(QStringLiteral("laPopis"), QStringLiteral("Algoritmy výpočtu řádků účetních výkazů."));
    // No list button follows, so on this page the grid alone gives access to the algorithms.
    AddGrid(QStringLiteral("FDBGrid1"), L("taAlgoritmy"),
            Fields({"Obdobi", "VykazId", "Radek", "Spec", "Tisk", "Oznaceni", "Text", "Vzorec", "Hodnota",
                    "MinulaHodnota"}),
            QStringLiteral("&Algoritmy výkazů"));
}

// --- single-entry books --------------------------------------------------------------------------

TfmLFirmaJednoduche::TfmLFirmaJednoduche(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaJednoduche"));
    laPopis = AddDescription(QStringLiteral("laPopis"),
                             QStringLiteral("Sloupce peněžního deníku, do kterých se zapisují příjmy a výdaje."));
    laPopisH = AddDescription(QStringLiteral("laPopisH"),
                              QStringLiteral("Skupiny příjmů a výdajů domácnosti."));
    // The caption is left empty, because the name of the columns depends on the firm and is filled
    // in by FirmChanged.
    AddGrid(QStringLiteral("FDBGrid1"), L("taSloupce"), Fields({"Sloupec", "Nazev", "Typ", "PS", "Rozpocet", "Obrat"}),
            QString());
    // The label was created by AddGrid and is named after the grid. It has to be found before
    // FirmChanged runs, which uses the pointer without a test.
    laSloupce = findChild<QLabel*>(QStringLiteral("laFDBGrid1"));
    AddListButton(shell::OpenLSloupce);
    FirmChanged();
}

void TfmLFirmaJednoduche::FirmChanged()
{
    ShowByType(laPopis, laPopisH);
    // The ledger supplies the name, so the caption above the grid follows the firm just as the
    // descriptions do.
    laSloupce->setText(Ledger().NazevSloupce);
}

// --- tax office ----------------------------------------------------------------------------------

TfmLFirmaTiskopisy::TfmLFirmaTiskopisy(QWidget* parent) : TfmFirmaAbsPage(parent)
{
    setObjectName(QStringLiteral("fmLFirmaTiskopisy"));
    FollowFirmOptions({Firma()});
    AddDescription(QStringLiteral("laPopis"),
                   QStringLiteral("Údaje, které se předvyplní do nových daňových tiskopisů."));
    // All rows belong to the one firm record: the offices, the representative and the business
    // name on the left, the person's own data on the right after NextColumn.
    agendas::TDetailRows& rows = AddRows(L("taFirma"));
    rows.Row(QStringLiteral("&Finanční úřad"), Fields({"TskpFU"}));
    rows.Row(QStringLiteral("&Zdravotní pojišťovna, kód"), Fields({"TskpZP", "TskpZPKod"}));
    rows.Row(QStringLiteral("&Var. symbol OSSZ"), Fields({"TskpOsszVS"}));
    rows.Row(QStringLiteral("Zástupce: &jméno, příjmení"), Fields({"ZastupceJmeno", "ZastupcePrijmeni"}));
    rows.Row(QStringLiteral("Zástupce: postave&ní"), Fields({"ZastupcePostaveni"}));
    rows.Row(QStringLiteral("&Obchodní jméno"), Fields({"ObchJmeno"}));
    rows.Row(QStringLiteral("&Dodatek obch. jména"), Fields({"DodatekObJmena"}));
    rows.NextColumn();
    rows.Row(QStringLiteral("J&méno, příjmení"), Fields({"Jmeno", "Prijmeni"}));
    rows.Row(QStringLiteral("&Rodné příjmení"), Fields({"RodnePrijmeni"}));
    rows.Row(QStringLiteral("&Titul"), Fields({"Titul"}));
    rows.Row(QStringLiteral("Rodné čí&slo"), Fields({"RodneCislo"}));
    rows.Row(QStringLiteral("Číslo O&P"), Fields({"CisloOP"}));
    rows.Row(QStringLiteral("D&atum zahájení"), Fields({"DatumZahajeni"}));
    rows.Row(QStringLiteral("Státní přís&lušnost"), Fields({"StatniPrislusnost"}));
    EndParts();
}

} // namespace orbela::admin
