/*
 * Describes the main window's menus and toolbars as a fixed table and computes their changing
 * state from a snapshot of the program. BuildDesign gives the starting texts, shortcuts, openers
 * and flags; BuildRules says which conditions change them. ComputeMainMenus runs the rules in
 * order through a TEvaluator, where a later rule may ask about items set by an earlier one and
 * falls back to the design for the rest. The result holds just the names that have rules, with
 * unset fields meaning no change. ReadFirmMenuInput fills the firm's part of the snapshot
 * beforehand.
 */
#include "shell/menus/MainMenus.h"
#include "shell/menus/MainCommands.h"
#include "data/global/Modules.h"
#include "data/modules/DataModule.h"
#include "lib/table/FTable.h"
#include "shell/forms/Openers.h"
#include "shell/startup/ProgramData.h"

#include <QHash>
#include <QStringList>

namespace orbela::shell {

namespace {

// Common base of the builders below. Fields it does not set, such as Visible, Enabled, Group and
// Opener, keep the defaults of TMenuDesign until a wrapper changes them. The texts are UTF-8
// literals, hence the explicit conversion.
TMenuDesign Entry(int depth, TMenuKind kind, const char* name, const char* caption, const char* shortCut,
                  const char* hint)
{
    TMenuDesign d;
    d.Depth = depth;
    d.Kind = kind;
    d.Name = QString::fromUtf8(name);
    d.Caption = QString::fromUtf8(caption);
    d.ShortCut = QString::fromUtf8(shortCut);
    d.Hint = QString::fromUtf8(hint);
    return d;
}

TMenuDesign Menu(int depth, const char* name, const char* caption, const char* hint)
{
    return Entry(depth, TMenuKind::Menu, name, caption, "", hint);
}

TMenuDesign Item(int depth, const char* name, const char* caption, const char* shortCut, const char* hint)
{
    return Entry(depth, TMenuKind::Item, name, caption, shortCut, hint);
}

// Separators are named because rules address them too: "miUcetSep3" is shown just when one of the
// items it sets apart is visible.
TMenuDesign Sep(int depth, const char* name)
{
    return Entry(depth, TMenuKind::Separator, name, "", "", "");
}

// A toolbar sits at depth 0, and the buttons that follow it in the table are at depth 1.
TMenuDesign Toolbar(const char* name, const char* caption, const char* hint)
{
    TMenuDesign d = Entry(0, TMenuKind::Toolbar, name, caption, "", hint);
    d.Visible = false; // shown by the user's settings
    return d;
}

// From names the menu item the button stands for and is empty for a button without one. The hint
// is mostly left empty here, because the button's rule takes it from the menu item while the
// program runs.
TMenuDesign Button(const char* name, const char* icon, const char* from, const char* hint = "")
{
    TMenuDesign d = Entry(1, TMenuKind::Button, name, "", "", hint);
    d.From = QString::fromUtf8(from);
    d.Icon = QString::fromUtf8(icon);
    return d;
}

// Changes a copy and returns it, like the other wrappers here. Each of them sets a single field of
// its own, so they can be nested in any order. The flag is just the starting value: a Show rule
// overrides it, as for "miUcetnictvi".
TMenuDesign Hidden(TMenuDesign d)
{
    d.Visible = false;
    return d;
}

// An item that is disabled here and has no rule stays so, as ComputeMainMenus then reports no
// state for it.
TMenuDesign Disabled(TMenuDesign d)
{
    d.Enabled = false;
    return d;
}

// Attaches the function that opens the item's window. A menu item and its toolbar button are given
// the same opener separately, so a change has to be made on both.
TMenuDesign Opens(TMenuDesign d, bool (*opener)())
{
    d.Opener = opener;
    return d;
}

// The two view items share group 1, and their conditions exclude each other: view mode 5 checks
// one, modes 2 and 4 the other. Entries with -1 are checked independently of one another.
TMenuDesign Grouped(TMenuDesign d, int group)
{
    d.Group = group;
    return d;
}

// The table is flat and the hierarchy lies in the order and the depth: the entries of a menu or
// toolbar follow it, one level deeper. Names must be unique, since the rules and FindMenuDesign
// address entries by name alone. Three items share Ctrl+D: "miCDenikH", "miCDenik" and "miUDenik".
// Their rules show them for firm types H, J and P, so at most one is visible at a time. A new item
// that should react to the firm or to the active window also needs a row in BuildRules.
std::vector<TMenuDesign> BuildDesign()
{
    return {
        // --- "&Soubor" ---------------------------------------------------------------------
        Menu(0, "miSoubor", "&Soubor", "Založení nové firmy, nastavení tiskárny, import dat"),
        Item(1, "miMapaProgramu", "&Mapa programu", "Ctrl+M", "Otevřít schéma programu s popisem funkcí"),
        Item(1, "miFirmy", "&Firmy", "Ctrl+F", "Otevřít správce firem"),
        Sep(1, "miSouborSep1"),
        Item(1, "miSestavy", "&Sestavy", "Ctrl+P", "Otevřít správce sestav"),
        Item(1, "miNahled", "&Náhled", "F6", "Otevřít náhled sestavy před tiskem"),
        Item(1, "miTisk", "&Tisk", "Alt+F6", "Vytisknout základní sestavu aktivního okna"),
        Sep(1, "miSouborSep2"),
        Menu(1, "miImport", "&Import", "Import dat z jiných programů"),
        Item(2, "miImportOrbela5", "&Orbela 5, 6 ...", "",
             "Otevřít dialog pro převod dat ze starších verzí Orbela 5, 6 pro DOS"),
        Item(2, "miImportRofa", "&ROFA'98, 99 ...", "",
             "Otevřít dialog pro převod dat z jednoduchého účetnictví ROFA'98, 99"),
        Sep(1, "miImportSep"),
        Item(1, "miKonec", "&Konec", "", "Ukončit program"),

        // --- "&Účetnictví" -----------------------------------------------------------------
        Hidden(Menu(0, "miUcetnictvi", "&Účetnictví", "Pokladna, banka, příkazy k úhradě, příjmy a výdaje")),
        Opens(Item(1, "miLPokladna", "&Pokladna", "Ctrl+H", "Otevřít evidenci hotovostních plateb"), OpenLPokladna),
        Opens(Item(1, "miLBanka", "&Bankovní výpisy", "Ctrl+B", "Otevřít bankovní výpisy"), OpenLBanka),
        Opens(Item(1, "miLPrevPrik", "P&říkazy k úhradě", "Ctrl+R", "Otevřít převodní příkazy bance"), OpenLPrevPrik),
        Opens(Item(1, "miLIntDokl", "&Interní doklady", "", "Otevřít ostatní účetní případy"), OpenLIntDokl),
        Opens(Item(1, "miLPZ", "P&ohledávky a závazky", "Ctrl+O", "Otevřít pohledávky a závazky"), OpenLPZ),
        Sep(1, "miUcetSep1"),
        Opens(Item(1, "miCDenikH", "Peněžní &deník", "Ctrl+D", "Otevřít účetní knihu se seznamem příjmů a výdajů"), OpenCDenik),
        Opens(Item(1, "miCDenik", "Peněžní &deník", "Ctrl+D", "Otevřít peněžní deník, seznam příjmů a výdajů"), OpenCDenik),
        Item(1, "miUDenik", "Účetní &deník", "Ctrl+D", "Otevřít účetní deník, seznam účetních případů"),
        Opens(Item(1, "miCUzavOp", "&Uzávěrkové operace", "", "Otevřít uzávěrkové operace"), OpenCUzavOp),
        Sep(1, "miUcetSep2"),
        Opens(Item(1, "miLDph", "DP&H", "",
             "Otevřít evidenci daně z přidané hodnoty, záznamní povinnost, daňové přiznání"), OpenLDph),
        Item(1, "miDanPrijmy", "D&aň z příjmů", "", "Otevřít přiznání k dani z příjmů"),
        Sep(1, "miUcetSep3"),
        Menu(1, "miUSeznamy", "&Seznamy", "Seznamy"),
        Opens(Item(2, "miURozvrh", "&Účtový rozvrh", "", "Účtový rozvrh"), OpenLRozvrh),
        Opens(Item(2, "miUTridy", "Účtové &třídy", "", "Seznam účtových tříd"), OpenLTridy),
        Item(2, "miUSouvztaznosti", "&Souvztažnosti", "", "Sbírka souvztažností"),
        Sep(2, "miUSeznamySep"),
        Opens(Item(2, "miUAlgoritmy", "Al&goritmy výkazů", "", "Algoritmy výpočtu výkazů"), OpenLAlgoritmy),
        Opens(Item(1, "miLDruhy", "D&ruhy účtování", "", "Otevřít seznam druhů účtování"), OpenLDruhy),
        Opens(Item(1, "miLSloupce", "Sloupce pe&něžního deníku", "", "Otevřít seznam sloupců peněžního deníku"), OpenLSloupce),

        // --- "&Nákup", "&Prodej" ---------------------------------------------------------------
        Hidden(Menu(0, "miNakup", "&Nákup", "Vystavené objednávky a přijaté faktury")),
        Item(1, "miVystObjednavky", "Vystavené &objednávky", "", "Otevřít vystavené objednávky dodavatelům"),
        Opens(Item(1, "miLPrijateDokl", "Přijaté &faktury", "", "Otevřít přijaté faktury od dodavatelů"), OpenLPrijateDokl),
        Hidden(Menu(0, "miProdej", "&Prodej", "Přijaté objednávky a vystavené faktury")),
        Item(1, "miPrijObjednavky", "Přijaté &objednávky", "", "Otevřít objednávky přijaté od odběratelů"),
        Opens(Item(1, "miLVydaneDokl", "Vystavené &faktury", "Ctrl+K", "Otevřít faktury vystavené odběratelům"), OpenLVydaneDokl),

        // --- "Skla&dy", "M&ajetek", "&Mzdy" ---------------------------------------------------
        Hidden(Menu(0, "miSklady", "Skla&dy", "Sklady")),
        Opens(Item(1, "miLCenik", "&Ceník", "", "Ceník, seznam položek pro fakturaci"), OpenLCenik),
        Disabled(Sep(1, "miSkladySep")),
        Menu(1, "miSSeznamy", "&Seznamy", ""),
        Item(2, "miSSkupiny", "S&kupiny položek", "", "Skupiny položek"),
        Opens(Item(2, "miLCeny", "&Tvorba cen", "", "Seznam typů cen"), OpenLCeny),
        Item(2, "miSSlevy", "S&levy", "", "Typy slev"),
        Disabled(Item(2, "miSSklady", "&Sklady", "", "")),
        Disabled(Item(2, "miSPohyby", "&Pohyby", "", "")),
        Disabled(Item(2, "miSVyrobniCisla", "&Výrobní čísla", "", "")),
        Hidden(Menu(0, "miMajetek", "M&ajetek", "Majetek")),
        Item(1, "miMInvesticni", "&Investiční majetek", "", ""),
        Item(1, "miMDrobny", "&Drobný majetek", "", ""),
        Sep(1, "miMajetekSep"),
        Item(1, "miMSeznamy", "&Seznamy", "", ""),
        Hidden(Menu(0, "miMzdy", "&Mzdy", "Mzdy")),
        Item(1, "miZPersonalistika", "&Personalistika", "", ""),
        Item(1, "miZMesicni", "&Měsíční mzdy", "", ""),
        Sep(1, "miMzdySep"),
        Menu(1, "miZSeznamy", "&Seznamy", ""),
        Disabled(Item(2, "miZPojistovny", "&Pojišťovny", "", "")),
        Disabled(Item(2, "miZOdvody", "&Odvody", "", "")),
        Disabled(Item(2, "miZSkladby", "Skl&adby", "", "")),
        Disabled(Item(2, "miZPrace", "Pr&áce", "", "")),
        Disabled(Item(2, "miZStavy", "&Stavy", "", "")),
        Disabled(Item(2, "miZPracoviste", "P&racoviště", "", "")),
        Disabled(Item(2, "miZFunkce", "&Funkce", "", "")),
        Disabled(Item(2, "miZVzdelani", "&Vzdělaní", "", "")),
        Disabled(Item(2, "miZPlatoveTridy", "P&latové třídy", "", "")),
        Disabled(Item(2, "miZKalendar", "Plá&novací kalendář", "", "")),
        Disabled(Item(2, "miZPlatidla", "Pla&tidla", "", "")),

        // --- "&Kancelář" ---------------------------------------------------------------------
        Menu(0, "miKancelar", "&Kancelář", "Správce tiskopisů daňové kanceláře, adresář, korespondence"),
        Item(1, "miTiskopisy", "&Tiskopisy", "Ctrl+T", "Otevřít správce tiskopisů, přiznání k daním, výkazů "),
        Sep(1, "miKancelarSep1"),
        Opens(Item(1, "miLAdresy", "&Adresář", "Ctrl+A", "Otevřít adresář firem, osob, úřadů a dalších organizací"), OpenLAdresy),
        Sep(1, "miKancelarSep2"),
        Opens(Item(1, "miKJizdy", "K&niha jízd", "", "Otevřít knihu jízd, vyúčtování cest"), OpenKJizdy),
        Opens(Item(1, "miKSpotreby", "S&potřeby", "", "Otevřít evidenci spotřeby elektřiny, plynu, vody, tepla ..."), OpenKSpotreby),
        Opens(Item(1, "miGKalendar", "&Kalendář", "", "Otevřít kalendář, termíny placení daní, svátky, úkoly ..."), OpenGKalendar),
        Item(1, "miKalkulacka", "Kalk&ulačka", "Ctrl+F5", "Otevřít kalkulačku"),
        Sep(1, "miKancelarSep3"),
        Menu(1, "miKSeznamy", "&Seznamy", "Seznamy"),
        Opens(Item(2, "miKAuta", "&Vozidla", "", "Otevřít seznam vozidel"), OpenKAuta),
        Opens(Item(2, "miKCesty", "&Opakované cesty", "", "Otevřít seznam opakovaných cest"), OpenKCesty),
        Sep(2, "miKSeznamySep"),
        Opens(Item(2, "miKTypySpotreb", "&Typy spotřeb", "", "Otevřít seznam spotřebovávaných energií nebo médií"), OpenKTypySpotreb),

        // --- "N&ástroje": filled from the active agenda window when it opens --------------------
        Hidden(Menu(0, "miNastroje", "N&ástroje", "Nástroje a funkce pro aktivní okno")),

        // --- "Os&tatní" ----------------------------------------------------------------------
        Menu(0, "miOstatni", "Os&tatní", "Nastavení parametrů programu a zpracovávané firmy"),
        Opens(Item(1, "miFirmaNastaveni", "&Nastavení firmy", "Ctrl+I", "Otevřít nastavení firmy"), OpenFirmaNastaveni),
        Sep(1, "miUzivateleSep"),
        Item(1, "miUzivatele", "&Uživatelé", "", "Otevřít seznam uživatelů programu a jejich přístupových práv"),
        Item(1, "miNastaveniProgramu", "Nastavení &programu", "", "Otevřít nastavení parametrů programu"),
        Sep(1, "miOstatniSep1"),
        Item(1, "miUdrzba", "&Údržba dat", "",
             "Otevřít dialog pro údržbu dat, kontrolu a opravu datových souborů a součtovaných údajů"),
        Item(1, "miZalohovani", "&Zálohování dat", "", "Otevřít průvodce pro vytvoření záložní kopie dat"),
        Item(1, "miObnova", "&Obnova dat", "", "Otevřít průvodce obnovou dat ze zálohy"),
        Sep(1, "miOstatniSep2"),
        Menu(1, "miOSeznamy", "&Seznamy", "Seznamy společné pro všechny agendy"),
        Opens(Item(2, "miLDoklRady", "&Řady dokladů", "", "Otevřít seznam dokladových řad"), OpenLDoklRady),
        Opens(Item(2, "miLSDph", "S&kupiny DPH", "", "Otevřít skupiny zdanitelných plnění daně z přidané hodnoty"), OpenLSDph),
        Opens(Item(2, "miLMeny", "&Měny", "", "Otevřít seznam cizích měn a jejich kurzů"), OpenLMeny),
        Opens(Item(2, "miLStred", "Míst&a", "", "Otevřít seznam míst"), OpenLStred),
        Opens(Item(2, "miLVykony", "&Výkony", "", "Otevřít seznam výkonů"), OpenLVykony),
        Opens(Item(2, "miLZakazky", "Zakázk&y", "", "Otevřít seznam zakázek"), OpenLZakazky),
        Sep(2, "miOSeznamySep"),
        Opens(Item(2, "miGTexty", "&Texty", "", "Otevřít seznam často používaných textů"), OpenGTexty),
        Opens(Item(2, "miGBanky", "&Banky", "", "Otevřít seznam peněžních ústavů"), OpenGBanky),
        Opens(Item(2, "miGObce", "&Obce", "", "Otevřít seznam obcí ČR"), OpenGObce),
        Opens(Item(2, "miGPravFrm", "Právní &formy", "", "Otevřít seznam právních forem fyzických a právnických osob"), OpenGPravFrm),
        Opens(Item(2, "miGFinUrad", "Fina&nční úřady", "", "Otevřít seznam finančních úřadů"), OpenGFinUrad),

        // --- "&Okno" (the open windows are listed below the items) ------------------------------
        Menu(0, "miOkno", "&Okno", "Okno"),
        Grouped(Item(1, "miKombinovany", "&Kombinovaný pohled", "", "Zobrazit tabulku i formulář s detailem záznamu"), 1),
        Grouped(Item(1, "miSeznam", "&Seznam", "", "Zobrazit tabulku přes celé okno"), 1),
        Grouped(Item(1, "miZakladniVelikost", "&Základní velikost", "Ctrl+F11", "Nastavit základní velikost okna"), -1),
        Menu(1, "miUsporadat", "&Uspořádat", "Změna uspořádání oken"),
        Item(2, "miSvisle", "&Svisle", "", "Uspořádat okna svisle"),
        Item(2, "miVodorovne", "&Vodorovně", "", "Uspořádat okna vodorovně"),
        Item(2, "miNaSebe", "&Na sebe", "", "Uspořádat okna na sebe"),
        Menu(1, "miPanely", "Pa&nely nástrojů", "Zobrazit nebo skrýt panely s nástroji"),
        Grouped(Item(2, "miPanelFunkci", "Panel &funkcí", "", "Zobrazit nebo skrýt panel funkcí"), -1),
        Grouped(Item(2, "miPanelAgend", "Panel &agend", "", "Zobrazit nebo skrýt panel agend"), -1),
        Grouped(Item(2, "miPanelNavigace", "Panel &navigace", "", "Zobrazit databázový navigátor"), -1),
        Sep(1, "miOknoSep"),
        Opens(Item(1, "miStanice", "S&tanice", "", "Otevřít seznam přihlášených stanic - počítačů v síti"), OpenGLogStanice),
        Opens(Hidden(Item(1, "miHlaseni", "&Hlášení", "", "Otevřít seznam chyb, varování, tipů")), ELsysMsgOpen),

        // --- "Nápo&věda" ---------------------------------------------------------------------
        Menu(0, "miNapoveda", "Nápo&věda", "Nápověda, objednávka programu"),
        Item(1, "miObsah", "&Obsah a rejstřík", "F1", "Otevřít obsah a rejstřík nápovědy"),
        Menu(1, "miPrectete", "&Přečtěte si", ""),
        Item(2, "miZprostredkovani", "&Zprostředkování objednávky", "", "Zobrazit podmínky zprostředkování objednávky"),
        Item(2, "miTiskopisObjednavky", "&Tiskopis objednávky ...", "", "Otevřít objednávku jako dokument programu WordPad."),
        Item(1, "miOAplikaci", "O &aplikaci ...", "", "Otevřít dialog O aplikaci"),

        // --- toolbars, in the order of the default row from the left ----------------------------
        Toolbar("tbFunkce", "Funkce", "Panel funkcí"),
        Button("tbbJinaFirma", "document-open", "miFirmy"),
        Button("tbbZalohovaniDat", "drive-harddisk", "miZalohovani"),
        Opens(Button("tbbParFirmy", "document-properties", "miFirmaNastaveni"), OpenFirmaNastaveni),
        Button("tbbNastPrg", "preferences-system", "miNastaveniProgramu"),
        Sep(1, "tbFunkceSep1"),
        Grouped(Button("tbbNPohledDefault", "view-restore", "miKombinovany"), 1),
        Grouped(Button("tbbNPohledSeznam", "format-justify-fill", "miSeznam"), 1),
        Grouped(Button("tbbNDefaultSize", "zoom-original", "miZakladniVelikost"), -1),
        Sep(1, "tbFunkceSep2"),
        Button("tbbSPreviewZakladniSestava", "document-print-preview", "miNahled"),
        Sep(1, "tbFunkceSep3"),
        Button("tbbVzory", "edit-paste", "", "Vložit nový záznam podle vzoru (Ctrl+Alt+V)"),

        Toolbar("tbAgendy", "Agendy", "Panel agend"),
        Opens(Hidden(Disabled(Button("tbbUUctovyRozvrh", "x-office-spreadsheet-template", "miURozvrh"))), OpenLRozvrh),
        Opens(Disabled(Button("tbbLPokladna", "accessories-calculator", "miLPokladna")), OpenLPokladna),
        Opens(Disabled(Button("tbbLBankaVypisy", "x-office-document", "miLBanka")), OpenLBanka),
        Opens(Disabled(Button("tbbLPrevodniPrikazy", "mail-send", "miLPrevPrik")), OpenLPrevPrik),
        Opens(Disabled(Button("tbbLPZ", "task-due", "miLPZ")), OpenLPZ),
        Opens(Disabled(Button("tbbUCDenik", "accessories-dictionary", "miCDenik")), OpenCDenik),
        Opens(Disabled(Button("tbbLAdresy", "x-office-address-book", "miLAdresy")), OpenLAdresy),
        Disabled(Button("tbbSPrijateObjednavky", "mail-read", "miPrijObjednavky")),
        Opens(Disabled(Button("tbbSVystaveneFaktury", "document-send", "miLVydaneDokl")), OpenLVydaneDokl),
        Opens(Disabled(Button("tbbSCenik", "x-office-spreadsheet", "miLCenik")), OpenLCenik),
        Disabled(Button("tbbTiskopisy", "printer", "miTiskopisy")),

        Toolbar("tbNavigator", "Navigátor", "Panel navigace"),
        Hidden(Disabled(Button("tbbNSpravcePohledu", "preferences-desktop", "", "Správce pohledů"))),
        Button("NvgFirst", "go-first", "", "První záznam (Ctrl+PgUp)"),
        Button("NvgPrior", "go-previous", "", "Předchozí záznam (PgUp ve formuláři, šipka nahoru v seznamu)"),
        Button("NvgNext", "go-next", "", "Následující záznam (PgDn ve formuláři, šipka dolů v seznamu)"),
        Button("NvgLast", "go-last", "", "Poslední záznam (Ctrl+PgDn)"),
        Button("NvgInsert", "list-add", "", "Nový záznam (Ctrl+Insert nebo Ctrl+N)"),
        Button("NvgDelete", "edit-delete", "", "Smazání záznamu (Ctrl+Delete)"),
        Button("NvgEdit", "accessories-text-editor", "", "Změna záznamu"),
        Button("NvgPost", "document-save", "", "Uložení záznamu (Ctrl+Enter)"),
        Button("NvgCancel", "edit-undo", "", "Zrušení provedených změn a obnova původního záznamu (Esc)"),
        Button("NvgRefresh", "view-refresh", "", "Znovu načtení záznamu z databáze (F9)"),
    };
}

// --- the rules -------------------------------------------------------------------------------------

enum class TCond {
    Always,
    Never,
    // Holds for an open firm of whatever type, unlike the conditions below, whose letters list the
    // accepted types.
    Firm,
    FirmPJH,
    FirmPJ,
    FirmHJ,
    FirmH,
    FirmJ,
    FirmP,
    FirmPJVat,  // and the firm pays VAT
    Printer,    // a printer, an active child and its basic report
    Agenda,     // an agenda window is active
    ViewModes,  // an agenda window not being destroyed, view mode neither 1 nor 2
    Child,      // an MDI child is active
    AnyShown,   // one of Refs is shown
    // For a button that should vanish when its menu item is disabled. AllVisible is the looser
    // form, which keeps the button in place and leaves the disabling to a separate condition.
    AllShown,   // every one of Refs is visible and enabled
    VisibleRef, // Refs[0] is visible
    EnabledRef, // Refs[0] is enabled
    Split,      // the active agenda window is split between detail and grid
    GridFills,  // its grid fills it
    BaseSize,   // the active child is in its base size
    Funkce,
    Agendy,
    Navigator,
    Administrator, // the administrator is logged on
    AllVisible,    // every one of Refs is visible
    ReadsBooks,    // the user may read the firm's books (right 7)
    ManagesFirms,  // the user may manage firms (right 0)
};

// One row of the rebuild: what it sets on one name, and from what.
struct TRule {
    explicit TRule(const char* name) : Name(QString::fromUtf8(name)) {}
    QString Name;
    // Sets both flags to the same value, so an item that is hidden is disabled as well. An empty
    // optional means the rule does not touch the field.
    std::optional<TCond> ShowWhen;   // visible and enabled
    std::optional<TCond> EnableWhen; // enabled only
    // Narrows what ShowWhen or EnableWhen decided, or the design's value where neither is given.
    // It can take the enabled flag away but not grant it.
    std::optional<TCond> DisableUnlessWhen; // disabled when false, else left alone
    std::optional<TCond> CheckWhen;
    bool CheckOnlyEnabled = false; // a toolbar button keeps its down state while disabled
    // One list serves all conditions of the row. The conditions used with DisableUnless and Check
    // read just the input, so in practice the list belongs to Show or Enable.
    QStringList Refs;
    // Texts by organisation type: for a household, otherwise.
    const char* CaptionH = nullptr;
    const char* HintH = nullptr;
    // Run tests this field and not CaptionH, so a household caption takes effect just together
    // with this one. Hint and HintH are paired in the same way.
    const char* Caption = nullptr;
    const char* Hint = nullptr;
    // The hint taken from the first shown of these items (the last when none
    // is), with the item's shortcut or, when set, this suffix.
    QStringList HintFrom;
    // Replaces the shortcut instead of joining it: the two view buttons show " (F11)", although
    // their menu items have no shortcut of their own.
    QString HintSuffix;
    // Marks the rows that Run skips while the main window is being destroyed.
    bool WindowMenu = false;

    // The setters return the row itself, so a row can be written as one chain; the vector copies
    // it before the temporary ends. Show and Enable both replace Refs, even with an empty list, so
    // after one that needs refs the other must not follow without them.
    TRule& Show(TCond c, QStringList refs = {}) { ShowWhen = c; Refs = std::move(refs); return *this; }
    TRule& Enable(TCond c, QStringList refs = {}) { EnableWhen = c; Refs = std::move(refs); return *this; }
    TRule& DisableUnless(TCond c) { DisableUnlessWhen = c; return *this; }
    // With onlyEnabled the check is computed just while the item is enabled, which Run tests after
    // the row's enabling conditions.
    TRule& Check(TCond c, bool onlyEnabled = false) { CheckWhen = c; CheckOnlyEnabled = onlyEnabled; return *this; }
    // Stores bare pointers, so the arguments must be string literals or otherwise outlive the
    // table. The household pair comes first.
    TRule& Texts(const char* captionH, const char* hintH, const char* caption, const char* hint)
    {
        CaptionH = captionH; HintH = hintH; Caption = caption; Hint = hint;
        return *this;
    }
    // List the items in order of preference: the first visible one supplies the hint, and the last
    // one is the fallback.
    TRule& From(QStringList items, QString suffix = {}) { HintFrom = std::move(items); HintSuffix = std::move(suffix); return *this; }
    TRule& InWindowMenu() { WindowMenu = true; return *this; }
};

// The order matters. A condition that looks at other items sees their state as computed so far, so
// a row must stand after the rows of the items in its Refs and HintFrom; placed earlier, it would
// read their design values instead. That is why the toolbar rows come last and "miUcetSep3"
// follows "miLDph" and "miDanPrijmy". Items without a row keep what the design says.
std::vector<TRule> BuildRules()
{
    using C = TCond;
    return {
        // 1. the print items, the import submenu and the firm manager
        TRule("miNahled").Enable(C::Printer),
        TRule("miTisk").Enable(C::Printer),
        TRule("miImport").Show(C::Always),
        TRule("miImportSep").Show(C::Always),
        // Commands that overwrite a whole firm's data: for the firm manager only.
        TRule("miImportOrbela5").Enable(C::ManagesFirms),
        TRule("miImportRofa").Enable(C::ManagesFirms),
        TRule("miFirmy").Texts("&Firmy", "Otevřít správce firem", "&Firmy", "Otevřít správce firem"),

        // 2. "&Účetnictví"
        TRule("miUcetnictvi").Show(C::FirmPJH),
        TRule("miLPokladna").Show(C::FirmPJH).Texts("&Hotovost", "Otevřít evidenci hotovostních plateb",
                                                     "&Pokladna", "Otevřít evidenci hotovostních plateb").DisableUnless(C::ReadsBooks),
        TRule("miLBanka").Show(C::FirmPJH).DisableUnless(C::ReadsBooks),
        TRule("miLPrevPrik").Show(C::FirmPJH).DisableUnless(C::ReadsBooks),
        TRule("miLIntDokl").Show(C::FirmPJ).DisableUnless(C::ReadsBooks),
        TRule("miLPZ").Show(C::FirmPJH).Texts("Plán&ované příjmy a výdaje", "Otevřít plánované příjmy a výdaje",
                                              "P&ohledávky a závazky", "Otevřít pohledávky a závazky").DisableUnless(C::ReadsBooks),
        TRule("miUcetSep1").Show(C::FirmPJH),
        TRule("miCDenikH").Show(C::FirmH).DisableUnless(C::ReadsBooks),
        TRule("miCDenik").Show(C::FirmJ).DisableUnless(C::ReadsBooks),
        TRule("miUDenik").Show(C::FirmP).DisableUnless(C::ReadsBooks),
        TRule("miCUzavOp").Show(C::FirmJ).DisableUnless(C::ReadsBooks),
        TRule("miLDph").Show(C::FirmPJVat).DisableUnless(C::ReadsBooks),
        TRule("miDanPrijmy").Show(C::FirmPJ),
        TRule("miUcetSep3").Show(C::AnyShown, {"miLDph", "miDanPrijmy"}),
        TRule("miUSeznamy").Show(C::FirmP),
        TRule("miURozvrh").Enable(C::ReadsBooks),
        TRule("miUTridy").Enable(C::ReadsBooks),
        TRule("miUAlgoritmy").Enable(C::ReadsBooks),
        TRule("miLDruhy").Show(C::FirmHJ).Texts("D&ruhy příjmů a výdajů", "Otevřít seznam druhů příjmů a výdajů",
                                                "D&ruhy účtování", "Otevřít seznam druhů účtování").DisableUnless(C::ReadsBooks),
        TRule("miLSloupce").Show(C::FirmHJ).Texts("Skupi&ny příjmů a výdajů", "Otevřít seznam skupin příjmů a výdajů",
                                                  "Sloupce pe&něžního deníku",
                                                  "Otevřít seznam sloupců peněžního deníku").DisableUnless(C::ReadsBooks),
        // "&Nákup", "&Prodej", "Skla&dy", "M&ajetek", "&Mzdy"
        TRule("miNakup").Show(C::FirmPJ),
        TRule("miProdej").Show(C::FirmPJ),
        TRule("miLPrijateDokl").Enable(C::ReadsBooks),
        TRule("miLVydaneDokl").Enable(C::ReadsBooks),
        TRule("miSklady").Show(C::FirmPJ),
        TRule("miLCenik").Enable(C::ReadsBooks),
        TRule("miLCeny").Enable(C::ReadsBooks),
        TRule("miMajetek").Show(C::FirmPJ),
        TRule("miMzdy").Show(C::FirmPJ),
        // "&Kancelář"
        TRule("miTiskopisy").Show(C::Firm),
        TRule("miKancelarSep1").Show(C::Firm),
        TRule("miLAdresy").Show(C::Firm),
        TRule("miKancelarSep2").Show(C::Firm),
        TRule("miKJizdy").Show(C::Firm),
        TRule("miKSpotreby").Show(C::Firm),
        TRule("miKancelarSep3").Show(C::Firm),
        TRule("miKSeznamy").Show(C::Firm),
        TRule("miKAuta").Show(C::Firm),
        TRule("miKCesty").Show(C::Firm),
        // "N&ástroje"
        TRule("miNastroje").Show(C::Agenda),

        // 3. "Os&tatní"
        TRule("miFirmaNastaveni").Show(C::Firm).Texts("&Nastavení firmy", "Otevřít nastavení firmy",
                                                      "&Nastavení firmy", "Otevřít nastavení firmy"),
        // Only the administrator reaches the users and their passwords.
        TRule("miUzivateleSep").Show(C::Administrator),
        TRule("miUzivatele").Show(C::Administrator),
        TRule("miOstatniSep1").Show(C::Firm),
        TRule("miUdrzba").Show(C::Firm).DisableUnless(C::ManagesFirms),
        TRule("miZalohovani").Show(C::Firm).DisableUnless(C::ManagesFirms),
        TRule("miObnova").Show(C::Firm).DisableUnless(C::ManagesFirms),
        TRule("miLDoklRady").Show(C::FirmPJH).DisableUnless(C::ReadsBooks),
        TRule("miLSDph").Show(C::FirmPJ).DisableUnless(C::ReadsBooks),
        TRule("miLMeny").Show(C::FirmPJH).DisableUnless(C::ReadsBooks),
        TRule("miLStred").Show(C::FirmPJH).DisableUnless(C::ReadsBooks),
        TRule("miLVykony").Show(C::FirmPJH).Texts("&Činnosti", "Otevřít seznam činností", "&Výkony",
                                                  "Otevřít seznam výkonů").DisableUnless(C::ReadsBooks),
        TRule("miLZakazky").Show(C::FirmPJH).Texts("Osob&y", "Otevřít seznam osob", "Zakázk&y",
                                                   "Otevřít seznam zakázek").DisableUnless(C::ReadsBooks),
        TRule("miOSeznamySep").Show(C::FirmPJH),

        // 4. "&Okno"
        // The check messages window lists a firm's stored messages: reachable
        // wherever a firm is open (hidden, it could only be restored at start).
        TRule("miOknoSep").Show(C::Firm),
        TRule("miHlaseni").Show(C::Firm),
        TRule("miStanice").Show(C::Always),
        TRule("miKombinovany").Enable(C::ViewModes).Check(C::Split).InWindowMenu(),
        TRule("miSeznam").Enable(C::ViewModes).Check(C::GridFills).InWindowMenu(),
        TRule("miZakladniVelikost").Enable(C::Child).Check(C::BaseSize).InWindowMenu(),
        TRule("miUsporadat").Enable(C::Child).InWindowMenu(),
        TRule("miPanelFunkci").Check(C::Funkce).InWindowMenu(),
        TRule("miPanelAgend").Check(C::Agendy).InWindowMenu(),
        TRule("miPanelNavigace").Check(C::Navigator).InWindowMenu(),

        // 5. "Agendy"
        TRule("tbbUUctovyRozvrh").Show(C::AllShown, {"miUSeznamy"}).DisableUnless(C::ReadsBooks).From({"miURozvrh"}),
        TRule("tbbLPokladna").Show(C::AllVisible, {"miLPokladna"}).DisableUnless(C::ReadsBooks).From({"miLPokladna"}),
        TRule("tbbLBankaVypisy").Show(C::AllVisible, {"miLBanka"}).DisableUnless(C::ReadsBooks).From({"miLBanka"}),
        TRule("tbbLPrevodniPrikazy").Show(C::AllVisible, {"miLPrevPrik"}).DisableUnless(C::ReadsBooks).From({"miLPrevPrik"}),
        TRule("tbbLPZ").Show(C::AllVisible, {"miLPZ"}).DisableUnless(C::ReadsBooks).From({"miLPZ"}),
        TRule("tbbUCDenik").Show(C::AnyShown, {"miCDenik", "miUDenik", "miCDenikH"}).DisableUnless(C::ReadsBooks)
            .From({"miCDenik", "miUDenik", "miCDenikH"}),
        TRule("tbbLAdresy").Show(C::Firm).From({"miLAdresy"}),
        TRule("tbbSPrijateObjednavky").Show(C::AllShown, {"miSklady", "miPrijObjednavky"}).From({"miPrijObjednavky"}),
        TRule("tbbSVystaveneFaktury").Show(C::AllVisible, {"miSklady", "miLVydaneDokl"}).DisableUnless(C::ReadsBooks)
            .From({"miLVydaneDokl"}),
        TRule("tbbSCenik").Show(C::AllVisible, {"miSklady", "miLCenik"}).DisableUnless(C::ReadsBooks).From({"miLCenik"}),
        TRule("tbbTiskopisy").Show(C::EnabledRef, {"miTiskopisy"}).From({"miTiskopisy"}),

        // 6. "Funkce"
        TRule("tbbJinaFirma").Enable(C::Always).From({"miFirmy"}),
        TRule("tbbZalohovaniDat").Enable(C::EnabledRef, {"miZalohovani"}).From({"miZalohovani"}),
        TRule("tbbParFirmy").Enable(C::VisibleRef, {"miFirmaNastaveni"}).From({"miFirmaNastaveni"}),
        TRule("tbbNastPrg").Enable(C::Always).From({"miNastaveniProgramu"}),
        TRule("tbbNPohledDefault").Enable(C::EnabledRef, {"miKombinovany"}).Check(C::Split, true)
            .From({"miKombinovany"}, QStringLiteral(" (F11)")),
        TRule("tbbNPohledSeznam").Enable(C::EnabledRef, {"miSeznam"}).Check(C::GridFills, true)
            .From({"miSeznam"}, QStringLiteral(" (F11)")),
        TRule("tbbNDefaultSize").Enable(C::Child).Check(C::BaseSize, true).From({"miZakladniVelikost"}),
        TRule("tbbSPreviewZakladniSestava").Enable(C::AllShown, {"miNahled"}).From({"miNahled"}),
        // The active agenda window's templates decide while one is active.
        TRule("tbbVzory").DisableUnless(C::Agenda),
    };
}

// Works for a single pass: states_ starts empty and collects what the rules set, and the queries
// on items look there first and in the design second.
class TEvaluator {
public:
    explicit TEvaluator(const TMenuInput& in) : in_(in) {}

    // Within a row the steps build on one another: show, enable, disable, check, texts. For
    // "miLPokladna" with a firm of type "J" and no right to the books, Show sets both flags to
    // true and DisableUnless then takes Enabled back, so the item stays visible but greyed.
    std::vector<TMenuState> Run(const std::vector<TRule>& rules)
    {
        for (const TRule& rule : rules) {
            // The test comes before StateOf, so a skipped name does not enter the result at all.
            // Later rows that refer to it, such as the toolbar's view buttons, then read its
            // design value.
            if (rule.WindowMenu && in_.MainBeingDestroyed)
                continue; // the window menu is left as it is while the main window goes
            // The reference points into the hash and would not survive an insertion. The helpers
            // called below are const and insert nothing, so it holds to the end of the row.
            TMenuState& s = StateOf(rule.Name);
            if (rule.ShowWhen) {
                const bool shown = Holds(*rule.ShowWhen, rule.Refs);
                s.Visible = shown;
                s.Enabled = shown;
            }
            if (rule.EnableWhen)
                s.Enabled = Holds(*rule.EnableWhen, rule.Refs);
            // Nothing is written when the condition holds: "tbbVzory" has no enabled value in the
            // result while an agenda window is active.
            if (rule.DisableUnlessWhen && !Holds(*rule.DisableUnlessWhen, rule.Refs))
                s.Enabled = false;
            // Enabled reads the value set a few lines above, so this step cannot move up. For a
            // disabled toolbar button Checked stays unset, which tells the caller to leave the
            // button's down state alone.
            if (rule.CheckWhen && (!rule.CheckOnlyEnabled || Enabled(rule.Name)))
                s.Checked = Holds(*rule.CheckWhen, rule.Refs);
            // The wording follows the organisation type: "miLVykony" reads "&Činnosti" for a
            // household and "&Výkony" otherwise, also when no firm is open.
            if (rule.Caption)
                s.Caption = QString::fromUtf8(Household() ? rule.CaptionH : rule.Caption);
            if (rule.Hint)
                s.Hint = QString::fromUtf8(Household() ? rule.HintH : rule.Hint);
            // Comes after the texts and would override them if a row had both.
            if (!rule.HintFrom.isEmpty())
                s.Hint = HintOf(rule.HintFrom, rule.HintSuffix);
        }
        std::vector<TMenuState> result;
        result.reserve(order_.size());
        // The hash has no useful order, so the names are taken from order_, which gives the states
        // in the order of the rules.
        for (const QString& name : order_)
            result.push_back(states_.value(name));
        return result;
    }

private:
    // Creates the entry on first use with just its name filled in. Further rows for the same name
    // would add to the same state and not produce a second one.
    TMenuState& StateOf(const QString& name)
    {
        if (!states_.contains(name)) {
            order_ << name;
            states_[name].Name = name;
        }
        return states_[name];
    }

    // Looks at the item's own flag and not at its parent menu. "miLCenik" counts as visible even
    // when "miSklady" is hidden, which is why the rows for the price list and invoice buttons name
    // the menu along with the item.
    bool Visible(const QString& name) const
    {
        const auto it = states_.constFind(name);
        // Two tests are needed: the item may have no state yet, or have one in which no rule has
        // set this field.
        if (it != states_.cend() && it->Visible)
            return *it->Visible;
        const TMenuDesign* d = FindMenuDesign(name);
        // A name found neither in the states nor in the design counts as hidden, so a misspelt ref
        // makes its condition false instead of failing.
        return d && d->Visible;
    }
    // Same lookup as Visible, with the same fallback. "miPrijObjednavky" has no rule, so its
    // design value is what the button for received orders sees.
    bool Enabled(const QString& name) const
    {
        const auto it = states_.constFind(name);
        if (it != states_.cend() && it->Enabled)
            return *it->Enabled;
        const TMenuDesign* d = FindMenuDesign(name);
        return d && d->Enabled;
    }
    bool Shown(const QString& name) const { return Visible(name) && Enabled(name); }

    // For "tbbUCDenik" and a firm of type "P", "miCDenik" is hidden and "miUDenik" visible, so the
    // button gets the hint of "miUDenik" followed by " (Ctrl+D)". The list must not be empty,
    // because last() needs an element; Run checks that before calling.
    QString HintOf(const QStringList& items, const QString& suffix) const
    {
        // Without a visible item the last one is used, so the button still has a hint.
        QString source = items.last();
        for (const QString& item : items)
            if (Visible(item)) {
                source = item;
                break;
            }
        const auto it = states_.constFind(source);
        const TMenuDesign* d = FindMenuDesign(source);
        // The hint computed by the source item's own rule comes first, so a household sees its own
        // wording on the button too.
        const QString hint = it != states_.cend() && it->Hint ? *it->Hint : (d ? d->Hint : QString());
        if (!suffix.isEmpty())
            return hint + suffix;
        // The shortcut is taken from the design, as no rule changes shortcuts.
        return HintWithShortCut(hint, d ? d->ShortCut : QString());
    }

    bool Household() const { return in_.FirmOpen && in_.TypOrganizace == QLatin1String("H"); }
    bool Type(const char* types) const
    {
        // The type is looked up as a substring of the accepted letters. Without the length test an
        // empty type would match every list, and "PJ" would match "PJH".
        return in_.FirmOpen && in_.TypOrganizace.size() == 1 && QLatin1String(types).contains(in_.TypOrganizace);
    }
    // The view conditions use this stricter test, so the view mode of a window that is just
    // closing is not consulted. TCond::Agenda does not make that distinction.
    bool LiveAgenda() const { return in_.Child == TActiveChild::Agenda && !in_.ChildBeingDestroyed; }

    // Has no side effects and reads just the input and the states computed so far. Conditions that
    // take no refs ignore the list.
    bool Holds(TCond c, const QStringList& refs) const
    {
        switch (c) {
        case TCond::Always: return true;
        case TCond::Never: return false;
        case TCond::Firm: return in_.FirmOpen;
        case TCond::FirmPJH: return Type("PJH");
        case TCond::FirmPJ: return Type("PJ");
        case TCond::FirmHJ: return Type("HJ");
        case TCond::FirmH: return Type("H");
        case TCond::FirmJ: return Type("J");
        case TCond::FirmP: return Type("P");
        case TCond::FirmPJVat: return Type("PJ") && in_.PlatDPH;
        case TCond::Printer:
            // All three parts are needed: a printer, an active child of whatever kind, and a basic
            // report in that child.
            return in_.HasPrinter && in_.Child != TActiveChild::None && in_.ChildHasBasicReport;
        case TCond::Agenda: return in_.Child == TActiveChild::Agenda;
        // In modes 1 and 2 the user cannot switch the view, so both view items are disabled; in
        // modes 4 and 5 both are enabled.
        case TCond::ViewModes: return LiveAgenda() && in_.ViewMode != 1 && in_.ViewMode != 2;
        case TCond::Child: return in_.Child != TActiveChild::None;
        // Tests visibility alone, so a visible but disabled item is enough. An empty list gives
        // false.
        case TCond::AnyShown:
            for (const QString& r : refs)
                if (Visible(r))
                    return true;
            return false;
        // An empty list gives true here and for AllVisible.
        case TCond::AllShown:
            for (const QString& r : refs)
                if (!Shown(r))
                    return false;
            return true;
        // value(0) gives an empty name when no ref was supplied; it matches no entry, so the
        // answer is false.
        case TCond::VisibleRef: return Visible(refs.value(0));
        case TCond::EnabledRef: return Enabled(refs.value(0));
        case TCond::Split: return LiveAgenda() && in_.ViewMode == 5;
        // Mode 2 counts as filled although ViewModes is false for it. The menu item is then
        // checked but disabled, while the toolbar button, checked just when enabled, gets no new
        // check state.
        case TCond::GridFills: return LiveAgenda() && (in_.ViewMode == 2 || in_.ViewMode == 4);
        case TCond::BaseSize: return in_.Child != TActiveChild::None && in_.ChildInBaseSize;
        case TCond::Funkce: return in_.FunkceVisible;
        case TCond::Agendy: return in_.AgendyVisible;
        case TCond::Navigator: return in_.NavigatorVisible;
        case TCond::Administrator: return in_.Administrator;
        // Ignores the enabled flag on purpose of the rows that use it: with "miLBanka" visible but
        // disabled for lack of the right to the books, "tbbLBankaVypisy" stays in the toolbar and
        // is disabled by its own DisableUnless.
        case TCond::AllVisible:
            for (const QString& r : refs)
                if (!Visible(r))
                    return false;
            return true;
        case TCond::ReadsBooks: return in_.ReadsBooks;
        case TCond::ManagesFirms: return in_.ManagesFirms;
        }
        // Not reached for the enumerators, which all return above.
        return false;
    }

    // Held by reference, so the input must outlive the evaluator.
    const TMenuInput& in_;
    QHash<QString, TMenuState> states_;
    // Grows together with states_ in StateOf, one name per entry.
    QStringList order_;
};

} // namespace

const std::vector<TMenuDesign>& MainMenuDesign()
{
    // Built on first use and not changed afterwards. FindMenuDesign keeps pointers to its
    // elements, so the vector must not be resized or rebuilt.
    static const std::vector<TMenuDesign> design = BuildDesign();
    return design;
}

// Returns nullptr for an unknown name. The pointer may be kept, since it leads into the constant
// table.
const TMenuDesign* FindMenuDesign(const QString& name)
{
    // The index is filled once from the table. Were a name used twice, the later entry would
    // replace the earlier one here.
    static const QHash<QString, const TMenuDesign*> byName = [] {
        QHash<QString, const TMenuDesign*> h;
        for (const TMenuDesign& d : MainMenuDesign())
            h.insert(d.Name, &d);
        return h;
    }();
    return byName.value(name, nullptr);
}

TMainCommandHooks& MainCommandHooks()
{
    // Created on the first call, so a library may assign its hooks from a static initialiser
    // whatever the order of initialisation. The reference is to the one shared object, and an
    // assignment replaces the previous hook.
    static TMainCommandHooks hooks;
    return hooks;
}

// "Otevřít správce firem" with "Ctrl+F" gives "Otevřít správce firem (Ctrl+F)". Without a shortcut
// the hint comes back unchanged, with no empty brackets.
QString HintWithShortCut(const QString& hint, const QString& shortCut)
{
    return shortCut.isEmpty() ? hint : hint + QStringLiteral(" (") + shortCut + QLatin1Char(')');
}

// The answer depends on the input alone: a fresh evaluator is made for every call and nothing
// carries over from the previous one. The caller applies the fields that are set and leaves the
// others as they are.
std::vector<TMenuState> ComputeMainMenus(const TMenuInput& input)
{
    // The rows do not depend on the input, so one table serves all calls.
    static const std::vector<TRule> rules = BuildRules();
    return TEvaluator(input).Run(rules);
}

// Searches in order and returns a copy, so the result stays valid after the list is gone.
TMenuState FindMenuState(const std::vector<TMenuState>& states, const QString& name)
{
    for (const TMenuState& s : states)
        if (s.Name == name)
            return s;
    // An unknown name gives a state with nothing but the name set, which can be handled like an
    // item that needs no change.
    TMenuState none;
    none.Name = name;
    return none;
}

// Fills just the three firm fields and leaves the rest of the input to the caller. It has to run
// before ComputeMainMenus, whose firm conditions rely on these values.
void ReadFirmMenuInput(TMenuInput& input)
{
    input.FirmOpen = IsFirmaOpen();
    input.TypOrganizace = data::CurrentTypOrganizace();
    // Reset first, because the input may carry the value of an earlier firm. It stays false when
    // the data module, an active "taFirma" table or the field is missing, and "miLDph" is then
    // hidden.
    input.PlatDPH = false;
    if (data::dmLModule)
        if (lib::TFTable* firma = data::dmLModule->FindTable(QStringLiteral("taFirma")); firma && firma->Active())
            if (db::TField* field = firma->FindField(QStringLiteral("PlatDPH")))
                input.PlatDPH = field->AsBoolean();
}

} // namespace orbela::shell
