#pragma once
// What the rules of the document tables share (cash book, receivables and
// payables, internal documents): the VAT parts of a document and their date
// checks, the closed-VAT-period guard, the question on a changed designation
// and the designation of a new document in the series chosen in its window.

#include "ledger/rules/TableRules.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orbela::ledger {

class TCalcTargets;
class TdmL;
class TReadCache;

// A field's text by name.
QString FieldText(const db::TDataSet& dataSet, const char* name);
// A text copied into a field, cut to the field's width; an empty text clears it.
void SetFieldText(db::TField& field, const QString& value);
// A postal code copied into a document's shorter field: "602 00" is written
// "60200" where the blank would push the last digit out.
void SetPostalCode(db::TField& field, const QString& value);
// The kind's row by its code; none for an empty or unknown code.
std::optional<TRecordValues> DruhRow(const TdmL& module, const QString& code);
// The currency of a series ("Mena" of its row); empty for none.
QString MenaRady(const TdmL& module, const QString& rada);
// The same for a calculated field shown on every row of a page: the series'
// row comes from the read cache while its table is unchanged.
QString MenaRady(const TdmL& module, const QString& rada, TReadCache& reads);
// A household keeps its books by the household's own rules.
bool IsDomaci(const TFirmValues& firm);
// The rate of the document's currency (or of the euro, as the firm's
// "PrepMenyPomerem" says) into "Kurz" and "KurzMn" of a new document.
void TakeKurz(TdmL& module, db::TDataSet& dataSet);

// A new record's paid document chosen in "DokladS" (of the table named
// `table`): the module's overwrite question in a box of the caption, asked
// outside any transaction; on Yes the receivable's row, read fresh by key
// (another station's committed payment is not paid twice). Nothing when the
// record is not new, nothing is chosen, the user says No or the receivable
// is gone.
std::optional<TRecordValues> PZToOverwrite(TdmL& module, db::TField& dokladS, const QString& caption,
                                           const QString& table);

// The VAT rates and marks in force at the document's "DatumDPH" into its
// calculated fields CaSazbaDPHz/s and CaOznDPHz/s/0 (and, when asked, the
// abbreviations CaZkrDPHz/s/0); without a VAT date the rates stay empty and
// nothing is read. Every row a grid shows is calculated: the rates of a date
// are remembered by the read cache while the VAT table is unchanged.
void SetVatRateFields(db::TDataSet& dataSet, TReadCache& reads, bool abbreviations, TCalcTargets& targets);

// The calculated fields a rule sets on every row it calculates, each found
// by name once for its dataset: a calculated field lives as long as its
// dataset. A data field, made anew as its table opens, is looked up each
// time. One object serves one rule's dataset (a rule's closure keeps it).
class TCalcTargets {
public:
    db::TField& Field(db::TDataSet& dataSet, const char* name);
    void Set(db::TDataSet& dataSet, const char* name, const QVariant& value) { Field(dataSet, name).SetValue(value); }

private:
    const db::TDataSet* dataSet_ = nullptr;
    std::map<std::string, db::TField*, std::less<>> fields_;
};

// The error checks of a document's kind, direction and column against the
// code lists, alike for the cash book, bank items and receivables:
// "Druh" names a kind of the list (or is empty);
TCheck DruhCheck(const TdmL& module);
// "SmerPlatby" is "P" or "V";
TCheck SmerPlatbyCheck();
// in single-entry books, "SmerPlatby" is the kind's direction;
TCheck SmerDruhuCheck(const TdmL& module);
// in single-entry books, "Sloupec" is the kind's column (a household's group);
TCheck SloupecDruhuCheck(const TdmL& module);
// in single-entry books, "Sloupec" is in the column list.
TCheck SloupecCheck(const TdmL& module);
// The designation in `field` against the series list, the agenda and the
// series chosen in the window of `formClass`, asked only while that window is
// open: its up to two error lines, as two checks.
std::vector<TCheck> DokladChecks(TdmL& module, const QString& field, const QString& agenda, const QString& formClass);

// The VAT parts: "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane".
const QStringList& VatParts();
// Whether any VAT part is not 0.
bool VatAmountsSet(const db::TDataSet& dataSet);
// The sum of the VAT parts; nothing when all are empty.
std::optional<long double> CelkemV(const db::TDataSet& dataSet);
// The two error checks of the VAT date against the VAT parts (on "DatumDPH").
std::vector<TCheck> VatDateChecks();

// The closed VAT period: the refusal's text when the record's VAT date, as
// edited or as its edit began, lies outside the firm's open VAT period
// ("ObdobiDPHOd" to "ObdobiDPHDo"); empty when neither does.
QString ClosedVatPeriodText(const db::TDataSet& dataSet, const TFirmValues& firm);

// The guard of a field of the VAT breakdown: no field of a document whose VAT
// date, as the edit began, lies in the closed VAT period is changed, and no
// VAT date is moved into it. A refusal is shown under the caption (errors
// alone, after any transaction) and is the silent abort.
void DPHValidate(TdmL& module, db::TField& field, const QString& caption);

// The designation of an edited document changed from the one stored when its
// edit began ("rada" and "cislo" are its two parts, already split): the
// warning box with Yes and No asks whether to keep it. No puts the remembered
// designation back into the field and its parts (without running their
// reactions again) and answers false; unchanged, a new record and Yes answer
// true.
bool KeepChangedDoklad(TdmL& module, db::TField& doklad, const QString& rada, const QString& cislo,
                       const QString& caption);

// A new record of a document table linked to the series chosen in its
// window's navigator: the series' next designation and its two parts (nothing
// without a chosen series or when the series has no next designation).
void SetPristiDoklad(TdmL& module, db::TDataSet& dataSet, const QString& doklad, const QString& rada,
                     const QString& cislo);

} // namespace orbela::ledger
