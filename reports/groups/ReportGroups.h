#pragma once
// The report groups: a fixed tree of folders under ReportsDir, each holding the
// definitions of its reports. Every agenda window names one group by its report
// key; through it the window finds its default report and the manager opens on
// its group.
//
// Which groups and reports the user sees depends on the open firm: a group
// shows for the organisation types it lists (all when it lists none) while a
// firm is open, or always when it is always shown; a group below a hidden one
// is hidden too. A report shows for the organisation types its flags name
// (every type when they name none) while a firm is open, or always when it is
// flagged "G".

#include "reports/defs/ReportRec.h"

#include <QString>

#include <memory>
#include <vector>

namespace orbela::reports {

// The open firm as the groups see it.
struct TFirmState {
    bool Open = false;
    QString Type;   // "H", "J" or "P"
    // The logged-in user may read the firm's books ("Číst data účetnictví").
    bool ReadsBooks = true;
};
// A firm is open with its firm record read, its organisation type, and
// whether the user may read its books.
TFirmState CurrentFirmState();

// The parts of a copy's name as the copy action proposes them.
struct TCopyNames {
    QString Prefix;
    QString Flags;
    QString Title;
};

class TReportGroup {
public:
    TReportGroup(QString name, QString caption, bool alwaysShown, QString firmTypes, TReportGroup* parent);
    TReportGroup(const TReportGroup&) = delete;
    TReportGroup& operator=(const TReportGroup&) = delete;

    QString Name;        // the folder, also the key windows use; empty for the root
    QString Caption;
    QString FirmTypes;   // organisation letters; empty: every type
    bool AlwaysShown = false;
    // The reports of the firm's books: shown only to a user who may read them.
    bool Books = false;
    TReportGroup* Parent = nullptr;
    // Sorted by CompareReports after a scan.
    std::vector<std::shared_ptr<TReportRec>> Reports;
    std::vector<std::unique_ptr<TReportGroup>> Groups;
    TReportRec* DefaultReport = nullptr;

    TReportGroup& AddGroup(const QString& name, const QString& caption, bool alwaysShown = false,
                           const QString& firmTypes = {});
    // The direct subgroups first, then each subgroup's tree in order. With
    // shownFor, a group the tree would not show (and all below it) takes no part.
    TReportGroup* FindGroup(const QString& name, const TFirmState* shownFor = nullptr);
    // This group's report (not a subgroup's) whose file name is fileName.
    TReportRec* FindReport(const QString& fileName) const;
    std::shared_ptr<TReportRec> SharedReport(const TReportRec* report) const;
    // Removes the report from this group or a subgroup; false when not found.
    bool RemoveReport(const TReportRec* report);
    // DefaultReport, else the first default a subgroup gives, in order.
    TReportRec* GetDefaultReport() const;
    // "Ucetnictvi/Banka"; empty for the root.
    QString GetPath() const;
    QString GetFolder() const;

    // Reads the definitions of the folder (a missing folder is an empty group),
    // sorts them and takes the last "#" report in that order as the default;
    // then scans the subgroups.
    void Scan();
    void ClearReports();
    void Rescan();

    bool MatchesFirmType(const TFirmState& firm) const;
    bool IsAlwaysShown() const { return AlwaysShown; }
    // This group and every group above it (the root aside) would show.
    bool IsShown(const TFirmState& firm) const;

    // The copy of report proposed: flags without "#"; the prefix incremented
    // (with "ZA" appended and incremented again while a report has it); the
    // title "Kopie " + title, or "Kopie(n) " + title from n = 2 while a report
    // has it.
    TCopyNames MakeCopyNames(const QString& prefix, const QString& flags, const QString& title) const;
};

// The report shows under its group for the firm.
bool IsReportShown(const TReportRec& report, const TFirmState& firm);
// The order of a group's reports: full definition paths in the program's Czech
// order, case counting.
bool CompareReports(const TReportRec& a, const TReportRec& b);

// The root of the tree (no name, no caption).
TReportGroup& ReportGroups();
// The record of the grid transcript: no file, a child of the root.
const std::shared_ptr<TReportRec>& TranscriptReport();
// Builds the fixed tree anew and scans it. The manager's tree is cleared
// first (GroupsHooks().BeforeRebuild).
void BuildReportGroups();

// The group of a report key among the groups shown for the open firm.
TReportGroup* FindShownGroup(const QString& key);

// What the windows hook into the groups' life.
struct TGroupsHooks {
    // Runs before the tree is freed: the manager forgets its nodes.
    std::function<void()> BeforeRebuild;
};
TGroupsHooks& GroupsHooks();

} // namespace orbela::reports
