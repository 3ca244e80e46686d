/*
 * Computes the calculator's texts and its VAT table without any window. ReadDphSazby fetches the
 * rates and labels of a date, DphRadky turns them and a value into rows, and PreselectedDphRow
 * picks one of those rows by number. The last two share no data but must agree on the row order.
 */
#include "reports/calc/Kalkulacka.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "lib/utils/NumberUtils.h"

namespace orbela::reports {

QString KalkulackaValueText(double value)
{
    return lib::FloatToStr(value);
}

bool KalkulackaValueOfText(const QString& text, double& value)
{
    long double v = 0;
    // On failure the caller's value stays as it was; it is written only after the whole parse
    // succeeds.
    if (!lib::TryTextToFloat(text, v))
        return false;
    value = double(v);
    return true;
}

namespace {

QString RateLabel(const QString& mark, double rate)
{
    if (!mark.isEmpty())
        return mark + QLatin1Char(' ');
    return lib::FloatToStr(rate) + QStringLiteral("% ");
}

} // namespace

TDphSazby ReadDphSazby(lib::TDateTime date)
{
    TDphSazby s;
    // Without the global data module the rates stay 0 and the labels empty.
    if (!data::dmG)
        return s;
    s.Snizena = data::dmG->GetSazbaDPHs(date);
    s.Zakladni = data::dmG->GetSazbaDPHz(date);
    // The rates must be read first, since an empty mark makes the label from the rate itself.
    s.LabelSnizena = RateLabel(data::dmG->GetOznDPHs(date), s.Snizena);
    s.LabelZakladni = RateLabel(data::dmG->GetOznDPHz(date), s.Zakladni);
    return s;
}

std::vector<TDphRadek> DphRadky(double value, const TDphSazby& sazby, bool slovensko)
{
    struct TWay {
        const char16_t* text;
        bool zCelkem;
        bool zaokr; // rounded to tenths, else by the firm's rounding
    };
    // The two ways rounded to tenths stand first so that the Slovak layout can take just the first
    // two entries. Reordering them also moves the rows PreselectedDphRow counts on.
    static const TWay czech[] = {
        {u"zaokr. ze základu", false, true},
        {u"zaokr. z celkové částky", true, true},
        {u"ze základu", false, false},
        {u"z celkové částky", true, false},
    };
    const int ways = slovensko ? 2 : 4;
    std::vector<TDphRadek> rows;
    for (bool snizena : {true, false}) {
        const double rate = snizena ? sazby.Snizena : sazby.Zakladni;
        for (int i = 0; i < ways; ++i) {
            const TWay& w = czech[i];
            TDphRadek r;
            r.Label = (snizena ? sazby.LabelSnizena : sazby.LabelZakladni) + QString::fromUtf16(w.text);
            r.Snizena = snizena;
            r.ZCelkem = w.zCelkem;
            if (w.zCelkem) {
                r.Dph = w.zaokr ? ledger::DPHZCelkemZaokr(value, rate) : ledger::DPHZCelkemFirma(value, rate);
                r.Celkem = value;
                // The base is what remains after the tax, so the row adds up whatever the rounding
                // did: a total of 121 with tax 21 gives base 100.
                r.Zaklad = r.Celkem - r.Dph;
            } else {
                r.Dph = w.zaokr ? ledger::DPHZeZakladuZaokr(value, rate) : ledger::DPHZeZakladuFirma(value, rate);
                r.Zaklad = value;
                r.Celkem = r.Zaklad + r.Dph;
            }
            rows.push_back(r);
        }
    }
    return rows;
}

int PreselectedDphRow(bool snizena, bool slovensko, bool dphNahoru)
{
    // Reduced rows come first, so the basic rate starts at row 3 after two Slovak rows, or at row
    // 5 after four Czech ones. Adding 2 skips the pair rounded to tenths: 5 becomes 7, the basic
    // rate's firm rounding from the base.
    int row = snizena ? 1 : slovensko ? 3 : 5;
    if (!slovensko && !dphNahoru)
        row += 2;
    return row;
}

} // namespace orbela::reports
