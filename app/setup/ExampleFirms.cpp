#include "ExampleFirms.h"

#include "DemoFirm.h"
#include "SetupModules.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/sys/FSysFiles.h"
#include "lib/table/FTable.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace orbela::setup {

namespace {

struct TExample {
    const char* kind;
    const char* name;
};

const TExample kExamples[] = {
    {"J", "Příklad - jednoduché účetnictví s.r.o."},
    {"P", "Příklad - podvojné účetnictví a.s."},
    {"H", "Příklad - domácnost"},
};

// The double-entry books: the classes and a small chart of accounts, and the
// accounts the kinds and the series book to.
void FillDoubleEntry()
{
    ledger::TdmL& l = *ledger::dmL;
    Write(l, {
        {"taTridy", "Trida, Nazev, TypUctu",
         {{"0", "Dlouhodobý majetek", "R"},
          {"2", "Krátkodobý finanční majetek", "R"},
          {"3", "Zúčtovací vztahy", "R"},
          {"4", "Kapitálové účty a dlouhodobé závazky", "R"},
          {"5", "Náklady", "N"},
          {"6", "Výnosy", "V"},
          {"7", "Závěrkové a podrozvahové účty", "U"}}},
        {"taRozvrh", "Ucet, Nazev, TypUctu, Saldokontni, Danovy",
         {{"211", "Pokladna", "A", 0, 0},
          {"221", "Bankovní účty", "A", 0, 0},
          {"261", "Peníze na cestě", "A", 0, 0},
          {"311", "Odběratelé", "A", 1, 0},
          {"321", "Dodavatelé", "P", 1, 0},
          {"343", "Daň z přidané hodnoty", "P", 0, 0},
          {"411", "Základní kapitál", "P", 0, 0},
          {"504", "Prodané zboží", "N", 0, 1},
          {"518", "Ostatní služby", "N", 0, 1},
          {"602", "Tržby z prodeje služeb", "V", 0, 1},
          {"604", "Tržby za zboží", "V", 0, 1},
          {"701", "Počáteční účet rozvažný", "U", 0, 0}}},
    });
    const struct {
        const char* druh;
        const char* md;
        const char* d;
    } kinds[] = {{"PS", "211", "701"}, {"TR", "211", "604"}, {"SL", "211", "602"},
                 {"NA", "504", "211"}, {"RE", "518", "211"}, {"PR", "261", "211"}};
    const QString druhy = ledger::StoredTableName(l.taDruhy());
    for (const auto& k : kinds)
        l.Session().ExecSQL(QStringLiteral("UPDATE %1 SET UcetMD = ?1, UcetD = ?2 WHERE Druh = ?3").arg(druhy),
                            {QString::fromUtf8(k.md), QString::fromUtf8(k.d), QString::fromUtf8(k.druh)});
    const QString rady = ledger::StoredTableName(l.taDoklRady());
    const struct {
        const char* rada;
        const char* ucet;
    } series[] = {{"P", "211"}, {"PE", "211"}, {"B", "221"}};
    for (const auto& r : series)
        l.Session().ExecSQL(QStringLiteral("UPDATE %1 SET Ucet = ?1 WHERE Rada = ?2").arg(rady),
                            {QString::fromUtf8(r.ucet), QString::fromUtf8(r.rada)});
}

// Whether the example in folder holds its settings (its tables completed first).
bool IsMade(data::TdmG& g, const QString& folder, QString* error, bool& made)
{
    made = false;
    if (!QFileInfo(folder).isDir())
        return true;
    if (!schema::SetupFirmRoot(folder, error))
        return false;
    QString connectError;
    if (!g.ConnectFirma(folder, folder, connectError)) {
        *error = QStringLiteral("Data příkladu %1 nelze připojit: %2").arg(folder, connectError);
        return false;
    }
    lib::TFTable& firma = ledger::dmL->taFirma();
    made = firma.Active() && !firma.IsEmpty();
    g.DisconnectFirma();
    return true;
}

bool Build(data::TdmG& g, const TExample& example, const QString& folder, QString* error)
{
    const QString kind = QString::fromLatin1(example.kind);
    const QString name = QString::fromUtf8(example.name);
    if (!schema::SetupFirmRoot(folder, error))
        return false;
    if (!g.CreateFirma(folder, folder, name, kind)) {
        *error = QStringLiteral("Nastavení příkladu %1 nelze zapsat.").arg(name);
        return false;
    }
    bool ok = FillDemoFirm(error);
    if (ok && kind == QLatin1String("P"))
        FillDoubleEntry();
    g.DisconnectFirma();
    return ok;
}

} // namespace

bool MakeExampleFirms(const QString& programDir, QString* error)
{
    // The program data the making reads and writes (VAT rates, the field
    // dictionary) come from a data root of its own that is thrown away.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        *error = QStringLiteral("Dočasnou složku nelze vytvořit: %1").arg(scratch.errorString());
        return false;
    }
    const QString root = scratch.filePath(QStringLiteral("root"));
    if (!schema::SetupDataRoot(root, error))
        return false;
    return WithDataModules(programDir, root, error, [&](data::TdmG& g) {
        for (const TExample& example : kExamples) {
            const QString folder = data::SamplePicturesDir(QString::fromLatin1(example.kind));
            bool made = false;
            if (!IsMade(g, folder, error, made))
                return false;
            if (made)
                continue;
            const QString building = folder + QStringLiteral(".new");
            sys::DeleteDirectory(building);
            bool built = false;
            try {
                built = Build(g, example, building, error);
            } catch (...) {
                g.DisconnectFirma();
                sys::DeleteDirectory(building);
                throw;
            }
            if (!built) {
                sys::DeleteDirectory(building);
                return false;
            }
            sys::DeleteDirectory(folder);
            if (!QDir().rename(building, folder)) {
                *error = QStringLiteral("Složku %1 nelze přejmenovat na %2.").arg(building, folder);
                return false;
            }
        }
        return true;
    });
}

} // namespace orbela::setup
