// The rules of the main menu and toolbars, without a display.
#include "shell/forms/Openers.h"
#include "shell/menus/MainMenus.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>
#include <ostream>

#include "support/QtPrinters.h"

using namespace orbela;
using namespace orbela::shell;

namespace {

// The starting point for the inputs: an open firm and a printer, no active window, and the rest at
// the defaults of TMenuInput. A test then changes only the fields it is about, so a difference in
// the result can be traced to them.
TMenuInput Firm(const char* type, bool vat = false)
{
    TMenuInput in;
    in.FirmOpen = true;
    in.TypOrganizace = QString::fromLatin1(type);
    in.PlatDPH = vat;
    in.HasPrinter = true;
    return in;
}

// A double-entry firm with an agenda window in front that has a basic report. The view modes, as
// the cases below label them, are 1 detail only, 2 grid only, 3 detail maximal, 4 grid maximal and
// 5 split. destroyed concerns this window alone; the main window has its own flag.
TMenuInput Agenda(int viewMode, bool destroyed = false)
{
    TMenuInput in = Firm("P");
    in.Child = TActiveChild::Agenda;
    in.ChildHasBasicReport = true;
    in.ViewMode = viewMode;
    in.ChildBeingDestroyed = destroyed;
    return in;
}

// One expectation on one name. prop: "shown" (visible and enabled), "visible",
// "enabled", "checked" ("1", "0" or "-" for untouched), "caption", "hint".
struct TExpect {
    const char* name;
    const char* prop;
    // Read as UTF-8 when compared, because captions and hints hold Czech letters.
    const char* value;
};

// A flag has three states. "-" means that the rules say nothing and the item keeps what its design
// gives it, which is not the same as "0", an explicit off.
QString Flag(const std::optional<bool>& v)
{
    return v ? QString(*v ? "1" : "0") : QStringLiteral("-");
}

// Turns one property of a state into the text used in the table, so that flags, captions and hints
// can all be compared as strings and a failure prints something readable.
QString Actual(const TMenuState& s, const QString& prop)
{
    if (prop == "shown") {
        // This asks whether the optionals are empty, not whether they hold false; an item set to
        // hidden and disabled goes on and gives "0".
        if (!s.Visible && !s.Enabled)
            return "-";
        // An empty optional also differs from one holding false. The long text, such as "visible 1
        // enabled 0", equals none of the values used with "shown", so a half-set item fails and
        // shows both flags.
        if (s.Visible != s.Enabled)
            return "visible " + Flag(s.Visible) + " enabled " + Flag(s.Enabled);
        return Flag(s.Visible);
    }
    if (prop == "visible")
        return Flag(s.Visible);
    if (prop == "enabled")
        return Flag(s.Enabled);
    if (prop == "checked")
        return Flag(s.Checked);
    if (prop == "caption")
        return s.Caption.value_or("-");
    // Any property not named above ends here, so a misspelt one in the table would be compared
    // with the hint.
    return s.Hint.value_or("-");
}

// The expectations are partial: an item not listed in a case is not checked there. The text in
// what names the case when it fails.
struct TCase {
    const char* what;
    TMenuInput input;
    std::vector<TExpect> expect;
};

// Each case passes one input through ComputeMainMenus and looks up the listed items in the result.
// The inputs that need more than Firm or Agenda can give are prepared first.
TEST(MenuRules, WhatEachFirmAndWindowShows)
{
    TMenuInput noFirm;
    // With a printer present, the disabled preview and print of the "no firm" case come from
    // having no window to print, not from the printer.
    noFirm.HasPrinter = true;
    // Starts from a window that does have a basic report, so the missing printer is the only
    // reason left for disabling preview and print. The input after it reverses this: the printer
    // is there and the report is not.
    TMenuInput noPrinter = Agenda(5);
    noPrinter.HasPrinter = false;
    TMenuInput noReport = Agenda(5);
    noReport.ChildHasBasicReport = false;
    TMenuInput other = Firm("J");
    other.Child = TActiveChild::Other;
    other.ChildInBaseSize = true;
    other.ChildHasBasicReport = true;
    // In an agenda window the same 5 enables and checks miKombinovany; here the item must stay
    // disabled and unchecked.
    other.ViewMode = 5; // not an agenda window: its view mode means nothing
    // Two of the three toolbars are on and the agenda one stays off, so flags swapped between the
    // menu items would be noticed.
    TMenuInput toolbars = noFirm;
    toolbars.FunkceVisible = true;
    toolbars.NavigatorVisible = true;
    // A type other than "H", "J" and "P": the firm counts as open, so its settings and the forms
    // are offered, but no books are.
    TMenuInput unknownType = Firm("X");
    TMenuInput closing = Agenda(5);
    // While the main window is going, the view and toolbar items are left untouched ("-"), yet the
    // items that depend on the firm are still set.
    closing.MainBeingDestroyed = true;
    // No firm is open here, which shows that the users' item follows the administrator flag and
    // not the firm.
    TMenuInput administrator = noFirm;
    administrator.Administrator = true;

    // Neighbouring cases are best read against each other. miLDph is shown for "J" with VAT and
    // hidden without it, while the household has VAT on and still hides it, so there the type
    // decides. Going from view mode 4 to 5 moves the check from miSeznam to miKombinovany. In mode
    // 2 miSeznam is checked although disabled, and the matching toolbar button's check is left
    // alone.
    const TCase cases[] = {
        {"no firm", noFirm,
         {{"miSoubor", "shown", "-"}, {"miKancelar", "shown", "-"}, {"miOstatni", "shown", "-"},
          {"miOkno", "shown", "-"}, {"miNapoveda", "shown", "-"}, {"miUcetnictvi", "shown", "0"},
          {"miNakup", "shown", "0"}, {"miProdej", "shown", "0"}, {"miSklady", "shown", "0"},
          {"miMajetek", "shown", "0"}, {"miMzdy", "shown", "0"}, {"miNastroje", "shown", "0"},
          // "&Kancelář" keeps only the calendar and the calculator
          {"miTiskopisy", "shown", "0"}, {"miKancelarSep1", "shown", "0"}, {"miLAdresy", "shown", "0"},
          {"miKancelarSep2", "shown", "0"}, {"miKJizdy", "shown", "0"}, {"miKSpotreby", "shown", "0"},
          {"miKancelarSep3", "shown", "0"}, {"miKSeznamy", "shown", "0"}, {"miGKalendar", "shown", "-"},
          {"miKalkulacka", "shown", "-"},
          // "Os&tatní": the program settings and the program-wide lists
          {"miFirmaNastaveni", "shown", "0"}, {"miNastaveniProgramu", "shown", "-"}, {"miUdrzba", "shown", "0"},
          {"miZalohovani", "shown", "0"}, {"miObnova", "shown", "0"}, {"miOstatniSep1", "shown", "0"},
          {"miLDoklRady", "shown", "0"}, {"miLVykony", "shown", "0"}, {"miOSeznamySep", "shown", "0"},
          {"miGTexty", "shown", "-"}, {"miGFinUrad", "shown", "-"}, {"miOSeznamy", "shown", "-"},
          {"miUzivatele", "shown", "0"}, {"miUzivateleSep", "shown", "0"}, {"miHlaseni", "shown", "0"},
          {"miOknoSep", "shown", "0"}, {"miStanice", "shown", "1"}, {"miImport", "shown", "1"},
          {"miFirmy", "caption", "&Firmy"}, {"miFirmy", "hint", "Otevřít správce firem"},
          {"miNahled", "enabled", "0"}, {"miTisk", "enabled", "0"},
          // the agenda buttons hidden, the backup button disabled
          {"tbbLPokladna", "shown", "0"}, {"tbbLAdresy", "shown", "0"}, {"tbbUCDenik", "shown", "0"},
          {"tbbSCenik", "shown", "0"}, {"tbbTiskopisy", "shown", "0"}, {"tbbUUctovyRozvrh", "shown", "0"},
          {"tbbZalohovaniDat", "enabled", "0"}, {"tbbParFirmy", "enabled", "0"},
          {"tbbJinaFirma", "enabled", "1"}, {"tbbJinaFirma", "hint", "Otevřít správce firem (Ctrl+F)"},
          {"tbbVzory", "enabled", "0"}, {"miKombinovany", "enabled", "0"}, {"miSeznam", "checked", "0"},
          {"miZakladniVelikost", "enabled", "0"}, {"miUsporadat", "enabled", "0"},
          {"miPanelNavigace", "checked", "0"}}},

        {"a household", Firm("H", true),
         {{"miUcetnictvi", "shown", "1"}, {"miHlaseni", "shown", "1"}, {"miOknoSep", "shown", "1"}, {"miLPokladna", "caption", "&Hotovost"},
          {"miLPokladna", "hint", "Otevřít evidenci hotovostních plateb"},
          {"miLPZ", "caption", "Plán&ované příjmy a výdaje"}, {"miLPZ", "hint", "Otevřít plánované příjmy a výdaje"},
          {"miCDenikH", "shown", "1"}, {"miCDenik", "shown", "0"}, {"miUDenik", "shown", "0"},
          {"miCUzavOp", "shown", "0"}, {"miLDruhy", "shown", "1"}, {"miLDruhy", "caption", "D&ruhy příjmů a výdajů"},
          {"miLDruhy", "hint", "Otevřít seznam druhů příjmů a výdajů"},
          {"miLSloupce", "caption", "Skupi&ny příjmů a výdajů"}, {"miLVykony", "caption", "&Činnosti"},
          {"miLVykony", "hint", "Otevřít seznam činností"}, {"miLZakazky", "caption", "Osob&y"},
          {"miLZakazky", "hint", "Otevřít seznam osob"}, {"miLIntDokl", "shown", "0"},
          {"miLDph", "shown", "0"}, {"miDanPrijmy", "shown", "0"}, {"miUcetSep3", "shown", "0"},
          {"miUSeznamy", "shown", "0"}, {"miNakup", "shown", "0"}, {"miProdej", "shown", "0"},
          {"miSklady", "shown", "0"}, {"miMzdy", "shown", "0"}, {"miMajetek", "shown", "0"},
          {"miLSDph", "shown", "0"}, {"miLDoklRady", "shown", "1"}, {"miTiskopisy", "shown", "1"},
          {"tbbUCDenik", "shown", "1"},
          {"tbbUCDenik", "hint", "Otevřít účetní knihu se seznamem příjmů a výdajů (Ctrl+D)"},
          {"tbbLPokladna", "hint", "Otevřít evidenci hotovostních plateb (Ctrl+H)"},
          {"tbbLPZ", "hint", "Otevřít plánované příjmy a výdaje (Ctrl+O)"}, {"tbbSCenik", "shown", "0"},
          {"tbbZalohovaniDat", "enabled", "1"}, {"tbbParFirmy", "enabled", "1"},
          {"tbbParFirmy", "hint", "Otevřít nastavení firmy (Ctrl+I)"}}},

        {"single-entry books without VAT", Firm("J"),
         {{"miDanPrijmy", "shown", "1"}, {"miLDph", "shown", "0"}, {"miUcetSep3", "shown", "1"},
          {"miUSeznamy", "shown", "0"}, {"miCDenik", "shown", "1"}, {"miCDenikH", "shown", "0"},
          {"miCUzavOp", "shown", "1"}, {"miLPokladna", "caption", "&Pokladna"},
          {"miLDruhy", "caption", "D&ruhy účtování"}, {"miLSloupce", "caption", "Sloupce pe&něžního deníku"},
          {"miLVykony", "caption", "&Výkony"}, {"miLZakazky", "caption", "Zakázk&y"}, {"miLIntDokl", "shown", "1"},
          {"miNakup", "shown", "1"}, {"miSklady", "shown", "1"}, {"miLSDph", "shown", "1"},
          {"tbbUCDenik", "hint", "Otevřít peněžní deník, seznam příjmů a výdajů (Ctrl+D)"},
          {"tbbSCenik", "shown", "1"}, {"tbbSCenik", "hint", "Ceník, seznam položek pro fakturaci"},
          {"tbbSVystaveneFaktury", "hint", "Otevřít faktury vystavené odběratelům (Ctrl+K)"},
          {"tbbSPrijateObjednavky", "shown", "1"}, {"tbbUUctovyRozvrh", "shown", "0"}}},

        {"single-entry books with VAT", Firm("J", true),
         {{"miLDph", "shown", "1"}, {"miDanPrijmy", "shown", "1"}, {"miUcetSep3", "shown", "1"}}},

        {"double-entry books", Firm("P"),
         {{"miUDenik", "shown", "1"}, {"miUSeznamy", "shown", "1"}, {"miLDruhy", "shown", "0"},
          {"miLSloupce", "shown", "0"}, {"miCDenik", "shown", "0"}, {"miCUzavOp", "shown", "0"},
          {"miLDph", "shown", "0"}, {"tbbUUctovyRozvrh", "shown", "1"}, {"tbbUUctovyRozvrh", "hint", "Účtový rozvrh"},
          {"tbbUCDenik", "shown", "1"},
          {"tbbUCDenik", "hint", "Otevřít účetní deník, seznam účetních případů (Ctrl+D)"}}},

        {"a firm of an unknown type", unknownType,
         {{"miUcetnictvi", "shown", "0"}, {"miNakup", "shown", "0"}, {"miLDoklRady", "shown", "0"},
          {"miTiskopisy", "shown", "1"}, {"miFirmaNastaveni", "shown", "1"}, {"tbbUCDenik", "shown", "0"}}},

        {"no printer", noPrinter,
         {{"miNahled", "enabled", "0"}, {"miTisk", "enabled", "0"}, {"miNahled", "visible", "-"},
          {"tbbSPreviewZakladniSestava", "enabled", "0"}}},
        {"a printer and a window with its basic report", Agenda(5),
         {{"miNahled", "enabled", "1"}, {"miTisk", "enabled", "1"}, {"tbbSPreviewZakladniSestava", "enabled", "1"},
          {"tbbSPreviewZakladniSestava", "hint", "Otevřít náhled sestavy před tiskem (F6)"}}},
        {"a window without a basic report", noReport, {{"miNahled", "enabled", "0"}, {"miTisk", "enabled", "0"}}},

        {"an agenda window, detail only", Agenda(1),
         {{"miNastroje", "shown", "1"}, {"miKombinovany", "enabled", "0"}, {"miSeznam", "enabled", "0"},
          {"miKombinovany", "checked", "0"}, {"miSeznam", "checked", "0"}, {"tbbNPohledSeznam", "enabled", "0"},
          {"tbbNPohledSeznam", "checked", "-"}, {"tbbVzory", "enabled", "-"}}},
        {"an agenda window, grid only", Agenda(2),
         {{"miKombinovany", "enabled", "0"}, {"miSeznam", "enabled", "0"}, {"miSeznam", "checked", "1"},
          {"tbbNPohledSeznam", "checked", "-"}}},
        {"an agenda window, detail maximal", Agenda(3),
         {{"miKombinovany", "enabled", "1"}, {"miSeznam", "enabled", "1"}, {"miKombinovany", "checked", "0"},
          {"miSeznam", "checked", "0"}, {"tbbNPohledDefault", "checked", "0"}, {"tbbNPohledSeznam", "checked", "0"}}},
        {"an agenda window, grid maximal", Agenda(4),
         {{"miSeznam", "checked", "1"}, {"miKombinovany", "checked", "0"}, {"tbbNPohledSeznam", "enabled", "1"},
          {"tbbNPohledSeznam", "checked", "1"}, {"tbbNPohledDefault", "checked", "0"}}},
        {"an agenda window, split", Agenda(5),
         {{"miKombinovany", "checked", "1"}, {"miSeznam", "checked", "0"}, {"tbbNPohledDefault", "enabled", "1"},
          {"tbbNPohledDefault", "checked", "1"},
          {"tbbNPohledDefault", "hint", "Zobrazit tabulku i formulář s detailem záznamu (F11)"},
          {"tbbNPohledSeznam", "hint", "Zobrazit tabulku přes celé okno (F11)"},
          {"miZakladniVelikost", "enabled", "1"}, {"miZakladniVelikost", "checked", "0"},
          {"tbbNDefaultSize", "checked", "0"}}},
        {"an agenda window being destroyed", Agenda(5, true),
         {{"miKombinovany", "enabled", "0"}, {"miKombinovany", "checked", "0"}, {"tbbNPohledDefault", "enabled", "0"},
          {"tbbNPohledDefault", "checked", "-"}}},
        {"another window in its base size", other,
         {{"miNastroje", "shown", "0"}, {"miKombinovany", "enabled", "0"}, {"miKombinovany", "checked", "0"},
          {"miZakladniVelikost", "enabled", "1"}, {"miZakladniVelikost", "checked", "1"},
          {"miUsporadat", "enabled", "1"}, {"tbbNDefaultSize", "enabled", "1"}, {"tbbNDefaultSize", "checked", "1"},
          {"tbbNDefaultSize", "hint", "Nastavit základní velikost okna (Ctrl+F11)"}, {"tbbVzory", "enabled", "0"},
          {"miNahled", "enabled", "1"}}},
        {"the toolbars shown", toolbars,
         {{"miPanelFunkci", "checked", "1"}, {"miPanelAgend", "checked", "0"}, {"miPanelNavigace", "checked", "1"}}},
        {"the administrator logged on: the users and their separator", administrator,
         {{"miUzivatele", "shown", "1"}, {"miUzivateleSep", "shown", "1"}, {"miHlaseni", "shown", "0"}}},
        {"the main window going", closing,
         {{"miKombinovany", "enabled", "-"}, {"miPanelFunkci", "checked", "-"}, {"miStanice", "shown", "1"},
          {"miUcetnictvi", "shown", "1"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TMenuState> states = ComputeMainMenus(c.input);
        // EXPECT lets the loop go on, so one run reports every mismatch of a case, each with its
        // item and property.
        for (const TExpect& e : c.expect)
            EXPECT_EQ(Actual(FindMenuState(states, e.name), e.prop), QString::fromUtf8(e.value))
                << e.name << " " << e.prop;
    }
}

// Compares the function pointers stored in the design table; no opener is called, so no display is
// needed.
TEST(MenuRules, TheJournalButtonOpensTheCashJournalForEveryType)
{
    // The double-entry journal item does nothing; the button still opens the
    // cash journal, under the double-entry hint.
    EXPECT_EQ(FindMenuDesign("tbbUCDenik")->Opener, &OpenCDenik);
    EXPECT_EQ(FindMenuDesign("miUDenik")->Opener, nullptr);
    EXPECT_EQ(FindMenuDesign("miCDenik")->Opener, &OpenCDenik);
    EXPECT_EQ(FindMenuDesign("miCDenikH")->Opener, &OpenCDenik);
    // The account classes open their own window, not the chart of accounts.
    EXPECT_EQ(FindMenuDesign("miUTridy")->Opener, &OpenLTridy);
    EXPECT_EQ(FindMenuDesign("miURozvrh")->Opener, &OpenLRozvrh);
}

// Under every firm a key opens one command at most: of the items shown (with
// their menus), no two share a shortcut.
TEST(MenuRules, NoShortcutIsHeldTwice)
{
    // The empty type stands for no firm and takes a default TMenuInput. VAT is on for the others,
    // so that the items depending on it are among those compared.
    for (const char* type : {"", "H", "J", "P"}) {
        SCOPED_TRACE(type);
        TMenuInput in = *type ? Firm(type, true) : TMenuInput{};
        // An agenda window in split view enables the view commands as well, which brings their
        // shortcuts into the comparison.
        in.Child = TActiveChild::Agenda;
        in.ViewMode = 5;
        const std::vector<TMenuState> states = ComputeMainMenus(in);
        QHash<QString, TMenuState> byName;
        for (const TMenuState& s : states)
            byName.insert(s.Name, s);
        // Combines rule and design: a flag the rules leave empty falls back to the designed value.
        // A name the rules do not mention gets a default state from the hash, so its design
        // decides alone.
        const auto shown = [&](const TMenuDesign& d) {
            const TMenuState s = byName.value(d.Name);
            return s.Visible.value_or(d.Visible) && s.Enabled.value_or(d.Enabled);
        };
        // Maps each shortcut to the item that holds it, so that a clash can name both items.
        QHash<QString, QString> holder;
        std::vector<bool> openMenus; // by depth: whether every menu above is shown
        for (const TMenuDesign& d : MainMenuDesign()) {
            // Leaves the loop instead of skipping the entry, so the test relies on the toolbars
            // coming after all the menus in the design list.
            if (d.Kind == TMenuKind::Toolbar || d.Kind == TMenuKind::Button)
                break;
            // Drops the menus that ended before this entry. A top menu at depth 0 empties the list
            // and adds itself, its items at depth 1 keep one flag, and a submenu among them adds a
            // second for its items at depth 2. The next entry at depth 1 cuts the list back to
            // one. Were a depth to skip a level, resize would fill the gap with false and the
            // entry would count as unreachable.
            openMenus.resize(d.Depth);
            const bool reachable = std::all_of(openMenus.begin(), openMenus.end(), [](bool b) { return b; })
                                   && shown(d);
            // The stored flag already includes the menus above, so everything under a hidden menu
            // is unreachable even if its own state is shown.
            if (d.Kind == TMenuKind::Menu)
                openMenus.push_back(reachable);
            // Items that cannot be reached may share a shortcut with a shown one, as alternatives
            // for different types of firm can.
            if (!reachable || d.ShortCut.isEmpty())
                continue;
            EXPECT_FALSE(holder.contains(d.ShortCut))
                << d.ShortCut.toStdString() << ": " << holder.value(d.ShortCut).toStdString() << " and "
                << d.Name.toStdString();
            holder.insert(d.ShortCut, d.Name);
        }
        // Guards against a loop that finds nothing and so passes: the journal's key must be held
        // for each of the three types, and by no item without a firm.
        EXPECT_EQ(holder.contains("Ctrl+D"), *type != 0);
    }
}

// Ties the rules to the design table by name. A misspelt name in the rules would otherwise match
// no item and have no effect that anyone notices.
TEST(MenuRules, EveryNameTheRulesSetIsDesigned)
{
    TMenuInput in = Firm("J", true);
    const std::vector<TMenuState> states = ComputeMainMenus(in);
    QSet<QString> seen;
    for (const TMenuState& s : states) {
        EXPECT_NE(FindMenuDesign(s.Name), nullptr) << s.Name.toStdString();
        // With a name set twice, the result would depend on which entry a reader takes; the hash
        // in the shortcut test keeps the last.
        EXPECT_FALSE(seen.contains(s.Name)) << s.Name.toStdString();
        seen.insert(s.Name);
    }
    for (const TMenuDesign& d : MainMenuDesign())
        if (!d.From.isEmpty()) {
            // From is optional, but when given it must name an item that exists in the same table.
            EXPECT_NE(FindMenuDesign(d.From), nullptr) << d.Name.toStdString();
        }
}

} // namespace

namespace {

// The names whose state differs between two inputs, with the property that differs.
QStringList Differences(const TMenuInput& a, const TMenuInput& b)
{
    // Both results are computed in full and matched by name, walking the first one. Captions,
    // hints and checks are not compared, so a change in those goes unreported.
    const std::vector<TMenuState> sa = ComputeMainMenus(a), sb = ComputeMainMenus(b);
    QStringList out;
    for (const TMenuState& s : sa) {
        const TMenuState t = FindMenuState(sb, s.Name);
        // No expected list contains a "visible" entry, so a right that hid an item instead of
        // disabling it would fail the test.
        if (s.Visible != t.Visible)
            out << s.Name + " visible";
        // " disabled" is written only when the second state holds an explicit false. Any other
        // change, including to an empty flag, gives " enabled?", which no expected list contains.
        if (s.Enabled != t.Enabled)
            out << s.Name + (t.Enabled == std::optional<bool>(false) ? " disabled" : " enabled?");
    }
    // Sorting makes the result independent of the order of the rules, so the expected lists must
    // be sorted too. Capitals come before small letters: "miLPZ" stands before "miLPokladna".
    out.sort();
    return out;
}

} // namespace

// Compares the menus of a user with all rights with those of a user lacking one, for the same
// firm. The lists are complete, so one item more or fewer fails.
TEST(MenuRules, WithoutTheRightsTheBooksAndTheFirmOverwritingCommandsAreDisabledInTheirPlaces)
{
    struct Case {
        const char* type;
        bool readsBooks;
        bool managesFirms;
        // The lists for "J" and "P" differ by type: miCDenik, miCUzavOp, miLDruhy and miLSloupce
        // appear only for "J", miUDenik and tbbUUctovyRozvrh only for "P". An item the type
        // already disables does not change when the right is taken away, so it must not be listed.
        QStringList disabled; // nothing else changes, and nothing hides
    } cases[] = {
        {"J", false, true,
         {"miCDenik disabled", "miCUzavOp disabled", "miLBanka disabled", "miLCenik disabled", "miLCeny disabled",
          "miLDoklRady disabled", "miLDph disabled", "miLDruhy disabled", "miLIntDokl disabled", "miLMeny disabled",
          "miLPZ disabled",
          "miLPokladna disabled", "miLPrevPrik disabled", "miLPrijateDokl disabled", "miLSDph disabled",
          "miLSloupce disabled", "miLStred disabled", "miLVydaneDokl disabled", "miLVykony disabled",
          "miLZakazky disabled", "miUAlgoritmy disabled", "miURozvrh disabled", "miUTridy disabled",
          "tbbLBankaVypisy disabled", "tbbLPZ disabled", "tbbLPokladna disabled", "tbbLPrevodniPrikazy disabled",
          "tbbSCenik disabled", "tbbSVystaveneFaktury disabled", "tbbUCDenik disabled"}},
        {"P", false, true,
         {"miLBanka disabled", "miLCenik disabled", "miLCeny disabled", "miLDoklRady disabled", "miLDph disabled",
          "miLIntDokl disabled",
          "miLMeny disabled", "miLPZ disabled", "miLPokladna disabled", "miLPrevPrik disabled",
          "miLPrijateDokl disabled", "miLSDph disabled", "miLStred disabled", "miLVydaneDokl disabled",
          "miLVykony disabled", "miLZakazky disabled", "miUAlgoritmy disabled", "miUDenik disabled",
          "miURozvrh disabled", "miUTridy disabled", "tbbLBankaVypisy disabled", "tbbLPZ disabled",
          "tbbLPokladna disabled", "tbbLPrevodniPrikazy disabled", "tbbSCenik disabled",
          "tbbSVystaveneFaktury disabled", "tbbUCDenik disabled", "tbbUUctovyRozvrh disabled"}},
        {"J", true, false,
         {"miImportOrbela5 disabled", "miImportRofa disabled", "miObnova disabled", "miUdrzba disabled",
          "miZalohovani disabled", "tbbZalohovaniDat disabled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.readsBooks ? "" : " without reading") +
                     (c.managesFirms ? "" : " without managing firms"));
        // Relies on the rights being granted by default in TMenuInput, as Firm does not set them.
        // VAT is on because miLDph would otherwise be disabled in both results and drop out of the
        // difference.
        const TMenuInput all = Firm(c.type, true);
        TMenuInput lacking = all;
        // Each case withholds one right and grants the other, so the two groups of commands are
        // checked apart.
        lacking.ReadsBooks = c.readsBooks;
        lacking.ManagesFirms = c.managesFirms;
        EXPECT_EQ(Differences(all, lacking), c.disabled);
        // Each is enabled again explicitly (not left as it was) for a user
        // who has the rights.
        const std::vector<TMenuState> states = ComputeMainMenus(all);
        // section takes the text before the first space, so "miCDenik disabled" becomes
        // "miCDenik". An empty flag does not equal true and fails here.
        for (const QString& d : c.disabled)
            EXPECT_EQ(FindMenuState(states, d.section(' ', 0, 0)).Enabled, std::optional<bool>(true)) << d.toStdString();
    }
}
