// The cash journal ("Cdenik.DB"): every income and expense of a firm that keeps
// no double-entry books. Its rows come from the cash, bank and internal
// documents (WriteDenikRadek) or are entered in the journal window.

#include "ledger/rules/DenikRules.h"

#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/Totals.h"

#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"

namespace orbela::ledger {

namespace {

const QString kCaption = QStringLiteral("Peněžní deník");

std::optional<TRecordValues> Druh(const TdmL& l, const QString& code)
{
    return ReadByKey(l.taDruhy(), {QStringLiteral("Druh")}, {code});
}

bool VatAmountsSet(const TCheckContext& c)
{
    for (const char* name : {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
        if (c.Field(QLatin1String(name)).AsFloat() != 0)
            return true;
    return false;
}

// A check that only rows the user changes in the journal window get.
TCheck UserCheck(TdmC& m, TMsgKind kind, const QString& field, std::function<QString(const TCheckContext&)> test)
{
    return {kind, field, [&m, test = std::move(test)](const TCheckContext& c) {
                return m.Guard() ? test(c) : QString();
            }};
}

} // namespace

TDenikContributions DenikContributions(const TRecordValues& row, const TFirmValues& firm)
{
    TDenikContributions r;
    if (row.IsEmpty())
        return r;
    const long double celkem = row.AsFloat(QStringLiteral("Celkem"));
    const bool ps = !firm.DruhPS().isEmpty() && row.AsString(QStringLiteral("Druh")) == firm.DruhPS();
    const bool inPeriod = firm.IsInSledovaneObdobi(row.AsDate(QStringLiteral("Datum")));
    if (!ps && inPeriod)
        r.SloupecObrat = celkem;
    if (ps) {
        const QString smer = row.AsString(QStringLiteral("SmerPlatby"));
        if (smer == QLatin1String("P"))
            r.SloupecPS = celkem;
        else if (smer == QLatin1String("V"))
            r.SloupecPS = -celkem;
    }
    if (inPeriod)
        r.DruhObrat = celkem;
    return r;
}

TTableRules DenikRules(TdmC& m, TdmL& l)
{
    TTableRules r;
    r.Caption = [] { return kCaption; };
    r.FormClass = QStringLiteral("TfmCDenik");
    r.StoresMessages = false;
    for (const char* name : {"Agenda", "Druh", "Sloupec"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::UpCaseText);
    for (const char* name : {"Datum", "DatumDPH"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::DatumSetText);
    r.DisplayFormats = {{QStringLiteral("Celkem"), QStringLiteral("#0.00")}};

    // Households keep their journal through the cash and bank documents only.
    r.BeforeChange = [&m, &l] {
        if (!m.Guard() || !l.IsDomaci())
            return;
        const QString text = QStringLiteral(
            "Změny do peněžního deníku nejsou povoleny, Záznam můžete změňit v prvotní evidenci (hotovost, banka), "
            "kterou otevřete funkcí (F10) Prvotní doklad nebo poklepáním na záznam v tabulce.");
        m.AskOutsideTransaction(QStringLiteral("taDenik/Domaci/") + text, [text] {
            sys::WarningBox(kCaption, text, sys::MB_OK);
            return false;
        });
        throw db::EAbort();
    };

    r.Checks = {
        UserCheck(m, TMsgKind::mkError, QStringLiteral("Druh"),
                  [&l](const TCheckContext& c) {
                      const QString druh = c.Field(QStringLiteral("Druh")).AsString();
                      if (druh.isEmpty() || Druh(l, druh))
                          return QString();
                      return QStringLiteral("Chybný druh účtování %1. Opravte druh nebo jej doplňte do seznamu druhů.")
                          .arg(druh);
                  }),
        UserCheck(m, TMsgKind::mkError, {},
                  [](const TCheckContext& c) {
                      const QString smer = c.Field(QStringLiteral("SmerPlatby")).AsString();
                      if (smer == QLatin1String("P") || smer == QLatin1String("V"))
                          return QString();
                      return QStringLiteral("Chybný směr platby %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní "
                                            "části formuláře).")
                          .arg(smer);
                  }),
        UserCheck(m, TMsgKind::mkError, {},
                  [&l](const TCheckContext& c) {
                      const QString code = c.Field(QStringLiteral("Druh")).AsString();
                      const auto druh = code.isEmpty() ? std::nullopt : Druh(l, code);
                      if (!druh
                          || druh->AsString(QStringLiteral("SmerPlatby"))
                                 == c.Field(QStringLiteral("SmerPlatby")).AsString())
                          return QString();
                      return QStringLiteral("Směr platby neodpovídá zadanému druhu. Opravte směr platby nebo "
                                            "zkontrolujte směr platby v seznamu druhů.");
                  }),
        UserCheck(m, TMsgKind::mkError, {},
                  [&l](const TCheckContext& c) {
                      const QString code = c.Field(QStringLiteral("Druh")).AsString();
                      const auto druh = code.isEmpty() ? std::nullopt : Druh(l, code);
                      if (!druh
                          || druh->AsString(QStringLiteral("Sloupec")) == c.Field(QStringLiteral("Sloupec")).AsString())
                          return QString();
                      return QStringLiteral("Sloupec deníku neodpovídá zadanému druhu. Opravte sloupec nebo "
                                            "zkontrolujte sloupec v seznamu druhů.");
                  }),
        UserCheck(m, TMsgKind::mkError, QStringLiteral("Sloupec"),
                  [&l](const TCheckContext& c) {
                      const QString sloupec = c.Field(QStringLiteral("Sloupec")).AsString();
                      if (ReadByKey(l.taSloupce(), {QStringLiteral("Sloupec")}, {sloupec}))
                          return QString();
                      if (l.IsDomaci())
                          return QStringLiteral("Skupina není v seznamu skupin příjmů a výdajů. Opravte skupinu nebo "
                                                "ji doplňte do seznamu skupin.");
                      return QStringLiteral("Chybný sloupec peněžního deníku deníku %1. Opravte sloupec nebo jej "
                                            "vyberte ze seznamu.")
                          .arg(sloupec);
                  }),
        UserCheck(m, TMsgKind::mkError, {},
                  [](const TCheckContext& c) {
                      const bool dateSet = !c.Field(QStringLiteral("DatumDPH")).IsNull();
                      const bool amounts = VatAmountsSet(c);
                      if (!dateSet && amounts)
                          return QStringLiteral("Nevyplněné datum DPH a vyplněné informace o DPH. U zdanitelného "
                                                "plnění doplňte datum DPH, u nezdanitelného plnění smažte informace o "
                                                "DPH.");
                      if (dateSet && !amounts)
                          return QStringLiteral("Vyplněné datum DPH a nevyplněná tabulka DPH. U zdanitelného plnění "
                                                "doplňte informace o DPH, u nezdanitelného plnění smažte datum DPH.");
                      return QString();
                  }),
        UserCheck(m, TMsgKind::mkError, {},
                  [](const TCheckContext& c) {
                      for (const char* name : {"Doklad", "Datum"}) {
                          db::TField& f = c.Field(QLatin1String(name));
                          if (f.IsNull() || f.AsString().trimmed().isEmpty()) {
                              data::TMsgList list;
                              int count = 0;
                              CheckRequired(f, list, count);
                              if (!list.IsEmpty())
                                  return list.Texts().first();
                          }
                      }
                      return QString();
                  }),
        UserCheck(m, TMsgKind::mkWarning, QStringLiteral("TypDPH"),
                  [&l](const TCheckContext& c) {
                      const QString typ = c.Field(QStringLiteral("TypDPH")).AsString();
                      if (typ.isEmpty() || ReadByKey(l.taSDph(), {QStringLiteral("TypDPH")}, {typ}))
                          return QString();
                      return QStringLiteral("Typ DPH %1 není v seznamu skupin DPH. Opravte typ DPH nebo jej doplňte do "
                                            "seznamu skupin DPH.")
                          .arg(typ);
                  }),
        UserCheck(m, TMsgKind::mkWarning, QStringLiteral("Celkem"),
                  [&l](const TCheckContext& c) {
                      if (c.Field(QStringLiteral("DatumDPH")).IsNull())
                          return QString();
                      const QString typ = c.Field(QStringLiteral("TypDPH")).AsString();
                      const auto skupina =
                          typ.isEmpty() ? std::nullopt : ReadByKey(l.taSDph(), {QStringLiteral("TypDPH")}, {typ});
                      if (skupina && skupina->AsBoolean(QStringLiteral("Zahranicni")))
                          return QString();
                      long double v = 0;
                      for (const char* name : {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
                          v += c.Field(QLatin1String(name)).AsFloat();
                      // Compared at hundredths: the binary noise of a sum is no difference.
                      if (SameAmount(c.Field(QStringLiteral("Celkem")).AsFloat(), v))
                          return QString();
                      return QStringLiteral("Celková částka neodpovídá součtu základů daně, DPH a nezdanitelného "
                                            "plnění. Zkontrolujte zda chcete záznam takto ponechat.");
                  }),
    };

    // The three totals of the rule above, each a declared cumulation so that
    // a new or renamed column or kind and the rebuild sum the same values.
    auto cumulation = [](lib::TFTable& master, const QString& key, const QString& field, bool required,
                         long double TDenikContributions::*part) {
        TCumulation c;
        c.Master = &master;
        c.MasterKey = {key};
        c.DetailKey = {key};
        c.MasterField = field;
        c.Required = required;
        c.Contribution = [part](const TRecordValues& row, const TFirmValues& firm) {
            return DenikContributions(row, firm).*part;
        };
        return c;
    };
    r.Cumulations = {
        cumulation(l.taSloupce(), QStringLiteral("Sloupec"), QStringLiteral("Obrat"), true,
                   &TDenikContributions::SloupecObrat),
        cumulation(l.taSloupce(), QStringLiteral("Sloupec"), QStringLiteral("PS"), true,
                   &TDenikContributions::SloupecPS),
        cumulation(l.taDruhy(), QStringLiteral("Druh"), QStringLiteral("Obrat"), false,
                   &TDenikContributions::DruhObrat),
    };
    r.Numbering = std::make_pair(QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"));
    return r;
}

} // namespace orbela::ledger
