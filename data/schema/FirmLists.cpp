/*
 * Keeps the starting code lists as literal texts and turns them into TFirmList records on request.
 * The functions ending in Texts describe the lists, Build passes each description through the
 * delivered-list setters in the order table, fields, rows, and FirmTemplateLists chooses which set
 * to build. FirmStartLists then lays a kind's lists over the common ones, and ListsOfGroup picks
 * out those of one group. Errors travel back as a text, empty on success, so a caller must test it
 * before using the lists. Nothing is remembered between calls.
 */
#include "data/schema/FirmLists.h"

#include <algorithm>

namespace orbela::schema {

namespace {

// One list as a list file would give it: the table, its fields separated by
// commas, and each row's values as texts.
struct TListText {
    // Used twice by Build: to set the list's table and as TFirmList::Group, by which ListsOfGroup
    // selects.
    TableGroup group;
    const char* table;
    const char* fields;
    // The cells stand in the order of the names in fields, one for each name. The pointers are not
    // owned, so they must point to texts that outlive the list, as string literals do.
    std::vector<std::vector<const char*>> rows;
};

// The document series of every agenda, numbered from 0001, with zero totals.
// A double-entry firm's cash and bank series book to their accounts.
TListText Series(bool accounts)
{
    // Only the values that differ between series; the first number and the zero totals are added
    // when the rows are built.
    struct TSeries {
        const char* rada;
        const char* nazev;
        const char* agenda;
        const char* typ;
        const char* mena;
        const char* ucet;
    };
    // The mena of each line must exist in Lmeny, and the accounts 211 and 221 in the chart of
    // DoubleEntryTexts. Series without an account leave it empty for both ways of bookkeeping.
    static const TSeries series[] = {
        {"P", "Pokladna", "P", "", "Kč", "211"},
        {"B", "Běžný účet", "B", "", "Kč", "221"},
        {"PP", "Příkazy k úhradě", "PP", "", "Kč", ""},
        {"PZ", "Pohledávky a závazky", "PZ", "", "Kč", ""},
        {"ID", "Interní doklady", "ID", "", "Kč", ""},
        {"PF", "Přijaté faktury", "PF", "F", "Kč", ""},
        {"VF", "Vydané faktury", "VF", "F", "Kč", ""},
    };
    TListText list{TableGroup::LS, "Ldoklady", "Rada, Nazev, PristiCislo, Agenda, TypDokladu, Mena, PS, Prijem, Vydej, Ucet",
                   {}};
    // The cells must follow the field names above. With accounts true the first row ends in "0",
    // "0", "0", "211"; with false its last cell is empty, because only the double-entry lists
    // include a chart.
    for (const TSeries& s : series)
        list.rows.push_back({s.rada, s.nazev, "0001", s.agenda, s.typ, s.mena, "0", "0", "0", accounts ? s.ucet : ""});
    return list;
}

// The kinds of a firm's documents: a single-entry firm's book to the columns
// of its journal, a double-entry firm's to their accounts.
TListText Kinds(bool accounts)
{
    // Each kind carries both bookings, the journal column and the pair of accounts, and the flag
    // decides which of them reaches the row.
    struct TKind {
        const char* druh;
        const char* nazev;
        const char* typDph;
        const char* sloupec;
        const char* smer;
        const char* md;
        const char* d;
    };
    // Each sloupec must be a column listed in SingleEntryTexts and each md and d an account listed
    // in DoubleEntryTexts. "PS" must stay, since the firm record in CommonTexts names it in
    // DruhPS.
    static const TKind kinds[] = {
        {"PS", "Počáteční stav", "", "20", "P", "211", "701"},
        {"TR", "Tržby za zboží", "U", "01", "P", "211", "604"},
        {"SL", "Tržby za služby", "U", "02", "P", "211", "602"},
        {"NA", "Nákup zboží", "P", "11", "V", "504", "211"},
        {"RE", "Provozní režie", "P", "12", "V", "518", "211"},
        {"PR", "Převod peněz", "", "20", "V", "261", "211"},
    };
    TListText list{TableGroup::LS, "Ldruhy", "Druh, Nazev, TypDPH, Sloupec, SmerPlatby, UcetMD, UcetD, Obrat, Rozpocet", {}};
    // The kind "TR" becomes column "01" with empty accounts for a single-entry firm, and an empty
    // column with "211" and "604" for a double-entry one.
    for (const TKind& k : kinds)
        list.rows.push_back({k.druh, k.nazev, k.typDph, accounts ? "" : k.sloupec, k.smer, accounts ? k.md : "",
                             accounts ? k.d : "", "0", "0"});
    return list;
}

// The series are given here without accounts; DoubleEntryTexts has its own Ldoklady, which
// replaces this one whole in FirmStartLists.
std::vector<TListText> CommonTexts()
{
    // The counters of the tables keyed by "Klic", at the first key; opening
    // the firm starts a missing one the same way.
    std::vector<std::vector<const char*>> counters;
    // The names are cell values here, written with their extension, unlike the table names of the
    // lists themselves. The key is one above the lowest 32-bit signed integer, so counting upwards
    // has nearly the whole range ahead of it.
    for (const char* table : {"LMemo.DB", "LBankap.DB", "Lpzp.DB", "LPrePrP.DB", "Kjizdy.DB", "KSpotreb.DB", "KtskpM.DB"})
        counters.push_back({table, "-2147483647"});
    // The agenda codes are the same seven that Series writes into its Agenda field, so a new
    // agenda has to be added in both places.
    return {
        {TableGroup::LL, "Lagendy", "Agenda, Nazev",
         {{"P", "Pokladna"}, {"B", "Banka"}, {"PP", "Příkazy k úhradě"}, {"PZ", "Pohledávky a závazky"},
          {"ID", "Interní doklady"}, {"PF", "Přijaté faktury"}, {"VF", "Vydané faktury"}}},
        {TableGroup::LL, "LKlice", "Nazev, DalsiHodnota", counters},
        // The firm record's defaults, which the new firm's own values
        // complete: documents are posted into the books as they are saved,
        // and the kind "PS" gives the opening balances.
        {TableGroup::LS, "LFirma", "Nazev, ImplZpusobUctovani, DruhPS", {{"", "A", "PS"}}},
        {TableGroup::LS, "Lmeny", "Mena, Nazev, Kurz, Mnozstvi, Stat, NazevStatu, EMU",
         {{"Kč", "Koruna česká", "1", "1", "CZ", "Česko", "0"},
          {"EUR", "Euro", "25", "1", "EU", "Eurozóna", "0"},
          {"USD", "Americký dolar", "23", "1", "US", "USA", "0"}}},
        {TableGroup::LS, "Lsdph", "TypDPH, Nazev, Plneni, Zahranicni",
         {{"U", "Uskutečněná plnění", "U", "0"}, {"P", "Přijatá plnění", "P", "0"}}},
        Series(false),
    };
}

// Neither of these tables is among the common lists, so FirmStartLists appends both.
std::vector<TListText> SingleEntryTexts()
{
    return {
        // The journal's columns are fixed: the firm cannot change them.
        {TableGroup::LS, "LSloupce", "Sloupec, Nazev, Typ, Obrat, PS, Rozpocet",
         {{"01", "Prodej zboží", "P", "0", "0", "0"},
          {"02", "Prodej služeb", "P", "0", "0", "0"},
          {"03", "Ostatní příjmy", "OP", "0", "0", "0"},
          {"11", "Nákup materiálu a zboží", "V", "0", "0", "0"},
          {"12", "Provozní režie", "V", "0", "0", "0"},
          {"13", "Ostatní výdaje", "OV", "0", "0", "0"},
          {"20", "Průběžné položky", "X", "0", "0", "0"}}},
        Kinds(false),
    };
}

// Every account of the chart begins with the digit of a class in Ltridy, as 504 does with "5". A
// new account needs its class there too.
std::vector<TListText> DoubleEntryTexts()
{
    return {
        Series(true),
        Kinds(true),
        {TableGroup::LS, "Ltridy", "Trida, Nazev, TypUctu",
         {{"0", "Dlouhodobý majetek", "R"},
          {"2", "Krátkodobý finanční majetek", "R"},
          {"3", "Zúčtovací vztahy", "R"},
          {"4", "Kapitálové účty a dlouhodobé závazky", "R"},
          {"5", "Náklady", "N"},
          {"6", "Výnosy", "V"},
          {"7", "Závěrkové a podrozvahové účty", "U"}}},
        {TableGroup::LS, "Lrozvrh", "Ucet, Nazev, TypUctu, Saldokontni, Danovy, PSMD, PSD, ObratMD, ObratD",
         {{"211", "Pokladna", "A", "0", "0", "0", "0", "0", "0"},
          {"221", "Bankovní účty", "A", "0", "0", "0", "0", "0", "0"},
          {"261", "Peníze na cestě", "A", "0", "0", "0", "0", "0", "0"},
          {"311", "Odběratelé", "A", "1", "0", "0", "0", "0", "0"},
          {"321", "Dodavatelé", "P", "1", "0", "0", "0", "0", "0"},
          {"343", "Daň z přidané hodnoty", "P", "0", "0", "0", "0", "0", "0"},
          {"411", "Základní kapitál", "P", "0", "0", "0", "0", "0", "0"},
          {"504", "Prodané zboží", "N", "0", "1", "0", "0", "0", "0"},
          {"518", "Ostatní služby", "N", "0", "1", "0", "0", "0", "0"},
          {"602", "Tržby z prodeje služeb", "V", "0", "1", "0", "0", "0", "0"},
          {"604", "Tržby za zboží", "V", "0", "1", "0", "0", "0", "0"},
          {"701", "Počáteční účet rozvažný", "U", "0", "0", "0", "0", "0", "0"}}},
    };
}

// The kinds are written out instead of taken from Kinds, because they use the household's own
// columns and give no VAT group or accounts. Each Sloupec value, "14" for example, must occur in
// the first list.
std::vector<TListText> HouseholdTexts()
{
    return {
        {TableGroup::LS, "LSloupce", "Sloupec, Nazev, Typ, Obrat, PS, Rozpocet",
         {{"01", "Mzdy a platy", "P", "0", "0", "0"},
          {"02", "Ostatní příjmy", "OP", "0", "0", "0"},
          {"11", "Bydlení a energie", "V", "0", "0", "0"},
          {"12", "Potraviny a domácnost", "V", "0", "0", "0"},
          {"13", "Doprava", "V", "0", "0", "0"},
          {"14", "Ostatní výdaje", "OV", "0", "0", "0"},
          {"20", "Převody a počáteční stavy", "X", "0", "0", "0"}}},
        {TableGroup::LS, "Ldruhy", "Druh, Nazev, Sloupec, SmerPlatby, Obrat, Rozpocet",
         {{"PS", "Počáteční stav", "20", "P", "0", "0"},
          {"MZ", "Mzda", "01", "P", "0", "0"},
          {"OP", "Ostatní příjmy", "02", "P", "0", "0"},
          {"BY", "Nájem a energie", "11", "V", "0", "0"},
          {"PO", "Potraviny a nákupy", "12", "V", "0", "0"},
          {"DO", "Doprava", "13", "V", "0", "0"},
          {"OV", "Ostatní výdaje", "14", "V", "0", "0"},
          {"PR", "Převod peněz", "20", "V", "0", "0"}}},
    };
}

// Stops at the first list that is refused. The lists finished before it and the partly filled one
// then remain in *lists, so the content is usable only when the answer is empty.
QString Build(const std::vector<TListText>& texts, std::vector<TFirmList>* lists)
{
    lists->clear();
    for (const TListText& text : texts) {
        TFirmList& list = lists->emplace_back();
        list.Group = text.group;
        list.List.FileName = QString::fromLatin1(text.table);
        // An empty text means success and must pass unchanged; putting the table's name before it
        // would turn every success into a failure.
        const auto fail = [&text](const QString& why) {
            return why.isEmpty() ? why : QStringLiteral("Seznam firmy %1: %2").arg(QLatin1String(text.table), why);
        };
        QString failure = fail(SetDeliveredListTable(&list.List, text.group, list.List.FileName));
        if (!failure.isEmpty())
            return failure;
        // The descriptions have a blank after each comma, which must be trimmed so that it does
        // not become part of a field name.
        QStringList fields = QString::fromLatin1(text.fields).split(QLatin1Char(','));
        for (QString& f : fields)
            f = f.trimmed();
        failure = fail(SetDeliveredListFields(&list.List, fields));
        if (!failure.isEmpty())
            return failure;
        // Raised before each use, so the first row is reported as 1.
        int line = 0;
        for (const std::vector<const char*>& row : text.rows) {
            QStringList cells;
            for (const char* cell : row)
                cells << QString::fromUtf8(cell);
            failure = fail(AddDeliveredListRow(&list.List, cells, ++line));
            if (!failure.isEmpty())
                return failure;
        }
    }
    return {};
}

} // namespace

// Each kind answered here needs its branch in FirmTemplateLists, otherwise asking for its lists
// ends in the error text.
QStringList FirmListKinds()
{
    return {QStringLiteral("J"), QStringLiteral("P"), QStringLiteral("H")};
}

// The kind is compared exactly, so "j" is not taken for "J" and gets the error text. A null
// QString counts as empty and gives the common lists.
QString FirmTemplateLists(const QString& kind, std::vector<TFirmList>* lists)
{
    if (kind.isEmpty())
        return Build(CommonTexts(), lists);
    if (kind == QLatin1String("J"))
        return Build(SingleEntryTexts(), lists);
    if (kind == QLatin1String("P"))
        return Build(DoubleEntryTexts(), lists);
    if (kind == QLatin1String("H"))
        return Build(HouseholdTexts(), lists);
    // Emptied here because Build, which otherwise does it, is not reached; the caller is not left
    // with lists of an earlier call.
    lists->clear();
    return QStringLiteral("Typ organizace „%1“ nemá seznamy firmy.").arg(kind);
}

QString FirmStartLists(const QString& kind, std::vector<TFirmList>* lists)
{
    // The kind's lists need a vector of their own, since FirmTemplateLists empties its target and
    // would discard the common ones.
    std::vector<TFirmList> own;
    QString failure = FirmTemplateLists(QString(), lists);
    if (failure.isEmpty())
        failure = FirmTemplateLists(kind, &own);
    if (!failure.isEmpty())
        return failure;
    for (TFirmList& list : own) {
        // A replaced list keeps its place and a new one goes to the end. For "P" the six common
        // lists become nine: Ldoklady is replaced, while Ldruhy, Ltridy and Lrozvrh are added.
        auto same = std::find_if(lists->begin(), lists->end(), [&list](const TFirmList& common) {
            return common.Group == list.Group && common.List.Table == list.List.Table;
        });
        if (same != lists->end())
            *same = std::move(list);
        else
            lists->push_back(std::move(list));
    }
    return {};
}

// Copies the lists and keeps their order. A group without lists, such as CS here, gives an empty
// vector.
std::vector<TDeliveredList> ListsOfGroup(const std::vector<TFirmList>& lists, TableGroup group)
{
    std::vector<TDeliveredList> result;
    for (const TFirmList& list : lists)
        if (list.Group == group)
            result.push_back(list.List);
    return result;
}

} // namespace orbela::schema
