/*
 * Keeps one program-wide tree of report groups and answers which part of it the open firm shows.
 * BuildReportGroups puts a new root in place, adds the fixed groups and scans their folders, so
 * pointers to groups of the former tree end there. A scan fills, sorts and picks a default for one
 * group after another, going down the tree. Visibility is not stored: it is worked out on each
 * call from a TFirmState, which CurrentFirmState reads from the running program.
 */
#include "reports/groups/ReportGroups.h"

#include "data/global/Modules.h"
#include "data/paths/Paths.h"
#include "ledger/modules/TdmL.h"
#include "lib/table/FTable.h"
#include "lib/utils/TextUtils.h"
#include "platform/db/Collation.h"
#include "shell/startup/ProgramData.h"
#include "shell/user/UserRights.h"

#include <algorithm>

namespace orbela::reports {

namespace {

// Gives the owning pointer itself, not the root, so that BuildReportGroups can swap the whole tree
// by one assignment. Before the first build the slot holds a bare root with no groups.
std::unique_ptr<TReportGroup>& RootSlot()
{
    static std::unique_ptr<TReportGroup> root = std::make_unique<TReportGroup>(QString(), QString(), false, QString(), nullptr);
    return root;
}

// The record is shared: whoever copied the pointer keeps the former record alive when a rebuild
// puts a new one here.
std::shared_ptr<TReportRec>& TranscriptSlot()
{
    static std::shared_ptr<TReportRec> transcript = std::make_shared<TReportRec>(QString(), QString());
    return transcript;
}

// Names repeat in the tree, so shownFor decides which one is found. "Banka" stands under
// DomaciUcetnictvi and Ucetnictvi: without a firm state the first one wins, while for a firm of
// type "J" whose books the user may read, DomaciUcetnictvi takes no part and Ucetnictvi/Banka is
// returned.
TReportGroup* FindIn(TReportGroup& group, const QString& name, const TFirmState* shownFor)
{
    const auto takesPart = [&](const TReportGroup& g) { return !shownFor || g.MatchesFirmType(*shownFor) || g.IsAlwaysShown(); };
    for (const auto& g : group.Groups)
        if (takesPart(*g) && g->Name == name)
            return g.get();
    for (const auto& g : group.Groups)
        if (takesPart(*g))
            if (TReportGroup* found = FindIn(*g, name, shownFor))
                return found;
    return nullptr;
}

} // namespace

TFirmState CurrentFirmState()
{
    TFirmState s;
    // dmL is tested before it is used, and the type is read only once the firm table is active;
    // otherwise Type stays empty.
    s.Open = shell::IsFirmaOpen() && ledger::dmL && ledger::dmL->taFirma().Active();
    if (s.Open)
        s.Type = data::CurrentTypOrganizace();
    s.ReadsBooks = shell::UserHasRight(shell::rights::CistDataUcetnictvi);
    return s;
}

// --- TReportGroup ----------------------------------------------------------------------------------

TReportGroup::TReportGroup(QString name, QString caption, bool alwaysShown, QString firmTypes, TReportGroup* parent)
    : Name(std::move(name)), Caption(std::move(caption)), FirmTypes(std::move(firmTypes)), AlwaysShown(alwaysShown),
      Parent(parent)
{
}

TReportGroup& TReportGroup::AddGroup(const QString& name, const QString& caption, bool alwaysShown,
                                     const QString& firmTypes)
{
    // The vector owns its groups through pointers, so the returned reference stays valid when more
    // siblings are added. BuildReportGroups relies on this.
    Groups.push_back(std::make_unique<TReportGroup>(name, caption, alwaysShown, firmTypes, this));
    return *Groups.back();
}

TReportGroup* TReportGroup::FindGroup(const QString& name, const TFirmState* shownFor)
{
    return FindIn(*this, name, shownFor);
}

TReportRec* TReportGroup::FindReport(const QString& fileName) const
{
    for (const auto& r : Reports)
        if (r->GetFileName() == fileName)
            return r.get();
    return nullptr;
}

// Turns a plain pointer into a shared owner by comparing addresses through the whole subtree. A
// caller that keeps the result keeps the record alive over a Rescan.
std::shared_ptr<TReportRec> TReportGroup::SharedReport(const TReportRec* report) const
{
    for (const auto& r : Reports)
        if (r.get() == report)
            return r;
    for (const auto& g : Groups)
        if (auto r = g->SharedReport(report))
            return r;
    return nullptr;
}

bool TReportGroup::RemoveReport(const TReportRec* report)
{
    const auto it = std::find_if(Reports.begin(), Reports.end(), [&](const auto& r) { return r.get() == report; });
    if (it != Reports.end()) {
        // DefaultReport does not own its record, so it is cleared before the erase, which may free
        // that record.
        if (DefaultReport == report)
            DefaultReport = nullptr;
        Reports.erase(it);
        return true;
    }
    return std::any_of(Groups.begin(), Groups.end(), [&](const auto& g) { return g->RemoveReport(report); });
}

TReportRec* TReportGroup::GetDefaultReport() const
{
    if (DefaultReport)
        return DefaultReport;
    // Goes down each subgroup's tree fully before the next, so a default deep in the first
    // subgroup wins over one directly in the second.
    for (const auto& g : Groups)
        if (TReportRec* r = g->GetDefaultReport())
            return r;
    return nullptr;
}

QString TReportGroup::GetPath() const
{
    // The root ends the recursion with an empty path, which is why a top group gives its bare name
    // with no slash in front.
    if (!Parent)
        return QString();
    const QString above = Parent->GetPath();
    return above.isEmpty() ? Name : above + QLatin1Char('/') + Name;
}

QString TReportGroup::GetFolder() const
{
    const QString path = GetPath();
    return path.isEmpty() ? data::ReportsDir() : data::ReportsDir() + QLatin1Char('/') + path;
}

// Appends to Reports without emptying it, so it suits a fresh or cleared group; a second scan in a
// row would list every report twice. Rescan clears first for that reason.
void TReportGroup::Scan()
{
    DefaultReport = nullptr;
    const QString path = GetPath();
    for (const QString& file : DefinitionFileNames(GetFolder()))
        Reports.push_back(std::make_shared<TReportRec>(path, file));
    std::stable_sort(Reports.begin(), Reports.end(),
                     [](const auto& a, const auto& b) { return CompareReports(*a, *b); });
    // The directory lists in no stable order: the last flagged one in the
    // sorted order is the default, on every run alike.
    for (const auto& r : Reports)
        if (r->IsDefault())
            DefaultReport = r.get();
    for (const auto& g : Groups)
        g->Scan();
}

// Drops the records but keeps the groups: a TReportGroup pointer survives a Rescan, a plain
// TReportRec pointer does not unless someone shares the record.
void TReportGroup::ClearReports()
{
    DefaultReport = nullptr;
    Reports.clear();
    for (const auto& g : Groups)
        g->ClearReports();
}

void TReportGroup::Rescan()
{
    ClearReports();
    Scan();
}

bool TReportGroup::MatchesFirmType(const TFirmState& firm) const
{
    // FirmTypes is searched as a set of letters: "JP" accepts "J" and "P" but not "H". The empty
    // type is refused explicitly because every string contains the empty one.
    return firm.Open && (!Books || firm.ReadsBooks) && (FirmTypes.isEmpty() || (!firm.Type.isEmpty() && FirmTypes.contains(firm.Type)));
}

bool TReportGroup::IsShown(const TFirmState& firm) const
{
    // Stops before the root, which is neither always shown nor matches while no firm is open;
    // testing it would then hide the always shown groups as well.
    for (const TReportGroup* g = this; g && g->Parent; g = g->Parent)
        if (!g->MatchesFirmType(firm) && !g->IsAlwaysShown())
            return false;
    return true;
}

// Prefix and title are made free separately, and only against the reports of this group, not those
// of its subgroups. With "Kopie X" and "Kopie(2) X" taken, the title "X" gives "Kopie(3) X".
TCopyNames TReportGroup::MakeCopyNames(const QString& prefix, const QString& flags, const QString& title) const
{
    const auto hasPrefix = [this](const QString& p) {
        return std::any_of(Reports.begin(), Reports.end(), [&](const auto& r) { return r->Prefix == p; });
    };
    const auto hasTitle = [this](const QString& t) {
        return std::any_of(Reports.begin(), Reports.end(), [&](const auto& r) { return r->Title == t; });
    };
    TCopyNames n;
    n.Flags = flags;
    // Without this a copy of the default report would carry the default flag too, and the next
    // scan could choose it.
    n.Flags.remove(QLatin1Char('#'));
    n.Prefix = lib::IncrementText(prefix);
    while (hasPrefix(n.Prefix))
        n.Prefix = lib::IncrementText(n.Prefix + QStringLiteral("ZA"));
    n.Title = QStringLiteral("Kopie ") + title;
    // The title is joined after arg has run, so a "%1" inside it is left as it is.
    for (int i = 2; hasTitle(n.Title); ++i)
        n.Title = QStringLiteral("Kopie(%1) ").arg(i) + title;
    return n;
}

// --- the tree ------------------------------------------------------------------------------------

bool IsReportShown(const TReportRec& report, const TFirmState& firm)
{
    // Speaks for the report alone; whether its group shows is a separate question, answered by
    // IsShown.
    return report.MatchesFirmType(firm.Open, firm.Type) || report.IsGlobal();
}

bool CompareReports(const TReportRec& a, const TReportRec& b)
{
    // Equal paths give false, as the strict ordering of std::stable_sort requires.
    return db::CompareCzech(a.GetPath(), b.GetPath(), false) < 0;
}

TReportGroup& ReportGroups() { return *RootSlot(); }

const std::shared_ptr<TReportRec>& TranscriptReport() { return TranscriptSlot(); }

TGroupsHooks& GroupsHooks()
{
    static TGroupsHooks hooks;
    return hooks;
}

void BuildReportGroups()
{
    // Must come before the assignment below, which frees the former groups. An unset hook is
    // skipped, since calling an empty std::function throws.
    if (GroupsHooks().BeforeRebuild)
        GroupsHooks().BeforeRebuild();
    RootSlot() = std::make_unique<TReportGroup>(QString(), QString(), false, QString(), nullptr);
    TranscriptSlot() = std::make_shared<TReportRec>(QString(), QString());
    TReportGroup& root = *RootSlot();

    TReportGroup& h = root.AddGroup(QStringLiteral("DomaciUcetnictvi"), QStringLiteral("Účetnictví"), false,
                                    QStringLiteral("H"));
    // Set on the top group only. Its subgroups need no mark of their own, because FindGroup and
    // IsShown do not get past a hidden parent.
    h.Books = true;
    h.AddGroup(QStringLiteral("Hotovost"), QStringLiteral("Hotovost"));
    h.AddGroup(QStringLiteral("Banka"), QStringLiteral("Banka"));
    h.AddGroup(QStringLiteral("PrikazyKUhrade"), QStringLiteral("Příkazy k úhradě"));
    h.AddGroup(QStringLiteral("PlanovanePrijmyVydaje"), QStringLiteral("Plánované příjmy a výdaje"));
    h.AddGroup(QStringLiteral("PenezniDenik"), QStringLiteral("Peněžní deník"));
    h.AddGroup(QStringLiteral("Druhy"), QStringLiteral("Druhy"));
    h.AddGroup(QStringLiteral("Skupiny"), QStringLiteral("Skupiny"));

    TReportGroup& u = root.AddGroup(QStringLiteral("Ucetnictvi"), QStringLiteral("Účetnictví"), false,
                                    QStringLiteral("JP"));
    u.Books = true;
    u.AddGroup(QStringLiteral("Pokladna"), QStringLiteral("Pokladna"));
    u.AddGroup(QStringLiteral("Banka"), QStringLiteral("Banka"));
    u.AddGroup(QStringLiteral("PrevodniPrikazy"), QStringLiteral("Převodní příkazy"));
    u.AddGroup(QStringLiteral("InterniDoklady"), QStringLiteral("Interní doklady"));
    // A narrower list than the parent's: a "P" firm sees Ucetnictvi but not this group.
    // PenezniDenik and UcetniDenik split the two types in the same way.
    u.AddGroup(QStringLiteral("PohledavkyZavazky"), QStringLiteral("Pohledávky a závazky"), false, QStringLiteral("J"));
    u.AddGroup(QStringLiteral("PenezniDenik"), QStringLiteral("Peněžní deník"), false, QStringLiteral("J"));
    u.AddGroup(QStringLiteral("UcetniDenik"), QStringLiteral("Účetní deník"), false, QStringLiteral("P"));
    u.AddGroup(QStringLiteral("Rozvaha"), QStringLiteral("Rozvaha"));
    u.AddGroup(QStringLiteral("Vysledovka"), QStringLiteral("Výsledovka"));

    TReportGroup& nakup = root.AddGroup(QStringLiteral("Nakup"), QStringLiteral("Nákup"), false, QStringLiteral("JP"));
    nakup.Books = true;
    nakup.AddGroup(QStringLiteral("VydaneObjednavky"), QStringLiteral("Vydané objednávky"));
    nakup.AddGroup(QStringLiteral("PrijateFaktury"), QStringLiteral("Přijaté faktury"));

    TReportGroup& prodej = root.AddGroup(QStringLiteral("Prodej"), QStringLiteral("Prodej"), false, QStringLiteral("JP"));
    prodej.Books = true;
    prodej.AddGroup(QStringLiteral("PrijateObjednavky"), QStringLiteral("Přijaté objednávky"));
    prodej.AddGroup(QStringLiteral("VydaneFaktury"), QStringLiteral("Vydané faktury"));

    // Books stays false here, so a user without the right to read the books still sees this group.
    root.AddGroup(QStringLiteral("Sklady"), QStringLiteral("Sklady"), false, QStringLiteral("JP"));

    // An empty type list admits every organisation type, but still only while a firm is open.
    TReportGroup& k = root.AddGroup(QStringLiteral("Kancelar"), QStringLiteral("Kancelář"));
    k.AddGroup(QStringLiteral("KnihaJizd"), QStringLiteral("Kniha jízd"));
    k.AddGroup(QStringLiteral("Spotreby"), QStringLiteral("Spotřeby"));
    k.AddGroup(QStringLiteral("Kalendar"), QStringLiteral("Kalendář"));
    k.AddGroup(QStringLiteral("KSeznamy"), QStringLiteral("Seznamy"));

    TReportGroup& a = root.AddGroup(QStringLiteral("Adresar"), QStringLiteral("Adresář"));
    a.AddGroup(QStringLiteral("Stitky"), QStringLiteral("Štítky"));
    a.AddGroup(QStringLiteral("Obalky"), QStringLiteral("Obálky"));

    // The one group of this tree that shows with no firm open.
    root.AddGroup(QStringLiteral("GSeznamy"), QStringLiteral("Seznamy"), true);

    // Comes last because a scan reaches only the groups that already exist.
    root.Scan();
}

// The firm state is taken anew on each call, so the same key can lead to another group after a
// different firm is opened. Gives nullptr when no shown group has the key; the pointer is good
// until the next BuildReportGroups.
TReportGroup* FindShownGroup(const QString& key)
{
    const TFirmState firm = CurrentFirmState();
    return ReportGroups().FindGroup(key, &firm);
}

} // namespace orbela::reports
