/*
 * Helpers shared by the ledger's forms and rules: check messages, saving of pending records,
 * number formats, VAT amounts and text lookups. CheckRequired collects faults in a message list,
 * with labels from GetFieldLabel, and the ShowNesrovnalosti routines show such lists and answer
 * whether the save must stop. The VAT routines first compute a raw amount from a base or a total,
 * then round it by the firm's settings. Much of this leans on the global modules dmL and
 * data::dmG; where one is not there, the routines that test for it fall back to a neutral answer.
 */
#include "ledger/modules/QaLSpolUtils.h"

#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/global/FirmNames.h"
#include "data/global/TdmG.h"
#include "data/global/TextCompletion.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "platform/db/Session.h"
#include "lib/utils/Rounding.h"
#include "platform/ui/DialogService.h"
#include "shell/startup/ProgramData.h"

namespace orbela::ledger {

namespace {

QString DialogCaption(const QString& caption)
{
    return QStringLiteral("Nesrovnalosti - ") + caption;
}

// The dialog's answer: whether "Opravit" closed it, and the line to mend.
struct TChoice {
    bool Opravit = false;
    const data::TMsgList::Line* Line = nullptr;
};

// "Opravit" mends the selected line, or the first one when the user left no
// line selected (a click on the list's empty part): it never lets the save go
// on, whatever is selected.
TChoice Choose(const QString& caption, const data::TMsgList& errors, const data::TMsgList& warnings)
{
    // index counts within the list that isWarning picks: index 2 with isWarning set is the third
    // warning. It starts at -1, which the range check below treats as no selection.
    int index = -1;
    bool isWarning = false;
    const int result = ui::ShowCheckMessages(DialogCaption(caption), errors.Texts(), warnings.Texts(), index, isWarning);
    TChoice choice;
    if (result != ui::IDOK)
        return choice;
    choice.Opravit = true;
    const data::TMsgList& list = isWarning ? warnings : errors;
    if (index >= 0 && index < list.Count())
        choice.Line = &list.At(index);
    else if (!errors.IsEmpty())
        choice.Line = &errors.At(0);
    else if (!warnings.IsEmpty())
        choice.Line = &warnings.At(0);
    return choice;
}

} // namespace

bool ShowNesrovnalosti(const QString& caption, const data::TMsgList& errors, const data::TMsgList& warnings)
{
    if (errors.IsEmpty() && warnings.IsEmpty())
        return false;
    const TChoice choice = Choose(caption, errors, warnings);
    if (choice.Line && choice.Line->field)
        choice.Line->field->FocusControl();
    // True means that the save must stop. Errors stop it whatever the user answered; warnings
    // alone stop it only when "Opravit" was chosen.
    return !errors.IsEmpty() || choice.Opravit;
}

bool ShowNesrovnalostiForm(const data::TFormEntry* window, const QString& caption, const data::TMsgList& errors,
                           const data::TMsgList& warnings)
{
    if (errors.IsEmpty() && warnings.IsEmpty())
        return false;
    const TChoice choice = Choose(caption, errors, warnings);
    if (choice.Line) {
        // A window with its own FocusField gets the line's field even when that is nullptr;
        // otherwise the field is focused directly, and only if there is one.
        if (window && window->FocusField)
            window->FocusField(choice.Line->field);
        else if (choice.Line->field)
            choice.Line->field->FocusControl();
    }
    return !errors.IsEmpty() || choice.Opravit;
}

void ShowChyby(const QString& caption, const data::TMsgList& errors)
{
    // Both variables only satisfy the call: the user's choice is not used, since this dialog just
    // informs.
    int index = -1;
    bool isWarning = false;
    ui::ShowCheckMessages(DialogCaption(caption), errors.Texts(), {}, index, isWarning);
}

void CheckRequired(db::TField& field, data::TMsgList& errors, int& count)
{
    // Only text and date types can be missing. A number passes even when it is null or 0, and a
    // date that is set but has the value 0 or less counts as not entered.
    bool missing = false;
    switch (field.DataType()) {
    case db::TFieldType::ftString:
    case db::TFieldType::ftMemo:
        missing = field.AsString().isEmpty();
        break;
    case db::TFieldType::ftDate:
    case db::TFieldType::ftDateTime:
        missing = field.IsNull() || lib::QDateTimeToDateTime(field.AsDateTime()) <= 0;
        break;
    default:
        break;
    }
    if (!missing)
        return;
    // The field goes along with its message so that the dialog can later move the focus to it.
    errors.Add(QStringLiteral("Nezadaná hodnota údaje %1. Údaj musí obsahovat nějakou hodnotu, zadejte ji.")
                   .arg(GetFieldLabel(field)),
               &field);
    ++count;
}

QString GetFieldLabel(const db::TField& field)
{
    if (!data::dmG)
        return {};
    const auto* table = dynamic_cast<const db::TTable*>(&field.DataSet());
    lib::TFTable& dict = data::dmG->Table(QStringLiteral("taFields"));
    // The label is found by table name, so a field whose data set is not a TTable has none. The
    // dictionary is read by its own statement, which leaves the cursor of taFields where it is.
    const QString from = table ? StoredTableName(dict) : QString();
    if (from.isEmpty())
        return {};
    const QString type = data::CurrentTypOrganizace();
    db::TStmt st(data::dmG->Session(),
                 QStringLiteral("SELECT \"ProUcto\", \"DisplayLabel\" FROM %1 WHERE \"Table\" = ? COLLATE CZ_CI"
                                " AND \"Field\" = ? COLLATE CZ_CI ORDER BY \"Table\", \"Field\", \"ProUcto\", \"_rid\"")
                     .arg(from));
    st.Bind(1, data::TableFileName(*table));
    st.Bind(2, field.FieldName());
    QString label;
    // There is no break, so the last row that applies wins. Within one table and field an empty
    // "ProUcto" sorts first, which lets a row for the firm's own type override the general one.
    while (st.Step()) {
        const QString types = st.Text(0);
        // Empty applies to every firm; otherwise the letters of the types it
        // applies to.
        const bool applies = types.isEmpty() || (!type.isEmpty() && types.contains(type, Qt::CaseInsensitive));
        if (applies)
            label = st.Text(1);
    }
    return label;
}

bool PostDataSet(db::TDataSet& dataSet)
{
    // With nothing pending the answer is true, so callers can take true as leave to go on and
    // false as a record still unsaved.
    if (dataSet.State() != db::TDataSetState::dsEdit && dataSet.State() != db::TDataSetState::dsInsert)
        return true;
    lib::TStoreEvents validation(dataSet);
    validation.Detach(lib::seOnValidate);
    try {
        dataSet.Post();
    } catch (const db::EAbort&) {
        // Refused on purpose: whoever refused has told the user why.
        return false;
    } catch (const db::EDatabaseError& e) {
        // Without a word the user would not know why the record that needed
        // this one is refused.
        const auto* table = dynamic_cast<const lib::TFTable*>(&dataSet);
        const QString context = table && !table->DisplayLabel.isEmpty() ? table->DisplayLabel : dataSet.Name;
        const QString message = e.Message();
        const auto* t = dynamic_cast<const db::TTable*>(&dataSet);
        // The texts are captured by value, so the closure does not depend on this function's
        // locals.
        auto show = [context, message] {
            sys::ErrorBox(context, message);
            return false;
        };
        // Whatever Ask answers, the function returns false below, because the record was not
        // written.
        if (t && t->Database())
            t->Database()->Session().Ask(QStringLiteral("PostDataSet:%1:%2").arg(dataSet.Name, message), show);
        else
            show();
        return false;
    }
    return true;
}

bool PostCiselniky()
{
    if (!dmL)
        return true;
    // The first refusal ends the loop; tables earlier in the list have been posted by then and
    // stay so.
    for (lib::TFTable* t : {&dmL->taSloupce(), &dmL->taAdresy(), &dmL->taDruhy(), &dmL->taDoklRady(),
                            &dmL->taFirmaUct(), &dmL->taSDph(), &dmL->taMeny()})
        if (!PostDataSet(*t))
            return false;
    return true;
}

bool PostCiselnikyAPZ()
{
    // The order matters: taPZ is posted only after the other lists have gone through.
    return PostCiselniky() && (!dmL || PostDataSet(dmL->taPZ()));
}

TConfirmFlags DisableConfirm(lib::TFTable& table)
{
    // The caller must keep the returned pair and hand it to RestoreConfirm on every path, as
    // nothing here restores the flags by itself.
    const TConfirmFlags saved{table.ConfirmUsrDelete, table.ConfirmUsrPost};
    table.ConfirmUsrDelete = false;
    table.ConfirmUsrPost = false;
    return saved;
}

void RestoreConfirm(lib::TFTable& table, const TConfirmFlags& saved)
{
    table.ConfirmUsrDelete = saved.ConfirmDelete;
    table.ConfirmUsrPost = saved.ConfirmPost;
}

// --- numbers and texts ---------------------------------------------------------------------------------

bool IsDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Only ASCII digits pass, because CheckICO computes with the distance from '0' and digits of
    // other scripts would give wrong values.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString PadZeros(const QString& text, int width)
{
    // Longer text comes back whole and is never cut.
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char('0')) + text;
}

QString FormatUcetABO(const QString& account)
{
    const qsizetype dash = account.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return PadZeros(account, 16);
    // The part before the dash takes 6 places and the rest 10: "19-123456789" becomes
    // "0000190123456789".
    return PadZeros(account.left(dash), 6) + PadZeros(account.mid(dash + 1), 10);
}

bool CheckICO(const QString& ico)
{
    const QString n = PadZeros(ico, 8);
    if (!IsDigits(n.left(8)))
        return false;
    static constexpr int kWeights[] = {8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (n[i].unicode() - '0') * kWeights[i];
    // The last digit must match the weighted sum of the first seven. "19" is padded to "00000019":
    // the sum is 1 * 2 = 2, 11 - 2 = 9, and the last digit 9 agrees. The outer % 10 turns 11 into
    // 1 and 10 into 0. Empty input becomes eight zeros and fails, as 1 is expected.
    return n[7].unicode() - '0' == (11 - sum % 11) % 10;
}

void CopyFloatField(const db::TField& source, db::TField& destination)
{
    // Null stays null instead of turning into 0.
    if (source.IsNull())
        destination.Clear();
    else
        destination.SetAsFloat(source.AsFloat());
}

// --- VAT ---------------------------------------------------------------------------------------------

TDphFirma ReadDphFirma()
{
    TDphFirma f;
    if (!dmL)
        return f;
    // Without a firm record the defaults of TDphFirma stand.
    if (const auto firm = ReadFirst(dmL->taFirma()))
        f = DphFirma(*firm);
    return f;
}

TDphFirma DphFirma(const TRecordValues& firm)
{
    TDphFirma f;
    f.Slovensko = firm.AsString(QStringLiteral("Stat")) == QLatin1String("SK");
    f.Nahoru = firm.AsBoolean(QStringLiteral("DPHNahoru"));
    return f;
}

double RoundDPHFirma(double amount)
{
    // Reads the firm's record at each call; code that rounds many amounts can read it once and use
    // the overload below.
    return RoundDPHFirma(amount, ReadDphFirma());
}

double RoundDPHFirma(double amount, const TDphFirma& firm)
{
    // The Slovak rule comes first, so "DPHNahoru" has no effect there. For 12.34 a Slovak firm
    // gets 12.3, another firm with the flag 12.4, and one without it keeps 12.34.
    if (firm.Slovensko)
        return double(lib::RoundEx(-1, amount));
    return firm.Nahoru ? double(lib::RoundUpEx(-1, amount)) : amount;
}

double RoundDPHDesetiny(double amount)
{
    // Unlike RoundDPHFirma this rounds to tenths for every firm; "DPHNahoru" is not consulted.
    return ReadDphFirma().Slovensko ? double(lib::RoundEx(-1, amount)) : double(lib::RoundUpEx(-1, amount));
}

double DPHZeZakladu(double base, double rate)
{
    // rate is in percent: a base of 1000 at 21 gives 210.
    return double(static_cast<long double>(base) * (static_cast<long double>(rate) / 100.0L));
}

double DPHZeZakladuFirma(double base, double rate)
{
    return RoundDPHFirma(DPHZeZakladu(base, rate));
}

double DPHZeZakladuZaokr(double base, double rate)
{
    return RoundDPHDesetiny(DPHZeZakladu(base, rate));
}

double DPHZCelkem(double total, double rate)
{
    const long double r = rate;
    // The coefficient is rounded to four decimals before it multiplies the total: at 21 it is 21 /
    // 121 = 0.1736, so a total of 1210 gives 210.056 and not 210.
    return double(static_cast<long double>(total) * lib::RoundEx(-4, r / (r + 100.0L)));
}

double DPHZCelkemFirma(double total, double rate)
{
    return RoundDPHFirma(DPHZCelkem(total, rate));
}

double DPHZCelkemZaokr(double total, double rate)
{
    return RoundDPHDesetiny(DPHZCelkem(total, rate));
}

// --- the firm's logo and the texts list ---------------------------------------------------------------

bool GetLogoPath(QString& path)
{
    // Cleared first, so that a false answer leaves no old path behind.
    path.clear();
    const QString firma = shell::Firma();
    if (firma.isEmpty() || !data::dmG)
        return false;
    // The firm's folder, checked as one folder name, under its data root.
    const QString dir = data::dmG->FirmaSharedDir(firma);
    if (dir.isEmpty())
        return false;
    // True says only that the path could be built; whether the file exists is not checked.
    path = dir + QStringLiteral("/logo.bmp");
    return true;
}

bool FindTexty(QString& text)
{
    return data::dmG && data::dmG->FindTextCompletion(text);
}

void AutoCompleteTexty(data::ICompletionEdit* edit)
{
    // The lambda captures nothing, so it stays valid however long the edit keeps it.
    data::AutoCompleteText(edit, [](QString& text) { return FindTexty(text); });
}

} // namespace orbela::ledger
