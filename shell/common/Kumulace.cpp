#include "shell/common/Kumulace.h"

#include "lib/sys/FSysUtils.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orbela::shell {

using db::TDataSetState;

namespace {

// A plain counter: a cumulation runs on the thread that owns the session.
int gKumulaceDepth = 0;

class TDepth {
public:
    TDepth() { ++gKumulaceDepth; }
    ~TDepth() { --gKumulaceDepth; }
    TDepth(const TDepth&) = delete;
    TDepth& operator=(const TDepth&) = delete;
};

bool IsNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Null equals Null and differs from every value; texts compare exactly.
bool SameValue(const QVariant& a, const QVariant& b)
{
    if (IsNull(a) || IsNull(b))
        return IsNull(a) && IsNull(b);
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.typeId() == b.typeId() && a.toString() == b.toString();
    return a == b;
}

long double AmountOf(const QVariant& v)
{
    return IsNull(v) ? 0.0L : static_cast<long double>(v.toDouble());
}

// The value as the nearest double at 15 significant digits of the largest
// operand it came from: the representation error of the binary sum goes, so
// 0.1 + 0.2 - 0.3 is 0 rather than 2.8e-17.
double Nearest15(long double value, long double magnitude)
{
    magnitude = std::fabs(magnitude);
    if (value == 0.0L || magnitude == 0.0L || !std::isfinite(static_cast<double>(value)))
        return static_cast<double>(value);
    const int decimals = 14 - static_cast<int>(std::floor(std::log10(magnitude)));
    if (decimals < 0) {
        const long double unit = std::pow(10.0L, -decimals);
        return static_cast<double>(std::round(value / unit) * unit);
    }
    char text[512];
    std::snprintf(text, sizeof text, "%.*Lf", decimals > 400 ? 400 : decimals, value);
    return std::strtod(text, nullptr);
}

long double Largest(std::initializer_list<long double> values)
{
    long double m = 0;
    for (long double v : values)
        m = std::max(m, std::fabs(v));
    return m;
}

lib::TFTable& MasterOf(db::TField& masterField)
{
    auto* master = dynamic_cast<lib::TFTable*>(&masterField.DataSet());
    if (!master)
        throw lib::EInternalError(QStringLiteral("Kumuluj: nadřízená tabulka pole %1 není TFTable")
                                      .arg(masterField.FieldName()));
    return *master;
}

// Locate would post a record pending in the master, unchecked and unasked,
// and the caller's rollback would then leave it showing values never stored.
void RefuseOverPendingRecord(const lib::TFTable& master)
{
    const TDataSetState s = master.State();
    if (s != TDataSetState::dsEdit && s != TDataSetState::dsInsert)
        return;
    const QString label = master.DisplayLabel.isEmpty() ? master.Name : master.DisplayLabel;
    throw EKumulaceRefused(QStringLiteral("Nelze provést kumulace: v tabulce %1 je rozpracovaný záznam. "
                                          "Uložte ho nebo zrušte jeho změny a akci opakujte.")
                               .arg(label));
}

[[noreturn]] void RaiseMissingMaster(const lib::TFTable& master)
{
    throw db::EDatabaseError(QStringLiteral("Neexistuje nadřízený záznam - %1").arg(master.Name));
}

// The steps of a cumulation shared by both forms: which master loses the old
// amount and which gains the new one. remove(keys, oldAmount) and
// add(keys, newAmount, oldAmount) answer whether the master exists.
struct TCumulation {
    const std::vector<int>& Links;
    db::TField& DetailField;
    QVariant OldValues;   // the local copy: cleared after a removal

    QVariant OldElement(int fieldNo) const
    {
        const QVariantList list = OldValues.toList();
        return fieldNo >= 0 && fieldNo < list.size() ? list[fieldNo] : QVariant();
    }
    QVariant CurrentElement(int fieldNo) const
    {
        db::TDataSet& d = DetailField.DataSet();
        if (fieldNo < 0 || fieldNo >= d.FieldCount())
            throw lib::EInternalError(QStringLiteral("Kumuluj: chybné číslo pole %1").arg(fieldNo));
        return d.Fields(fieldNo).Value();
    }
    template <class Get> QVariant Keys(Get get) const
    {
        if (Links.size() == 1)
            return get(Links.front());
        QVariantList keys;
        for (int n : Links)
            keys << get(n);
        return keys;
    }
    bool LinkChanged() const
    {
        for (int n : Links)
            if (!SameValue(OldElement(n), CurrentElement(n)))
                return true;
        return false;
    }
    long double OldAmount() const
    {
        return IsNull(OldValues) ? 0.0L : AmountOf(OldElement(DetailField.Index()));
    }

    template <class Remove, class Add>
    void Run(bool deleting, bool accumulate, bool mustExist, lib::TFTable& master, Remove remove, Add add)
    {
        if (Links.empty())
            throw lib::EInternalError(QStringLiteral("Kumuluj: chybí pole vazby na nadřízený záznam"));
        const long double newAmount = AmountOf(DetailField.Value());
        if ((deleting && accumulate) || (!IsNull(OldValues) && LinkChanged())) {
            if (IsNull(OldValues))
                throw lib::EInternalError(QStringLiteral("Kumuluj: při mazání chybí původní hodnoty záznamu"));
            const QVariant keys = Keys([this](int n) { return OldElement(n); });
            if (!remove(keys, OldAmount()) && mustExist)
                RaiseMissingMaster(master);
            OldValues = QVariant();
        }
        if (!deleting) {
            const QVariant keys = Keys([this](int n) { return CurrentElement(n); });
            if (!add(keys, newAmount, OldAmount()) && mustExist)
                RaiseMissingMaster(master);
        }
    }
};

// The master table as Kumuluj found it, put back at the end.
class TMasterState {
public:
    explicit TMasterState(lib::TFTable& master)
        : master_(master), events_(master), confirm_(master.ConfirmUsrPost), bookmark_(master.GetBookmark()),
          filter_(master.Filter()), filtered_(master.Filtered())
    {
    }
    // Sets the master aside for the cumulation; Restore puts back what was
    // done, also when this failed half-way.
    void Prepare()
    {
        master_.ConfirmUsrPost = false;
        master_.DisableControls();
        disabled_ = true;
        // The filter goes without moving: the master is located by key next, and
        // its position comes back at the end, so a large master costs no reading.
        master_.SwitchFilter(QString(), false);
        events_.Detach(lib::seOnValidate | lib::seOnChange);
        events_.DetachTable(lib::seAllDataSetHandlers);
    }
    // Puts everything back. Each step is tried; with quiet, nothing is raised
    // (the cumulation's own error is on its way), else the first failure is.
    void Restore(bool quiet)
    {
        std::exception_ptr first;
        auto attempt = [&first](auto&& step) {
            try {
                step();
            } catch (...) {
                if (!first)
                    first = std::current_exception();
            }
        };
        attempt([this] { if (events_.FieldsDetached()) events_.Attach(); });
        attempt([this] { if (events_.TableDetached()) events_.AttachTable(); });
        attempt([this] { master_.SwitchFilter(filter_, filtered_); });
        attempt([this] {
            if (!master_.Active())
                return;
            if (!bookmark_.isEmpty() && master_.BookmarkValid(bookmark_))
                master_.GotoBookmark(bookmark_);
            else
                master_.First();
        });
        if (disabled_) {
            disabled_ = false;
            attempt([this] { master_.EnableControls(); });
        }
        master_.ConfirmUsrPost = confirm_;
        if (first && !quiet)
            std::rethrow_exception(first);
    }

private:
    lib::TFTable& master_;
    lib::TStoreEvents events_;
    bool confirm_;
    db::TBookmark bookmark_;
    QString filter_;
    bool filtered_;
    bool disabled_ = false;
};

} // namespace

bool NotInKumulace()
{
    return gKumulaceDepth == 0;
}

void Kumuluj(const QString& masterKeyFields, const std::vector<int>& linkFieldNos, db::TField& detailField,
             db::TField& masterField, const QVariant& oldValues, bool deleting, bool accumulate, bool mustExist)
{
    TDepth depth;
    lib::TFTable& master = MasterOf(masterField);
    RefuseOverPendingRecord(master);
    const std::vector<int> links = linkFieldNos;
    TCumulation c{links, detailField, oldValues};
    // Writes value (computed from the master's stored value) into the master
    // record with the keys; false when there is none.
    auto write = [&](const QVariant& keys, auto compute) {
        if (!master.Locate(masterKeyFields, keys))
            return false;
        const long double masterValue = masterField.IsNull() ? 0.0L : static_cast<long double>(masterField.AsFloat());
        master.Edit();
        masterField.SetAsFloat(compute(masterValue));
        master.Post();
        return true;
    };
    TMasterState state(master);
    try {
        state.Prepare();
        c.Run(deleting, accumulate, mustExist, master,
              [&](const QVariant& keys, long double oldAmount) {
                  return write(keys, [&](long double mv) {
                      return Nearest15(mv - oldAmount, Largest({mv, oldAmount}));
                  });
              },
              [&](const QVariant& keys, long double newAmount, long double oldAmount) {
                  return write(keys, [&](long double mv) {
                      return accumulate ? Nearest15(mv + newAmount - oldAmount, Largest({mv, newAmount, oldAmount}))
                                        : static_cast<double>(newAmount);
                  });
              });
    } catch (...) {
        if (master.State() != TDataSetState::dsBrowse && master.Active()) {
            try {
                master.Cancel();
            } catch (...) {
            }
        }
        state.Restore(true);
        throw;
    }
    state.Restore(false);
}

void Kumuluj(const QString& masterKeyFields, const std::vector<int>& linkFieldNos, db::TField& detailField,
             db::TField& masterField, const QVariant& oldValues, bool deleting, bool mustExist,
             const TKumulaceWriter& writer)
{
    (void)masterKeyFields; // the writer knows the master's key
    TDepth depth;
    lib::TFTable& master = MasterOf(masterField);
    const std::vector<int> links = linkFieldNos;
    TCumulation c{links, detailField, oldValues};
    c.Run(deleting, true, mustExist, master,
          [&](const QVariant& keys, long double oldAmount) {
              return writer(master, keys, masterField, Nearest15(-oldAmount, oldAmount));
          },
          [&](const QVariant& keys, long double newAmount, long double oldAmount) {
              return writer(master, keys, masterField,
                            Nearest15(newAmount - oldAmount, Largest({newAmount, oldAmount})));
          });
}

QString KumulaceQuestionText()
{
    return QStringLiteral(
        "Nelze provést kumulace, chcete přesto uložit záznam? \n\n"
        "Ano - pokud uložíte záznam, nebudou správně vypočteny součtované údaje. Součty lze později opravit údržbou dat.\n"
        "Ne - vrátíte se zpět do editace záznamu. Chyba vznikla pravděpodobně proto, že v některém seznamu obsahujícím "
        "součtové údaje chybí odpovídající záznam.");
}

QString KumulaceWarningText()
{
    return QStringLiteral("Nebyly provedeny kumulace, pro opravu součtových údajů spusťte údržbu dat.");
}

bool ConfirmSaveWithoutKumulace(db::TSession& session, const QString& context)
{
    // A caller's own transaction outside any post or delete: nobody rolls it
    // back and asks afterwards, so no box may be shown; the caller shows the
    // error after its rollback.
    if (session.InTransaction() && session.OuterOperationDepth() == 0)
        throw db::EDatabaseError(QStringLiteral("Nelze provést kumulace"));
    const bool save = session.Ask(QStringLiteral("Kumulace:") + context, [context] {
        if (sys::ErrorBox(context, KumulaceQuestionText(), sys::MB_YESNO | sys::MB_DEFBUTTON2) != sys::IDYES)
            return false;
        sys::WarningBox(context, KumulaceWarningText());
        return true;
    });
    if (!save)
        throw db::EAbort();
    return true;
}

bool KumulaceInTransaction(db::TDatabase& database, const QString& context, const std::function<void()>& steps,
                           const std::function<void()>& refresh)
{
    database.StartTransaction();
    try {
        steps();
        database.Commit();
        return true;
    } catch (const db::EDeferredQuestion&) {
        database.Rollback();
        throw;
    } catch (const db::EAbort&) {
        // A refusal inside the steps is no failure of the totals: nothing to ask.
        database.Rollback();
        throw;
    } catch (const EKumulaceRefused&) {
        // "Save anyway" would store the detail without its totals while the
        // master waits to be saved: the save fails and may be repeated.
        database.Rollback();
        throw;
    } catch (const db::EDBEngineError& e) {
        // A failure of the file (locked, busy, full, read-only, damaged) is
        // the save's own: "save anyway" would store the record without its
        // totals, or meet the same file again. The save fails with its cause;
        // a locked file's retry question saves it again, totals and all.
        database.Rollback();
        if (db::IsFileError(e))
            throw;
    } catch (...) {
        database.Rollback();
    }
    if (refresh) {
        try {
            refresh();
        } catch (...) {
            // A master that cannot be read again is still asked about below.
        }
    }
    return ConfirmSaveWithoutKumulace(database.Session(), context);
}

} // namespace orbela::shell
