/*
 * Runs a search made of field and value pairs through the dataset's Locate, and keeps the latest
 * searches of a data source in an ini file. A command's Name is also the key of its ini section,
 * so it has to be set before the command is loaded, saved or erased. The history holds just the
 * names in memory and reads a command's pairs from its section when they are needed. Adding a
 * command drops an equal older one, makes the name unique, saves the section, trims the oldest
 * entries and rewrites the list last.
 */
#include "shell/views/Hledani.h"

#include "data/paths/Paths.h"
#include "lib/filter/FFilter.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/CzechLocale.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/Field.h"
#include "platform/ini/IniFile.h"

#include <QVariantList>

namespace orbela::shell {

const QString kEmptySearchText = QStringLiteral("<prázdný příkaz hledání>");

namespace {

const QString kHist = QStringLiteral(".sHist");
const QString kCnt = QStringLiteral("Cnt");
const QString kCntMax = QStringLiteral("CntMax");
const QString kCS = QStringLiteral("CS");
const QString kFC = QStringLiteral("FC");

// Shared by NameOf and NextName, so that a written name can be parsed back into its moment.
QString NameFormat()
{
    return lib::CzechLocale::ShortDateFormat + QLatin1Char(' ') + lib::CzechLocale::LongTimeFormat;
}

QString PairKey(int n, const char* what)
{
    return QString::number(n) + QLatin1Char('.') + QLatin1String(what);
}

// The value a field is searched by: a date typed in any form a date field
// takes ("15.12.2026", "15.12.", "151226"), the current month and year
// filling what is left out; any other field by its text.
QVariant SearchedValue(const db::TField* field, const QString& typed)
{
    // A null field, one the dataset lacks, falls through to the plain text.
    if (field && field->DataType() == db::TFieldType::ftDate)
        return lib::TextToDateVar(typed, lib::Today());
    return typed;
}

} // namespace

// --- THledani ---------------------------------------------------------------------------------

THledani::THledani(db::TDataSource* dataSource, const QString& dataName)
    : DataSource(dataSource), DataName(dataName)
{
    Rename();
    ResetOptions();
}

QString THledani::NameOf(const QDateTime& moment)
{
    return QLatin1Char('<') + moment.toString(NameFormat()) + QLatin1Char('>');
}

QString THledani::NextName(const QString& name)
{
    // Starts out invalid, so a name without brackets and one that does not parse both end at the
    // clock below.
    QDateTime moment;
    if (name.size() > 2 && name.startsWith(QLatin1Char('<')) && name.endsWith(QLatin1Char('>')))
        moment = QDateTime::fromString(name.mid(1, name.size() - 2), NameFormat());
    if (!moment.isValid())
        moment = lib::CurrentDateTime();
    // The addition carries over: "<13.12.2026 12:30:59>" becomes "<13.12.2026 12:31:00>".
    return NameOf(moment.addSecs(1));
}

void THledani::Rename()
{
    Name = NameOf(lib::CurrentDateTime());
}

THledaniNode& THledani::Add(const QString& fieldName, const QString& value)
{
    // The returned reference points into the vector, so the next Add may invalidate it.
    nodes_.push_back(THledaniNode{this, fieldName, value});
    return nodes_.back();
}

void THledani::ResetOptions()
{
    Options = db::loCaseInsensitive | db::loPartialKey;
}

void THledani::SetOptions(bool caseSensitive, bool fullCompare)
{
    // The bits state the opposite of the arguments: (true, true) gives 0, (false, false) gives
    // both bits, the same as ResetOptions.
    Options = caseSensitive ? db::TLocateOptions(0) : db::TLocateOptions(db::loCaseInsensitive);
    if (!fullCompare)
        Options |= db::loPartialKey;
}

void THledani::SetSingle(const QString& fieldName, const QString& value)
{
    // Name stays as it was, unlike in Assign and AssignFFilter.
    Clear();
    ResetOptions();
    Add(fieldName, value);
    ResetOptions();
}

void THledani::SetValue(const QString& fieldName, const QString& value)
{
    for (THledaniNode& n : nodes_)
        if (n.FieldName == fieldName) {
            n.Value = value;
            return;
        }
}

void THledani::Assign(const THledani& other)
{
    // Clear would empty the very pairs about to be copied. DataSource and DataName are not taken
    // over from the other command.
    if (&other == this)
        return;
    Clear();
    Options = other.Options;
    for (const THledaniNode& n : other.nodes_)
        Add(n.FieldName, n.Value);
    Rename();
}

void THledani::AssignFFilter(const lib::TFFilter& filter)
{
    Clear();
    SetOptions(filter.CaseSensitive(), filter.NoPartialCompare());
    for (int i = 0; i < filter.Count(); ++i)
        Add(filter.Item(i).FieldName, filter.Item(i).Value);
    Rename();
}

bool THledani::IsQuoted(const QString& fieldName) const
{
    // Without a dataset the field types are unknown, and each value is shown in quotes.
    const db::TDataSet* ds = DataSource ? DataSource->DataSet() : nullptr;
    if (!ds)
        return true;
    // A field the dataset lacks is written as it is.
    const db::TField* f = ds->FindField(fieldName);
    return f && sys::IsQuotedField(f);
}

std::unique_ptr<lib::TFFilter> THledani::ToFFilter() const
{
    const db::TDataSet* ds = DataSource ? DataSource->DataSet() : nullptr;
    if (!ds)
        return nullptr;
    auto f = std::make_unique<lib::TFFilter>(*ds);
    // The list gets its own Filtered state back, so just the two compare options change.
    f->SetOptions(CaseSensitive(), FullCompare(), f->Filtered());
    // Operator 0 is the "=" comparison. Three pairs get the connectors fcAnd, fcAnd, fcEnd.
    for (size_t i = 0; i < nodes_.size(); ++i)
        f->Add(nodes_[i].FieldName, 0, nodes_[i].Value, IsQuoted(nodes_[i].FieldName),
               i + 1 < nodes_.size() ? lib::fcAnd : lib::fcEnd);
    return f;
}

bool THledani::Locate()
{
    if (nodes_.empty())
        return false;
    db::TDataSet* ds = DataSource ? DataSource->DataSet() : nullptr;
    if (!ds)
        return false;
    // Names and values must stay in step: two pairs give "Nazev;Mesto" with a list of two values,
    // while a single pair passes its bare value instead of a list of one. Converting the values is
    // inside the try as well, so a failure there also ends as not found.
    QStringList fields;
    QVariantList values;
    try {
        for (const THledaniNode& n : nodes_) {
            fields << n.FieldName;
            values << SearchedValue(ds->FindField(n.FieldName), n.Value);
        }
        return ds->Locate(fields.join(QLatin1Char(';')), values.size() == 1 ? values.front() : QVariant(values),
                          Options);
    } catch (const std::exception&) {
        return false; // an unknown field or a value that does not fit: not found
    }
}

bool THledani::Equals(const THledani& other) const
{
    // Pairs are compared by position, so the same pairs in another order make a different command.
    // Name is left out, which lets the history recognise a repeated search made at another time.
    if (nodes_.size() != other.nodes_.size() || Options != other.Options)
        return false;
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].FieldName != other.nodes_[i].FieldName || nodes_[i].Value != other.nodes_[i].Value)
            return false;
    return true;
}

QString THledani::GetExpression() const
{
    // Parentheses appear from two pairs on; a field name containing a space is put in square
    // brackets.
    const bool several = nodes_.size() >= 2;
    QString expression;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const THledaniNode& n = nodes_[i];
        QString pair = n.FieldName.contains(QLatin1Char(' ')) ? QLatin1Char('[') + n.FieldName + QLatin1Char(']')
                                                             : n.FieldName;
        pair += QLatin1Char('=');
        pair += IsQuoted(n.FieldName) ? QLatin1Char('\'') + n.Value + QLatin1Char('\'') : n.Value;
        if (several)
            pair = QLatin1Char('(') + pair + QLatin1Char(')');
        if (i > 0)
            expression += QStringLiteral("and");
        expression += pair;
    }
    return expression;
}

QString THledani::DisplayText() const
{
    const QString e = GetExpression();
    if (e.isEmpty())
        return kEmptySearchText;
    QString options;
    if (CaseSensitive() && FullCompare())
        options = QStringLiteral("(U,W)");
    else if (FullCompare())
        options = QStringLiteral("(W)");
    else if (CaseSensitive())
        options = QStringLiteral("(U)");
    // The separator is written even when no option is set, so a default search reads "Nazev='ABC';
    // ".
    return e + QStringLiteral("; ") + options;
}

QString THledani::Section() const
{
    return DataName + kHist + QLatin1Char('.') + Name;
}

void THledani::LoadFrom(const ini::TIniFile& ini)
{
    const QString s = Section();
    // Pairs end at the first missing name, whatever "Cnt" claims (users edit
    // the file by hand: a huge count must not stall the program).
    const int cnt = ini.ReadInteger(s, kCnt, 0);
    for (int n = 0; n < cnt; ++n) {
        const QString nameKey = PairKey(n, "Name");
        if (!ini.ValueExists(s, nameKey))
            break;
        Add(ini.ReadString(s, nameKey), ini.ReadString(s, PairKey(n, "Val")));
    }
    SetOptions(ini.ReadBool(s, kCS, false), ini.ReadBool(s, kFC, false));
}

void THledani::SaveTo(ini::TIniFile& ini) const
{
    const QString s = Section();
    // Without the erase, saving one pair over a former three would leave "1.Name" and "2.Name"
    // behind.
    ini.EraseSection(s);
    ini.WriteInteger(s, kCnt, Count());
    for (int n = 0; n < Count(); ++n) {
        ini.WriteString(s, PairKey(n, "Name"), nodes_[size_t(n)].FieldName);
        ini.WriteString(s, PairKey(n, "Val"), nodes_[size_t(n)].Value);
    }
    ini.WriteBool(s, kCS, CaseSensitive());
    ini.WriteBool(s, kFC, FullCompare());
}

void THledani::EraseFrom(ini::TIniFile& ini) const
{
    ini.EraseSection(Section());
}

// --- THledaniHist -----------------------------------------------------------------------------

THledaniHist::THledaniHist(const TFilterSource& source)
    : DataSource(source.DataSource), DataName(source.Name), IniFileName(data::UserIniFile())
{
}

QString THledaniHist::Section() const
{
    return DataName + kHist;
}

void THledaniHist::SetCntMax(int n)
{
    // A limit of zero or less, as a hand-edited file may hold, keeps the current one. When the
    // list already fits, the new limit changes in memory and reaches the file with the next
    // WriteList.
    if (n <= 0 || n == cntMax_)
        return;
    cntMax_ = n;
    if (Count() <= cntMax_)
        return;
    ini::TIniFile ini(IniFileName);
    Trim(ini);
    WriteList(ini);
}

void THledaniHist::Load()
{
    lines_.clear();
    int cntMax = cntMax_;
    {
        // The block closes this reader before SetCntMax may open the same file for writing. CS and
        // FC are read here too, because that rewrite stores them.
        const ini::TIniFile ini(IniFileName);
        const QString s = Section();
        const int cnt = ini.ReadInteger(s, kCnt, 0);
        for (int i = 0; i < cnt; ++i) {
            const QString name = ini.ReadString(s, QString::number(i));
            // A gap ends the list: with names under "0" and "2", just the first is taken.
            if (name.isEmpty())
                break;
            lines_ << name;
        }
        cntMax = ini.ReadInteger(s, kCntMax, cntMax_);
        CS = ini.ReadBool(s, kCS, false);
        FC = ini.ReadBool(s, kFC, false);
    }
    SetCntMax(cntMax);
}

std::unique_ptr<THledani> THledaniHist::Entry(const ini::TIniFile& ini, int i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    auto h = std::make_unique<THledani>(DataSource, DataName);
    // LoadFrom finds its section by Name, so the name given by the constructor has to be replaced
    // first.
    h->Name = lines_[i];
    h->LoadFrom(ini);
    return h;
}

std::unique_ptr<THledani> THledaniHist::GetHledani(int i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    const ini::TIniFile ini(IniFileName);
    return Entry(ini, i);
}

void THledaniHist::Add(THledani& search)
{
    ini::TIniFile ini(IniFileName);
    for (int i = 0; i < Count(); ++i) {
        const auto entry = Entry(ini, i);
        if (entry->Equals(search)) {
            // Must come before SaveTo: a command got from GetHledani and added again bears its old
            // entry's name, and a later erase would remove the newly saved pairs. With the old
            // line gone, it can also keep that name. The break matters because the removal shifts
            // the indexes.
            entry->EraseFrom(ini);
            lines_.removeAt(i);
            break;
        }
    }
    CS = search.CaseSensitive();
    FC = search.FullCompare();
    // Two commands made within one second get one name; the second would
    // overwrite the first's section and trimming one would erase the other.
    while (lines_.contains(search.Name))
        search.Name = THledani::NextName(search.Name);
    // Newest goes first, so Trim drops from the end: with a limit of 3, adding d to c, b, a leaves
    // d, c, b.
    lines_.prepend(search.Name);
    search.SaveTo(ini);
    Trim(ini);
    WriteList(ini);
}

// Erases the sections of dropped commands but leaves the stored list as it was, so callers follow
// it with WriteList.
void THledaniHist::Trim(ini::TIniFile& ini)
{
    while (Count() > cntMax_) {
        ini.EraseSection(Section() + QLatin1Char('.') + lines_.last());
        lines_.removeLast();
    }
}

void THledaniHist::WriteList(ini::TIniFile& ini) const
{
    const QString s = Section();
    // Clears numbered names beyond the new count, which a shortened list would otherwise leave in
    // the section.
    ini.EraseSection(s);
    ini.WriteInteger(s, kCnt, Count());
    for (int i = 0; i < Count(); ++i)
        ini.WriteString(s, QString::number(i), lines_[i]);
    ini.WriteInteger(s, kCntMax, cntMax_);
    ini.WriteBool(s, kCS, CS);
    ini.WriteBool(s, kFC, FC);
}

} // namespace orbela::shell
