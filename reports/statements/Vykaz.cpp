/*
 * Recalculates one statement in steps that must keep their order. The constructor loads the chart
 * and the rows and makes the object the context that formulas call back into. Calc then prepares
 * every row, sorts the rows by dependency, evaluates them and writes the results. While rows are
 * checked, the callbacks record dependencies and cache rows of other statements; while they are
 * evaluated, the callbacks read only those rows, the cache and the chart. Two members tie this
 * together: currentSpec_ completes symbols without a letter, and last_ remembers the row to report
 * after a failure.
 */
#include "reports/statements/Vykaz.h"

#include "ledger/modules/TdmL.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/NumberUtils.h"
#include "lib/utils/Rounding.h"
#include "platform/db/QuietRestore.h"
#include "platform/db/Session.h"
#include "reports/expr/Evaluate.h"
#include "reports/expr/QParser.h"

#include <QSet>

namespace orbela::reports {

namespace {

const QString kRadek = QStringLiteral("Radek");

EExprError MissingRow(const QString& symbol)
{
    return EExprError(QStringLiteral("Odkaz na neexistující řádek %1.").arg(symbol));
}

EExprError EmptyRange(const QString& left, const QString& upper)
{
    return EExprError(QStringLiteral("Rozsah %1..%2 neobsahuje žádný řádek.").arg(left, upper));
}

// Keeps an empty field apart from a stored 0, so an untouched empty value is written back as
// empty.
std::optional<double> Number(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

} // namespace

TVykaz::TVykaz(ledger::TdmL& module, int period, const QString& statementId, bool thousands)
    : module_(module), period_(period), id_(statementId), thousands_(thousands),
      algoritmy_(module.taAlgoritmy().Database()->Session())
{
    // If loading throws below, the destructor body does not run, but the members are still
    // destroyed, scope_ first.
    scope_.emplace(*this);
    chart_.Load(module_);
    LoadRows();
}

TVykaz::~TVykaz()
{
    // The context goes before the dataset is closed, so formulas cannot reach this object while it
    // is being taken down.
    db::RunRestoreStep([&] { scope_.reset(); });
    if (algoritmy_.Active())
        db::RunRestoreStep([&] { algoritmy_.Close(); });
}

// --- loading ----------------------------------------------------------------------------------------

void TVykaz::LoadRows()
{
    const lib::TFTable& window = module_.taAlgoritmy();
    algoritmy_.SetDatabase(window.Database());
    algoritmy_.SetTableName(window.TableName());
    algoritmy_.Open();
    // Sorting by number before letter puts RA10, RB10, RA11 in that order. AddRangeReference
    // relies on it when it walks from one end of a range to the other.
    db::TStmt st(algoritmy_.Database()->Session(),
                 QStringLiteral("SELECT \"_rid\", Radek, Spec, Vzorec, Hodnota, MinulaHodnota FROM %1"
                                " WHERE Obdobi = ? AND VykazId = ? ORDER BY Radek, Spec, \"_rid\"")
                     .arg(algoritmy_.QualifiedName()));
    st.Bind(1, period_);
    st.Bind(2, id_);
    while (st.Step()) {
        auto row = std::make_unique<TRadekVykazu>();
        row->Rid = st.Int64(0);
        // Kept as stored because the int below cannot show an empty number; LocateRow compares the
        // two cases and searches by this value.
        row->RadekKey = st.Column(1);
        row->Radek = int(st.Int64(1));
        row->Spec = st.Text(2);
        row->Vzorec = st.Text(3);
        row->Hodnota = Number(st.Column(4));
        row->MinulaHodnota = Number(st.Column(5));
        row->Symbol = QStringLiteral("R%1%2").arg(row->Spec).arg(row->Radek);
        rows_.push_back(std::move(row));
    }
    IndexRows();
}

// Holds positions in rows_, so it must run again after every reordering. When symbols repeat, the
// first row in the list is the one found.
void TVykaz::IndexRows()
{
    bySymbol_.clear();
    bySymbol_.reserve(qsizetype(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!bySymbol_.contains(rows_[i]->Symbol))
            bySymbol_.insert(rows_[i]->Symbol, int(i));
}

// --- row symbols --------------------------------------------------------------------------------------

TVykaz::TRowSymbol TVykaz::SplitRow(const QString& symbol)
{
    // The first character is dropped unchecked, and at most one letter is taken: "RA12" gives "A",
    // "12" and 12, while "R12" gives an empty letter.
    TRowSymbol s;
    const QString rest = symbol.mid(1);
    if (!rest.isEmpty() && rest.at(0).isLetter()) {
        s.Spec = rest.left(1);
        s.Number = rest.mid(1);
    } else {
        s.Number = rest;
    }
    s.Value = lib::TextToInt(s.Number);
    return s;
}

QString TVykaz::Complete(const QString& symbol) const
{
    const TRowSymbol s = SplitRow(symbol);
    if (!s.Spec.isEmpty())
        return symbol;
    // In a row with the letter "A", "R12" becomes "RA12". The result depends on currentSpec_, so
    // Prepare and Evaluate set it before any formula can call back.
    return QStringLiteral("R") + currentSpec_ + s.Number;
}

int TVykaz::RowIndex(const QString& symbol) const
{
    return bySymbol_.value(symbol, -1);
}

// Rows are held by unique_ptr, so the pointer stays good when OrderRows moves them about; a
// position from RowIndex does not.
TRadekVykazu* TVykaz::FindRow(const QString& symbol) const
{
    const int i = RowIndex(symbol);
    return i < 0 ? nullptr : rows_[size_t(i)].get();
}

// --- rows of other statements ------------------------------------------------------------------------

void TVykaz::ReadExternal(const QString& where, const QVariantList& params)
{
    // The condition goes into the SQL as text, so callers pass fixed conditions and give the
    // values as params, in the order of the question marks.
    db::TStmt st(algoritmy_.Database()->Session(),
                 QStringLiteral("SELECT VykazId, Spec, Radek, Hodnota, MinulaHodnota FROM %1 WHERE %2")
                     .arg(algoritmy_.QualifiedName(), where));
    st.BindAll(params);
    while (st.Step()) {
        const TExtKey key{st.Text(0), st.Text(1), int(st.Int64(2))};
        // The value read first stays, so a row referred to from several formulas has the same
        // value throughout the calculation.
        if (!external_.count(key))
            external_.emplace(key, TExtValue{st.Double(3), st.Double(4)});
    }
}

bool TVykaz::CacheExternal(const QString& statementId, const TRowSymbol& row)
{
    const TExtKey key{statementId, row.Spec, row.Value};
    if (external_.count(key))
        return true;
    ReadExternal(QStringLiteral("Obdobi = ? AND VykazId = ? AND Radek = ? AND Spec = ?"),
                 {period_, statementId, row.Value, row.Spec});
    // False means that the query found no such row; the callers turn that into an error.
    return external_.count(key) > 0;
}

// --- the chart ---------------------------------------------------------------------------------------------

double TVykaz::AccountValue(const QString& symbol, bool thousands)
{
    return chart_.AccountValue(symbol, thousands);
}

double TVykaz::AccountRangeValue(const QString& symbol, const QString& upper, bool thousands)
{
    return chart_.RangeValue(symbol, upper, thousands);
}

void TVykaz::CheckAccount(const QString& symbol)
{
    chart_.CheckAccount(symbol);
}

void TVykaz::CheckRange(const QString& symbol, const QString& upper, QStringList& warnings)
{
    chart_.CheckRange(symbol, upper, warnings);
}

QString TVykaz::AccountType(const QString& number)
{
    return chart_.AccountType(number);
}

double TVykaz::Balance(const QString& number, bool thousands)
{
    return chart_.Balance(number, thousands);
}

// --- the rows --------------------------------------------------------------------------------------------------

double TVykaz::RowValue(const QString& statementId, const QString& row, bool previous)
{
    // Nothing is read from the database here: AddReference or AddRangeReference must have cached
    // the row, or the result is 0. The symbol is not completed either, so one without a letter
    // looks for the empty "Spec".
    if (!Local(statementId)) {
        const TRowSymbol s = SplitRow(row);
        const auto it = external_.find({statementId, s.Spec, s.Value});
        if (it == external_.end())
            return 0;
        return previous ? it->second.MinulaHodnota : it->second.Hodnota;
    }
    const TRadekVykazu* r = FindRow(Complete(row));
    if (!r)
        return 0;
    // For the current value the row must have been evaluated before, which the order set by
    // OrderRows ensures. An empty value counts as 0.
    return (previous ? r->MinulaHodnota : r->Hodnota).value_or(0);
}

double TVykaz::RowRangeValue(const QString& statementId, const QString& row, const QString& upper, bool previous)
{
    const bool local = Local(statementId);
    const TRowSymbol left = SplitRow(local ? Complete(row) : row);
    const int to = lib::TextToInt(upper);
    long double sum = 0;
    if (!local) {
        // The map sorts by statement, letter and number, so the range is one unbroken run: from
        // (V01, A, 10) up to 20 it ends at the first key with another statement, another letter or
        // a number above 20.
        auto it = external_.lower_bound({statementId, left.Spec, left.Value});
        for (; it != external_.end() && std::get<0>(it->first) == statementId
               && std::get<1>(it->first) == left.Spec && std::get<2>(it->first) <= to;
             ++it)
            sum += previous ? it->second.MinulaHodnota : it->second.Hodnota;
        return double(sum);
    }
    // Goes through all rows and compares numbers, because after OrderRows the list is no longer in
    // number order. Empty values add nothing.
    for (const auto& r : rows_) {
        if (r->Spec != left.Spec || r->Radek < left.Value || r->Radek > to)
            continue;
        if (const auto v = previous ? r->MinulaHodnota : r->Hodnota)
            sum += *v;
    }
    return double(sum);
}

void TVykaz::AddReference(const QString& statementId, const QString& row, bool previous, QStringList& dependencies)
{
    if (!Local(statementId)) {
        // A row of another statement is used as stored, so it is cached but never becomes a
        // dependency.
        if (!CacheExternal(statementId, SplitRow(row)))
            throw MissingRow(statementId + QLatin1Char('.') + row);
        return;
    }
    const QString symbol = Complete(row);
    // A previous value does not change during the calculation, so it sets no order; the row must
    // exist all the same. A row that names itself is recorded too and later shows up as a loop.
    if (!previous && !dependencies.contains(symbol))
        dependencies << symbol;
    if (!FindRow(symbol))
        throw MissingRow(symbol);
}

void TVykaz::AddRangeReference(const QString& statementId, const QString& row, const QString& upper, bool previous,
                               QStringList& dependencies)
{
    if (!Local(statementId)) {
        const TRowSymbol left = SplitRow(row);
        // The upper end is a bare number and takes the left end's letter: RA10..20 ends at RA20.
        const QString upperSymbol = QStringLiteral("R") + left.Spec + upper;
        const TRowSymbol right = SplitRow(upperSymbol);
        if (!CacheExternal(statementId, left))
            throw MissingRow(statementId + QLatin1Char('.') + row);
        if (!CacheExternal(statementId, right))
            throw MissingRow(statementId + QLatin1Char('.') + upperSymbol);
        // Every row of the range is cached; with both ends there, the range
        // holds a row unless its upper end lies before its left one.
        ReadExternal(QStringLiteral("Obdobi = ? AND VykazId = ? AND Spec = ? AND Radek >= ? AND Radek <= ?"),
                     {period_, statementId, left.Spec, left.Value, right.Value});
        if (right.Value < left.Value)
            throw EmptyRange(statementId + QLatin1Char('.') + row, upper);
        return;
    }
    const QString left = Complete(row);
    const TRowSymbol s = SplitRow(left);
    const QString upperSymbol = QStringLiteral("R") + s.Spec + upper;
    for (const QString& end : {left, upperSymbol})
        if (!FindRow(end))
            throw MissingRow(end);
    // Positions stand for number order here only because every row is prepared before OrderRows
    // changes the list. Both ends have the same letter, so a lower position means a lower number.
    const int from = RowIndex(left);
    const int to = RowIndex(upperSymbol);
    if (to < from)
        throw EmptyRange(left, upper);
    // A range of previous values has its ends checked like the others but adds no dependencies.
    if (previous)
        return;
    for (int i = from; i <= to; ++i) {
        const TRadekVykazu& r = *rows_[size_t(i)];
        // Rows with other letters lie between the ends in the list and do not belong to the range.
        if (r.Spec == s.Spec && !dependencies.contains(r.Symbol))
            dependencies << r.Symbol;
    }
}

// --- the computation ---------------------------------------------------------------------------------------

bool TVykaz::Prepare(TRadekVykazu& row, QStringList& warnings)
{
    // Set before anything can fail, so RowBookmark gives this row if parsing or checking stops
    // Calc. The letter must be in place before CheckExpression, whose references are completed
    // with it.
    last_ = &row;
    currentSpec_ = row.Spec;
    TQParser parser;
    TQParser::TResult parsed = parser.Parse(row.Vzorec);
    if (parsed.Failed)
        return false;
    row.Tree = std::move(parsed.Tree);
    // Parsed without an error but with nothing to evaluate: the row keeps its loaded value, has no
    // dependencies and is placed in the first pass, and other rows can still refer to it.
    if (!row.Tree)
        return true;
    const QString name = id_ + QLatin1Char('.') + row.Symbol;
    QStringList rowWarnings;
    if (!CheckExpression(row.Tree.get(), row.Dependencies, row.RefersToRows, rowWarnings, name))
        return false;
    if (!rowWarnings.isEmpty())
        warnings << name + QStringLiteral(": ") + rowWarnings.join(QLatin1Char('\n'));
    return true;
}

// If R1 needs R3, R3 needs R2 and R2 needs nothing, the first pass places R2 and then R3, and the
// second places R1. Rows placed earlier in a pass already count for the later ones, and a pass
// that moves nothing ends the search.
bool TVykaz::OrderRows()
{
    // Passes over the rows left, in their order: each moves every row whose
    // dependencies are all placed already.
    std::vector<std::unique_ptr<TRadekVykazu>> ordered;
    std::vector<std::unique_ptr<TRadekVykazu>> left = std::move(rows_);
    ordered.reserve(left.size());
    QSet<QString> placed;
    bool moved = true;
    while (moved && !left.empty()) {
        moved = false;
        std::vector<std::unique_ptr<TRadekVykazu>> rest;
        for (auto& row : left) {
            bool ready = true;
            for (const QString& d : row->Dependencies)
                if (!placed.contains(d)) {
                    ready = false;
                    break;
                }
            if (!ready) {
                rest.push_back(std::move(row));
                continue;
            }
            placed.insert(row->Symbol);
            ordered.push_back(std::move(row));
            moved = true;
        }
        left = std::move(rest);
    }
    // Each dependency was found to exist when it was recorded, so rows left over mean a loop. The
    // first of them is either in the loop or depends on it.
    if (!left.empty()) {
        // The rows stay, in the order reached, for the bookmark of the first
        // one left over.
        const TRadekVykazu& cycle = *left.front();
        // Moving the unique_ptrs does not move the row itself, so cycle and last_ stay valid
        // through the reordering.
        last_ = &cycle;
        for (auto& row : left)
            ordered.push_back(std::move(row));
        rows_ = std::move(ordered);
        IndexRows();
        sys::ErrorBox(QString(),
                      QStringLiteral("Výpočet nelze provést protože obsahuje nekonečnou smyčku\nna řádku: %1.")
                          .arg(cycle.Symbol + QStringLiteral(" = ") + cycle.Vzorec));
        return false;
    }
    rows_ = std::move(ordered);
    // Without this, FindRow would return rows by their old positions during evaluation.
    IndexRows();
    return true;
}

void TVykaz::Evaluate(TRadekVykazu& row)
{
    currentSpec_ = row.Spec;
    if (row.Tree) {
        // A row that refers to rows gets its account values already in thousands: a row value of 5
        // plus an account of 1400 gives 5 + 1 = 6. Dividing that again at the end would make it 0,
        // so the rounding below is only for rows without references.
        const TExprValue value = EvaluateNode(row.Tree.get(), thousands_ && row.RefersToRows);
        // A result with no number leaves the loaded value in place, and WriteValues writes that
        // back.
        if (const auto x = ValueAsFloat(value)) {
            long double v = *x;
            if (thousands_ && !row.RefersToRows)
                v = lib::RoundInt(v / 1000);
            row.Hodnota = double(v);
        }
    }
    last_ = &row;
}

bool TVykaz::LocateRow(const TRadekVykazu& row)
{
    // By its bookmark first (a row whose key is unchanged), else by its key.
    try {
        // The bookmark alone is not enough, as the record may now hold another key; period,
        // statement, letter and number are all compared. An empty number and 0 are told apart by
        // IsNull. A bookmark that raises a database error falls through to the key search.
        algoritmy_.GotoBookmark(QByteArray::number(row.Rid));
        const db::TField& radek = algoritmy_.FieldByName(kRadek);
        if (algoritmy_.FieldByName(QStringLiteral("Obdobi")).AsInteger() == period_
            && algoritmy_.FieldByName(QStringLiteral("VykazId")).AsString() == id_
            && algoritmy_.FieldByName(QStringLiteral("Spec")).AsString() == row.Spec
            && radek.IsNull() == row.RadekKey.isNull() && radek.AsInteger() == row.Radek)
            return true;
    } catch (const db::EDatabaseError&) {
    }
    // Finds a row that now has a different bookmark but the same key.
    return algoritmy_.FindKey({period_, id_, row.RadekKey, row.Spec});
}

bool TVykaz::WriteValues()
{
    db::TDatabase& database = *algoritmy_.Database();
    db::TField& hodnota = algoritmy_.FieldByName(QStringLiteral("Hodnota"));
    QString error;
    database.StartTransaction();
    try {
        for (const auto& row : rows_) {
            // Moves along with the loop, so a failure is reported at the row that could not be
            // written.
            last_ = row.get();
            if (!LocateRow(*row)) {
                error = QStringLiteral("Řádek %1 výkazu %2 nenalezen.").arg(row->Symbol, id_);
                break;
            }
            try {
                algoritmy_.Edit();
                // An empty value clears the field rather than storing 0.
                if (row->Hodnota)
                    hodnota.SetAsFloat(*row->Hodnota);
                else
                    hodnota.Clear();
                algoritmy_.Post();
            } catch (const std::exception&) {
                // A failed Post can leave the record in edit state, which is cancelled before the
                // transaction is rolled back.
                if (algoritmy_.State() == db::TDataSetState::dsEdit)
                    algoritmy_.Cancel();
                error = QStringLiteral("Chyba při zápisu řádku %1 výkazu %2.").arg(row->Symbol, id_);
                break;
            }
        }
        if (error.isEmpty()) {
            database.Commit();
            return true;
        }
        // Reached after a break with an error text; the rows already posted in this loop are
        // undone too.
        database.Rollback();
    } catch (...) {
        // Takes what the inner handler does not, such as an exception from LocateRow or Commit:
        // the same clean-up, but the exception goes on to the caller and no message is shown here.
        if (algoritmy_.State() == db::TDataSetState::dsEdit)
            algoritmy_.Cancel();
        database.Rollback();
        throw;
    }
    // Shown only now, with nothing held open.
    sys::ErrorBox(QString(), error);
    return false;
}

bool TVykaz::Calc(QStringList& warnings)
{
    // All rows are prepared before any is moved, because range references need the load order. The
    // first failure ends the run with nothing written.
    for (const auto& row : rows_)
        if (!Prepare(*row, warnings))
            return false;
    if (!OrderRows())
        return false;
    // In the order from OrderRows, each row finds the new values of its dependencies already set.
    for (const auto& row : rows_)
        Evaluate(*row);
    return WriteValues();
}

db::TBookmark TVykaz::RowBookmark() const
{
    // Decimal text of the record id, the same form that LocateRow hands to GotoBookmark. It is
    // empty until a first row has been processed.
    return last_ ? QByteArray::number(last_->Rid) : db::TBookmark();
}

bool RecalcVykaz(ledger::TdmL& module, int period, const QString& statementId, bool thousands,
                 QStringList& warnings, db::TBookmark& bookmark)
{
    sys::TWaitCursor busy;
    TVykaz vykaz(module, period, statementId, thousands);
    if (vykaz.Calc(warnings))
        return true;
    // Taken while vykaz still lives, since its rows go with it. An exception skips this line and
    // leaves bookmark unchanged.
    bookmark = vykaz.RowBookmark();
    return false;
}

bool RecalcVykaz(int period, const QString& statementId, bool thousands, QStringList& warnings,
                 db::TBookmark& bookmark)
{
    // dmL is dereferenced without a test, so the ledger module must exist before this form is
    // called.
    return RecalcVykaz(*ledger::dmL, period, statementId, thousands, warnings, bookmark);
}

} // namespace orbela::reports
