#pragma once
// A search command: field = value pairs over one data source, with the case
// and whole-field options, run by the dataset's Locate over the whole dataset
// in its order and filter. Every search starts from the beginning and stops at
// the first match; nothing found leaves the record where it is. A search builds
// no filter text and no SQL: the data layer binds the values.
//
// The last commands of each data source are kept in the user ini (THledaniHist):
// the list section "<D>.sHist" ("Cnt", the names under "0", "1", …, "CntMax",
// "CS", "FC") and one section "<D>.sHist.<name>" per command ("Cnt", "N.Name",
// "N.Val", "CS", "FC"), D being the data source's component name. Users edit
// that file by hand, so everything read from it is taken defensively.
//
// The option bits are the dataset's locate options: bit 1 is "partial key",
// the opposite of the condition grid's "no partial compare" (TFFilter); the
// conversions to and from TFFilter translate.

#include "platform/db/DataSet.h"
#include "shell/views/Filters.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace orbela::ini {
class TIniFile;
}

namespace orbela::lib {
class TFFilter;
}

namespace orbela::shell {

class THledani;

struct THledaniNode {
    THledani* Hledani = nullptr;
    QString FieldName;
    QString Value; // as typed, not converted
};

// "<empty search command>": the display text of a command without pairs.
extern const QString kEmptySearchText;

class THledani {
public:
    // Named by the present time; not case-sensitive, not whole field. dataName
    // is the data source's component name (the history's sections).
    explicit THledani(db::TDataSource* dataSource, const QString& dataName = QString());
    THledani(const THledani&) = delete;
    THledani& operator=(const THledani&) = delete;

    db::TDataSource* DataSource = nullptr;
    QString DataName;
    db::TLocateOptions Options = 0;
    // "<", the date and time of creation or last change, ">".
    QString Name;

    int Count() const { return int(nodes_.size()); }
    const THledaniNode& Item(int i) const { return nodes_.at(size_t(i)); }
    void Clear() { nodes_.clear(); }
    THledaniNode& Add(const QString& fieldName, const QString& value);

    // Case-insensitive and partial key.
    void ResetOptions();
    bool CaseSensitive() const { return !(Options & db::loCaseInsensitive); }
    bool FullCompare() const { return !(Options & db::loPartialKey); }
    void SetOptions(bool caseSensitive, bool fullCompare);

    // One pair only, options reset.
    void SetSingle(const QString& fieldName, const QString& value);
    // The value of the first pair of that field name (exact case); nothing
    // when there is none.
    void SetValue(const QString& fieldName, const QString& value);
    // The other's options and copies of its pairs; named by the present time.
    void Assign(const THledani& other);
    // One pair per condition (operators and connectors dropped); the list's
    // case sensitivity and "no partial compare" become CaseSensitive and
    // FullCompare. Named by the present time.
    void AssignFFilter(const lib::TFFilter& filter);
    // One "=" condition per pair joined by "and", with these options; nullptr
    // without a dataset.
    std::unique_ptr<lib::TFFilter> ToFFilter() const;

    // True when a record was found; any error counts as not found.
    bool Locate();
    // No pairs, or the first pair has no field name.
    bool IsEmpty() const { return nodes_.empty() || nodes_.front().FieldName.isEmpty(); }
    // The same options and pairs (names and values compared exactly).
    bool Equals(const THledani& other) const;

    // For display only: Nazev='ABC', (Nazev='ABC')and(Mesto='Brno').
    QString GetExpression() const;
    // The expression, "; " and "(U,W)", "(W)", "(U)" or nothing; an empty
    // command reads kEmptySearchText.
    QString DisplayText() const;

    // The command's own section of the history.
    QString Section() const;
    // Appends the pairs read from the section (a missing section: none).
    void LoadFrom(const ini::TIniFile& ini);
    // Rewrites the section.
    void SaveTo(ini::TIniFile& ini) const;
    void EraseFrom(ini::TIniFile& ini) const;

    // "<13.12.2026 12:30:05>" of a moment (the program's Czech format).
    static QString NameOf(const QDateTime& moment);
    // The name one second after the moment it names (a name that names none:
    // one second after now).
    static QString NextName(const QString& name);
    // Named by the present time (the program's clock).
    void Rename();

private:
    bool IsQuoted(const QString& fieldName) const;

    std::vector<THledaniNode> nodes_;
};

// The search history of one data source, newest first: one line per entry,
// the entry's name.
class THledaniHist {
public:
    // CntMax 3, CS and FC false. The ini is the logged-in user's.
    explicit THledaniHist(const TFilterSource& source);

    db::TDataSource* DataSource = nullptr;
    QString DataName;
    QString IniFileName;
    bool CS = false;
    bool FC = false;

    int CntMax() const { return cntMax_; }
    // Taken when above 0 and different; the list is then trimmed.
    void SetCntMax(int n);

    int Count() const { return int(lines_.size()); }
    const QString& Strings(int i) const { return lines_.at(size_t(i)); }
    const QStringList& Lines() const { return lines_; }

    QString Section() const;
    void Load();
    // A new command loaded with line i's name, nullptr when there is no line i.
    std::unique_ptr<THledani> GetHledani(int i) const;
    // The command becomes the newest entry (an equal older entry goes); the
    // list keeps at most CntMax entries. Names stay unique: a name the list
    // already holds moves on by one second.
    void Add(THledani& search);

private:
    std::unique_ptr<THledani> Entry(const ini::TIniFile& ini, int i) const;
    void Trim(ini::TIniFile& ini);
    void WriteList(ini::TIniFile& ini) const;

    int cntMax_ = 3;
    QStringList lines_;
};

} // namespace orbela::shell
