/*
 * Holds the program map as one table of pages and functions, with the geometry and the conditions
 * that go with it. BuildPages fills the table once, on the first call of MapPages, and the lookups
 * and the page listing read that same instance. A function stores just a grid column and row;
 * MapTileRect turns them into pixels and MapCaptionRect derives the caption's place from the tile.
 * MapConditionHolds decides from the organisation type and the open-firm flag, and MapListedPages
 * applies it to the pages.
 */
#include "shell/map/MapPages.h"

namespace orbela::shell {

namespace {

using C = TMapCondition;

// What every page says about its grey pictures.
const QString kGreyNote = QStringLiteral(
    "\nŠedé obrázky znamenají, že není vybrána žádná firma nebo že funkce není pro vybranou firmu k dispozici. "
    "Firmu vyberete nebo založíte na listu Správa.");

// Joins the page's own sentence with the shared note, which begins with a line break and so starts
// on a new line of the hint. The note is a namespace-scope object, so the table must not be
// requested from another file's static initialiser, which could run before the note is
// constructed.
QString PageHint(const char* offers)
{
    return QString::fromUtf8(offers) + kGreyNote;
}

// A function's row reads name, caption, hint, condition, column, row. The order of the push_back
// calls is the order in which MapListedPages returns the pages. Page ids must keep their two
// leading characters "Id", because TMapPage::Name cuts off two characters without checking them. A
// function name need be unique just within its page: "Posta" occurs on three of them, and the page
// name in front keeps the picture names apart.
std::vector<TMapPage> BuildPages()
{
    std::vector<TMapPage> pages;
    // This page fills five columns. Column 4 starts at 36 + 4 * 112 = 484 and ends at 564, still
    // inside the page width of 580; a sixth column would start at 596, beyond the page.
    pages.push_back(
        {QStringLiteral("IdNakup"), QStringLiteral("Nákup"), QStringLiteral("Nákup"),
         PageHint("Nákup: dodavatelé, objednávky, příjem faktur a zboží, jejich úhrady a evidence majetku."),
         C::TypeJ,
         {
             {QStringLiteral("Dodavatele"), QStringLiteral("Dodavatelé"),
              QStringLiteral("Dodavatelé: adresy a údaje firem, od kterých nakupujete."), C::TypeJ, 0, 0},
             {QStringLiteral("Posta"), QStringLiteral("Pošta"),
              QStringLiteral("Pošta: korespondence s dodavateli. Funkce není k dispozici."), C::Never, 1, 0},
             {QStringLiteral("VystaveniObjednavky"), QStringLiteral("Vystavení\r\nobjednávky"),
              QStringLiteral("Vystavení objednávky: objednávka zboží nebo služeb u dodavatele."), C::TypeJ, 2, 0},
             {QStringLiteral("HotovostniUhrada"), QStringLiteral("Hotovostní\r\núhrada"),
              QStringLiteral("Hotovostní úhrada: zaplacení dodavateli v hotovosti z pokladny."), C::TypeJ, 3, 0},
             {QStringLiteral("InvesticniMajetek"), QStringLiteral("Investiční majetek"),
              QStringLiteral("Investiční majetek: evidence nakoupeného dlouhodobého majetku a jeho odpisů."),
              C::TypeJ, 4, 0},
             {QStringLiteral("DrobnyMajetek"), QStringLiteral("Drobný majetek"),
              QStringLiteral("Drobný majetek: evidence nakoupeného drobného majetku."), C::TypeJ, 0, 1},
             {QStringLiteral("PrijemFaktury"), QStringLiteral("Příjem faktury"),
              QStringLiteral("Příjem faktury: zápis přijaté faktury od dodavatele."), C::TypeJ, 1, 1},
             {QStringLiteral("UhradaPrevodnimPrikazem"), QStringLiteral("Úhrada převodním\r\npříkazem"),
              QStringLiteral("Úhrada převodním příkazem: zaplacení dodavateli z bankovního účtu."), C::TypeJ, 2, 1},
             {QStringLiteral("PrijemZbozi"), QStringLiteral("Příjem zboží"),
              QStringLiteral("Příjem zboží: zápis zboží přijatého na sklad."), C::TypeJ, 3, 1},
         }});
    // "HotovostniUhrada" is here as well as on the purchase page, with a different hint and place,
    // so a function has to be looked up through its page and not by its name alone.
    pages.push_back(
        {QStringLiteral("IdProdej"), QStringLiteral("Prodej"), QStringLiteral("Prodej"),
         PageHint("Prodej: odběratelé, ceník, objednávky, výdej zboží, vystavené faktury a jejich úhrady."),
         C::TypeJ,
         {
             {QStringLiteral("Odberatele"), QStringLiteral("Odběratelé"),
              QStringLiteral("Odběratelé: adresy a údaje firem, kterým prodáváte."), C::TypeJ, 0, 0},
             {QStringLiteral("Cenik"), QStringLiteral("Ceník"),
              QStringLiteral("Ceník: prodejní ceny zboží a služeb."), C::TypeJ, 1, 0},
             {QStringLiteral("Posta"), QStringLiteral("Pošta"),
              QStringLiteral("Pošta: korespondence s odběrateli. Funkce není k dispozici."), C::Never, 2, 0},
             {QStringLiteral("PrijemObjednavky"), QStringLiteral("Příjem\r\nobjednávky"),
              QStringLiteral("Příjem objednávky: zápis objednávky od odběratele."), C::TypeJ, 3, 0},
             {QStringLiteral("VydejZbozi"), QStringLiteral("Výdej zboží"),
              QStringLiteral("Výdej zboží: zápis zboží vydaného ze skladu odběrateli."), C::TypeJ, 0, 1},
             {QStringLiteral("VystaveniFaktury"), QStringLiteral("Vystavení faktury"),
              QStringLiteral("Vystavení faktury: faktura odběrateli za zboží nebo služby."), C::TypeJ, 1, 1},
             {QStringLiteral("HotovostniUhrada"), QStringLiteral("Hotovostní úhrada"),
              QStringLiteral("Hotovostní úhrada: příjem platby od odběratele v hotovosti do pokladny."), C::TypeJ, 2,
              1},
             {QStringLiteral("UhradaNaUcet"), QStringLiteral("Úhrada na účet"),
              QStringLiteral("Úhrada na účet: příjem platby od odběratele na bankovní účet."), C::TypeJ, 3, 1},
         }});
    // This page and the next carry the same tree caption and title. Their conditions, TypeH and
    // NotTypeH, are exact opposites, so one of the two is listed at any time and the tree does not
    // show the caption twice. Changing one condition requires the matching change of the other.
    pages.push_back(
        {QStringLiteral("IdEkonomika"), QStringLiteral("Účetnictví"), QStringLiteral("Účetnictví"),
         PageHint("Účetnictví domácnosti: hotovost, bankovní účty a úspory, plánované platby, peněžní deník a "
                  "spotřeby energií."),
         C::TypeH,
         {
             {QStringLiteral("PrijmyAVydajeVHotovosti"), QStringLiteral("Příjmy a výdaje \r\nv hotovosti"),
              QStringLiteral("Příjmy a výdaje v hotovosti: pokladní doklady domácnosti."), C::TypeH, 0, 0},
             {QStringLiteral("PlanovanePrijmyAVydaje"), QStringLiteral("Plánované příjmy\r\na výdaje"),
              QStringLiteral("Plánované příjmy a výdaje: pohledávky a závazky, které mají být zaplaceny."), C::TypeH,
              1, 0},
             {QStringLiteral("PrikazKUhrade"), QStringLiteral("Příkazy k úhradě"),
              QStringLiteral("Příkazy k úhradě: platby z bankovního účtu zadané bance."), C::TypeH, 2, 0},
             {QStringLiteral("BankovniUctyAUspory"), QStringLiteral("Bankovní účty a úspory"),
              QStringLiteral("Bankovní účty a úspory: bankovní výpisy a pohyby na účtech."), C::TypeH, 3, 0},
             {QStringLiteral("UcetniDenik"), QStringLiteral("Peněžní deník"),
              QStringLiteral("Peněžní deník: všechny příjmy a výdaje domácnosti v jednom přehledu."), C::TypeH, 0,
              1},
             {QStringLiteral("PrehledPrijmuAVydaju"), QStringLiteral("Přehled příjmů\r\na výdajů"),
              QStringLiteral("Přehled příjmů a výdajů: druhy příjmů a výdajů a jejich součty."), C::TypeH, 1, 1},
             {QStringLiteral("Spotreby"), QStringLiteral("Spotřeby"),
              QStringLiteral("Spotřeby: odečty měřidel elektřiny, plynu a vody."), C::TypeH, 2, 1},
         }});
    // The page is listed on NotTypeH while its functions need TypeJ. With no firm open, or with a
    // firm of type "P", the page therefore appears with all its functions inactive.
    pages.push_back(
        {QStringLiteral("IdEkonomika01"), QStringLiteral("Účetnictví"), QStringLiteral("Účetnictví"),
         PageHint("Účetnictví: pokladna, banka, peněžní deník, pohledávky a závazky, daně a uzávěrka."),
         C::NotTypeH,
         {
             {QStringLiteral("Pokladna"), QStringLiteral("Pokladna"),
              QStringLiteral("Pokladna: příjmové a výdajové pokladní doklady."), C::TypeJ, 0, 0},
             {QStringLiteral("PocatecniStavy"), QStringLiteral("Počáteční stavy"),
              QStringLiteral("Počáteční stavy: zůstatky pokladen, účtů a saldokonta na začátku roku."), C::TypeJ, 1,
              0},
             {QStringLiteral("UzaverkoveOperace"), QStringLiteral("Uzávěrkové\r\noperace"),
              QStringLiteral("Uzávěrkové operace: uzavření roku a převod zůstatků do dalšího."), C::TypeJ, 2, 0},
             {QStringLiteral("Banka"), QStringLiteral("Bankovní výpisy"),
              QStringLiteral("Bankovní výpisy: pohyby na bankovních účtech firmy."), C::TypeJ, 3, 0},
             {QStringLiteral("PenezniDenik"), QStringLiteral("Peněžní deník"),
              QStringLiteral("Peněžní deník: všechny příjmy a výdaje firmy v jednom přehledu."), C::TypeJ, 4, 0},
             {QStringLiteral("DanZPrijmu"), QStringLiteral("Daň z příjmů"),
              QStringLiteral("Daň z příjmů: podklady pro přiznání k dani z příjmů."), C::TypeJ, 0, 1},
             {QStringLiteral("OstatniUcetniOperace"), QStringLiteral("Ostatní účetní\r\noperace"),
              QStringLiteral("Ostatní účetní operace: interní doklady a opravy."), C::TypeJ, 1, 1},
             {QStringLiteral("PohledavkyAZavazky"), QStringLiteral("Pohledávky a\r\nzávazky"),
              QStringLiteral("Pohledávky a závazky: neuhrazené faktury a jiné doklady."), C::TypeJ, 2, 1},
             {QStringLiteral("DPH"), QStringLiteral("Daň z přidané\r\nhodnoty"),
              QStringLiteral("Daň z přidané hodnoty: přiznání k DPH a jeho podklady."), C::TypeJ, 3, 1},
         }});
    // The page is listed without a firm too, so the conditions are set function by function: the
    // calendar and the calculator work at any time, while the address book and the trip book need
    // an open firm.
    pages.push_back(
        {QStringLiteral("IdKancelar"), QStringLiteral("Kancelář"), QStringLiteral("Kancelář"),
         PageHint("Kancelář: adresář, kalendář s připomínkami, kalkulačka a kniha jízd."), C::Always,
         {
             {QStringLiteral("Adresar"), QStringLiteral("Adresář"),
              QStringLiteral("Adresář: adresy obchodních partnerů a známých vybrané firmy."), C::FirmOpen, 0, 0},
             {QStringLiteral("Kalendar"), QStringLiteral("Kalendář"),
              QStringLiteral("Kalendář: poznámky a připomínky ke dnům."), C::Always, 1, 0},
             {QStringLiteral("Kalkulacka"), QStringLiteral("Kalkulačka"),
              QStringLiteral("Kalkulačka: výpočty s páskou."), C::Always, 2, 0},
             {QStringLiteral("Posta"), QStringLiteral("Pošta"),
              QStringLiteral("Pošta: odeslaná a přijatá korespondence. Funkce není k dispozici."), C::Never, 0, 1},
             {QStringLiteral("KnihaJizd"), QStringLiteral("Kniha jízd"),
              QStringLiteral("Kniha jízd: jízdy vozidel vybrané firmy a jejich náklady."), C::FirmOpen, 1, 1},
             {QStringLiteral("Tiskopisy"), QStringLiteral("Tiskopisy"),
              QStringLiteral("Tiskopisy: formuláře k vyplnění a tisku. Funkce není k dispozici."), C::Never, 2, 1},
         }});
    // Listed in every state, because founding and choosing a firm must be reachable before any
    // firm is open. Three captions of this page are repeated in MapSubjectCaptions, so a change of
    // wording belongs in both places.
    pages.push_back(
        {QStringLiteral("IdSprava"), QStringLiteral("Správa"), QStringLiteral("Správa"),
         PageHint("Správa: nápověda, výběr a zavedení firmy, její nastavení, nastavení programu a zálohování dat."),
         C::Always,
         {
             {QStringLiteral("Napoveda"), QStringLiteral("Nápověda"),
              QStringLiteral("Nápověda: obsah a rejstřík nápovědy programu."), C::Always, 0, 0},
             {QStringLiteral("ZavedeniNoveDomacnosti"), QStringLiteral("Zavedení nové\nfirmy"),
              QStringLiteral("Zavedení nové firmy: průvodce založením nové firmy."), C::Always, 1, 0},
             {QStringLiteral("ZalohovaniDat"), QStringLiteral("Zálohování dat"),
              QStringLiteral("Zálohování dat: záloha dat vybrané firmy."), C::FirmOpen, 2, 0},
             {QStringLiteral("NastaveniProgramu"), QStringLiteral("Nastavení programu"),
              QStringLiteral("Nastavení programu: sdílené složky, chování formulářů a vzhled."), C::Always, 0, 1},
             {QStringLiteral("NastaveniDomacnosti"), QStringLiteral("Nastavení firmy"),
              QStringLiteral("Nastavení firmy: údaje a volby vybrané firmy."), C::FirmOpen, 1, 1},
             {QStringLiteral("VyberDomacnosti"), QStringLiteral("Výběr firmy"),
              QStringLiteral("Výběr firmy: seznam firem, ze kterého vyberete firmu pro práci."), C::Always, 2, 1},
         }});
    return pages;
}

constexpr int kPageWidth = 580;
constexpr int kPageHeight = 340;
constexpr int kTileWidth = 80;
constexpr int kTileHeight = 64;
// The pitch is the distance between the starts of neighbouring tiles: 112 leaves 32 pixels between
// tiles 80 wide.
constexpr int kPitchX = 112;
// Below a tile 64 high this leaves 70 pixels, which must hold the caption's gap and its 36 pixels
// of height. With two rows the lower caption ends at 308, inside the page height of 340.
constexpr int kPitchY = 134;
constexpr int kFirstX = 36;
// Must stay below the title, which ends at 10 + 40 = 50.
constexpr int kFirstY = 70;

} // namespace

// Compares the bare function name, without the page name and with case respected. The pointer
// leads into this page's vector, so it lasts as long as the page does and the vector is not
// changed.
const TMapFunction* TMapPage::Function(const QString& name) const
{
    for (const TMapFunction& f : Functions)
        if (f.Name == name)
            return &f;
    return nullptr;
}

const std::vector<TMapPage>& MapPages()
{
    // Built on first use and constant afterwards, which is what lets MapPage and
    // TMapPage::Function hand out pointers into it that callers may keep.
    static const std::vector<TMapPage> pages = BuildPages();
    return pages;
}

const TMapPage* MapPage(const QString& id)
{
    for (const TMapPage& page : MapPages())
        if (page.Id == id)
            return &page;
    return nullptr;
}

QSize MapPageSize()
{
    return {kPageWidth, kPageHeight};
}

// Column 2, row 1 gives x = 36 + 2 * 112 = 260 and y = 70 + 134 = 204. The column and row are not
// checked against the page size, so the table has to keep them within it.
QRect MapTileRect(const TMapFunction& function)
{
    return {kFirstX + function.Column * kPitchX, kFirstY + function.Row * kPitchY, kTileWidth, kTileHeight};
}

QRect MapCaptionRect(const TMapFunction& function)
{
    const QRect tile = MapTileRect(function);
    // Six pixels less than the pitch, so captions of neighbouring columns do not touch.
    const int width = kPitchX - 6;
    // QRect's center rounds down for an even width and its bottom is the last row inside the
    // rectangle. For the first tile, 36 to 115, the centre is 75 and the caption starts at 75 - 53
    // + 1 = 23 and ends at 128, which is 13 pixels beyond the tile on both sides; the 1 makes it
    // symmetrical. The top is 133 + 5 = 138, four free rows below the tile.
    return {tile.center().x() - width / 2 + 1, tile.bottom() + 5, width, 36};
}

QRect MapTitleRect()
{
    return {0, 10, kPageWidth, 40};
}

QString MapCaptionText(const QString& caption)
{
    QString text = caption;
    // Single "\n" breaks pass through unchanged, so both spellings in the table end up the same.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

// The type conditions look just at typOrganizace and not at firmOpen, so the caller must pass an
// empty type when no firm is open. An empty type fails TypeJ and TypeH but satisfies NotTypeH.
bool MapConditionHolds(TMapCondition condition, const QString& typOrganizace, bool firmOpen)
{
    switch (condition) {
    case C::Always:
        return true;
    case C::Never:
        return false;
    case C::FirmOpen:
        return firmOpen;
    case C::TypeJ:
        return typOrganizace == QLatin1String("J");
    case C::TypeH:
        return typOrganizace == QLatin1String("H");
    case C::NotTypeH:
        return typOrganizace != QLatin1String("H");
    }
    // Reached just by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new condition is not handled.
    return false;
}

// With no firm this gives IdEkonomika01, IdKancelar and IdSprava. Type "H" with an open firm gives
// IdEkonomika, IdKancelar and IdSprava, and type "J" gives IdNakup, IdProdej, IdEkonomika01,
// IdKancelar and IdSprava.
QStringList MapListedPages(const QString& typOrganizace, bool firmOpen)
{
    QStringList ids;
    for (const TMapPage& page : MapPages())
        if (MapConditionHolds(page.Listed, typOrganizace, firmOpen))
            ids << page.Id;
    return ids;
}

TMapSubjectCaptions MapSubjectCaptions()
{
    // The values are matched to the struct's fields by position, so their order here must follow
    // the declaration.
    return {QStringLiteral("Zavedení nové\nfirmy"), QStringLiteral("Nastavení firmy"), QStringLiteral("Výběr firmy")};
}

} // namespace orbela::shell
