/*
 * Copies the records of a source table into a ledger table. A routine such as ImportGUCTTR
 * describes its table in a TTableImport, with the target, the field names and two lambdas, and
 * hands over to Run. Run opens and empties the target, binds the source fields once, then walks
 * the reader and has Fill write each appended record through the SetImport helpers. A failure
 * within one record drops and counts that record, while a missing required field or a damaged
 * source file ends the table. Once the target is open, TImportBatch closes it on every way out.
 */
#include "ledger/import/TableImport.h"

#include "data/import/BrixErrors.h"
#include "data/import/QGBrixData.h"
#include "data/paths/Paths.h"
#include "ledger/import/ImportTexts.h"
#include "ledger/modules/TdmL.h"
#include "lib/table/FTable.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/QuietRestore.h"

#include <stdexcept>

namespace orbela::ledger {

QString TImportSource::RawText(const QString& field) const
{
    // value() gives nullptr for a name that was never bound, so such a field reads as empty text
    // here and as 0 or false in the other getters.
    const data::TBrixField* f = fields_.value(field);
    return f ? f->AsString() : QString();
}

bool TImportSource::Bind(data::TBrixData& reader, const QString& field)
{
    // Only found fields enter the hash. The pointers still belong to the reader and are read again
    // for each record as it moves, so the reader must outlive this object.
    data::TBrixField* f = reader.Fields().FindField(field);
    if (f)
        fields_.insert(field, f);
    return f != nullptr;
}

QString TImportSource::Text(const QString& field) const { return ImportText(RawText(field)); }

double TImportSource::Float(const QString& field) const
{
    const data::TBrixField* f = fields_.value(field);
    return f ? f->AsFloat() : 0;
}

bool TImportSource::Yes(const QString& field) const
{
    const data::TBrixField* f = fields_.value(field);
    return f && f->IsNotEmpty();
}

double TImportSource::Date(const QString& field) const
{
    const data::TBrixField* f = fields_.value(field);
    if (!f)
        return 0;
    const double v = f->AsFloat();
    return v <= data::TBrixFieldD::DayNumberToDateTime(0) ? 0 : v;
}

void SetImportDate(lib::TFTable& target, const QString& field, double value)
{
    db::TField& f = target.FieldByName(field);
    if (value == 0)
        f.Clear();
    else
        f.SetAsDateTime(lib::DateTimeToQDateTime(value));
}

void SetImportText(lib::TFTable& target, const QString& field, const QString& value)
{
    db::TField& f = target.FieldByName(field);
    // With a Size of 0 no limit is checked. The throw comes before the value is set, so nothing is
    // stored cut short: with Size 10, ten characters pass and eleven end in Run's handler, which
    // cancels the record.
    if (f.Size() > 0 && value.size() > f.Size())
        throw std::runtime_error(QStringLiteral("Text \"%1\" je delší než %2 znaků (%3).")
                                     .arg(value)
                                     .arg(f.Size())
                                     .arg(field)
                                     .toStdString());
    f.SetAsString(value);
}

TImportBatch::~TImportBatch()
{
    // A half-written record is dropped first, while the table is still in batch work.
    db::RunRestoreStep([&] {
        if (target_.State() == db::TDataSetState::dsInsert || target_.State() == db::TDataSetState::dsEdit)
            target_.Cancel();
    });
    db::RunRestoreStep([&] { target_.CloseForBatch(); });
}

namespace {

QString ErrorText(const std::exception& e)
{
    if (const auto* b = dynamic_cast<const data::EBrixError*>(&e))
        return b->Message();
    return data::ErrorMessageOf(e);
}

} // namespace

bool TTableImport::Run(data::TBrixData& reader, int step, const data::TProgressCallback& records,
                       int& notTransferred) const
{
    lib::TFTable& target = *Target;
    if (!target.OpenForBatch(true))
        return false;
    // Made only after OpenForBatch has succeeded, because its destructor closes the table; returns
    // and exceptions from here on both pass through it.
    TImportBatch batch(target);
    if (!Headline.isEmpty())
        data::AddImportLog(Headline);
    target.SetFiltered(false);
    target.EmptyTable();
    TImportSource source;
    for (const QString& name : Required)
        if (!source.Bind(reader, name))
            throw data::EBrixDataError(QStringLiteral("Nebyly nalezeny definice údajů pro %1").arg(reader.FileName()));
    // A missing optional field is no error: the answer is ignored, and Fill can ask Has to tell a
    // missing field from an empty one.
    for (const QString& name : Optional)
        source.Bind(reader, name);
    const qint64 count = reader.RecordCount();
    const int total = static_cast<int>(std::min<qint64>(count, std::numeric_limits<int>::max()));
    // lost counts skipped and failed records, notTransferred only the failed ones: of ten records
    // with one skipped and two failing, posted is 7, lost is 3 and notTransferred grows by 2.
    int n = 0, posted = 0, lost = 0;
    for (reader.First(); !reader.Eof(); reader.Next()) {
        ++n;
        target.Append();
        // Handlers are tried in order, so the one for EInOutError must stay ahead of the general
        // one, which would otherwise log the damage as a single failed record and read on.
        try {
            if (Fill(source)) {
                target.Post();
                ++posted;
            } else {
                target.Cancel();
                ++lost;
            }
        } catch (const data::EInOutError&) {
            // A damaged source file ends the table (the runner tells it).
            throw;
        } catch (const std::exception& e) {
            const QString ids = Ids ? Ids(source) : QString();
            // A failed Fill or Post can leave the record in insert; it is dropped here so that the
            // next Append starts from a clean state.
            if (target.State() == db::TDataSetState::dsInsert)
                target.Cancel();
            ++lost;
            ++notTransferred;
            if (KeepsCounts)
                data::AddImportLog(ids + QStringLiteral("\n  chyba: ") + ErrorText(e));
        }
        // With step 100 and 250 records the callback runs at 100 and 200, not at the end. Its
        // false stops the import without a summary. step must not be 0 when a callback is given.
        if (records && n % step == 0 && !records(n, total, reader.FileName()))
            return false;
    }
    if (KeepsCounts) {
        data::AddImportLog(QStringLiteral("přeneseno záznamů: %1").arg(posted));
        if (lost > 0)
            data::AddImportLog(QStringLiteral("nepřeneseno: %1").arg(lost));
        data::AddImportLog(QString());
    }
    return true;
}

namespace {

// TypÚčtu: one blank stands for "O".
QString TypUctu(const TImportSource& s)
{
    // Compared on the raw text, because Text drops trailing blanks and the single blank would
    // arrive as an empty string.
    return s.RawText(QStringLiteral("TypÚčtu")) == QLatin1String(" ") ? QStringLiteral("O")
                                                                     : s.Text(QStringLiteral("TypÚčtu"));
}

} // namespace

bool ImportGUCTTR(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                  int& notTransferred)
{
    lib::TFTable& t = dmL.taTridy();
    TTableImport course;
    course.Target = &t;
    course.Headline = QStringLiteral("Import účtových tříd");
    course.KeepsCounts = true;
    course.Required = {QStringLiteral("Třída"), QStringLiteral("Název"), QStringLiteral("TypÚčtu")};
    course.Fill = [&t](const TImportSource& s) {
        // Text has already dropped the padding, so a class made only of blanks is skipped too.
        if (s.Text(QStringLiteral("Třída")).isEmpty())
            return false;
        SetImportText(t, QStringLiteral("Trida"), s.Text(QStringLiteral("Třída")));
        SetImportText(t, QStringLiteral("Nazev"), s.Text(QStringLiteral("Název")));
        SetImportText(t, QStringLiteral("TypUctu"), TypUctu(s));
        return true;
    };
    course.Ids = [](const TImportSource& s) {
        return s.Text(QStringLiteral("Třída")) + QLatin1Char(' ') + s.Text(QStringLiteral("Název"));
    };
    return course.Run(reader, step, records, notTransferred);
}

bool ImportGROZVRH(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred)
{
    lib::TFTable& t = dmL.taRozvrh();
    TTableImport course;
    course.Target = &t;
    course.Headline = QStringLiteral("Import účetního rozvrhu");
    course.KeepsCounts = true;
    course.Required = {QStringLiteral("Účet"),  QStringLiteral("Název"),     QStringLiteral("TypÚčtu"),
                       QStringLiteral("PS_MD"), QStringLiteral("PS_D"),      QStringLiteral("Celkem_MD"),
                       QStringLiteral("Celkem_D"), QStringLiteral("Sald"),   QStringLiteral("Daň")};
    course.Fill = [&t](const TImportSource& s) {
        SetImportText(t, QStringLiteral("Ucet"), s.Text(QStringLiteral("Účet")));
        SetImportText(t, QStringLiteral("Nazev"), s.Text(QStringLiteral("Název")));
        SetImportText(t, QStringLiteral("TypUctu"), TypUctu(s));
        t.FieldByName(QStringLiteral("PSMD")).SetAsFloat(s.Float(QStringLiteral("PS_MD")));
        t.FieldByName(QStringLiteral("PSD")).SetAsFloat(s.Float(QStringLiteral("PS_D")));
        t.FieldByName(QStringLiteral("ObratMD")).SetAsFloat(s.Float(QStringLiteral("Celkem_MD")));
        t.FieldByName(QStringLiteral("ObratD")).SetAsFloat(s.Float(QStringLiteral("Celkem_D")));
        t.FieldByName(QStringLiteral("Saldokontni")).SetAsBoolean(s.Yes(QStringLiteral("Sald")));
        t.FieldByName(QStringLiteral("Danovy")).SetAsBoolean(s.Yes(QStringLiteral("Daň")));
        // No record is skipped here: it is either posted or fails in one of the setters above.
        return true;
    };
    course.Ids = [](const TImportSource& s) {
        return s.Text(QStringLiteral("Účet")) + QLatin1Char(' ') + s.Text(QStringLiteral("Název"));
    };
    return course.Run(reader, step, records, notTransferred);
}

} // namespace orbela::ledger
