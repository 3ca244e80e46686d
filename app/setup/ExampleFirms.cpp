/*
 * Makes the example firms, one folder for each kind, and leaves alone those already made.
 * MakeExampleFirms sets up a temporary data root, loads the data modules over it and goes through
 * the list. IsMade checks a folder by connecting it; Build creates a firm in a side folder, which
 * replaces the real one only once complete. One firm is connected at a time, so each step
 * disconnects before folders are moved or deleted.
 */
#include "ExampleFirms.h"

#include "DemoFirm.h"
#include "SetupModules.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "ledger/modules/TdmL.h"
#include "lib/sys/FSysFiles.h"
#include "lib/table/FTable.h"
#include "platform/error/ErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

namespace orbela::setup {

namespace {

struct TExample {
    const char* kind;
    const char* name;
};

// The kind also selects the target folder, so each may appear only once.
const TExample kExamples[] = {
    {"J", "Příklad - jednoduché účetnictví s.r.o."},
    {"P", "Příklad - podvojné účetnictví a.s."},
    {"H", "Příklad - domácnost"},
};

// Whether the example in folder holds its settings (its tables completed first).
bool IsMade(data::TdmG& g, const QString& folder, QString* error, bool& made)
{
    // The return value tells only whether the check could be done; the answer itself is in made.
    made = false;
    // A missing folder is no error: made stays false and the caller builds the firm.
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
    // A folder with tables but no firm record counts as not made and is built again.
    made = firma.Active() && !firma.IsEmpty();
    g.DisconnectFirma();
    return true;
}

// The tables and start lists are written before CreateFirma, and FillDemoFirm comes last because
// it writes into the connected firm.
bool Build(data::TdmG& g, const TExample& example, const QString& folder, QString* error)
{
    const QString kind = QString::fromLatin1(example.kind);
    const QString name = QString::fromUtf8(example.name);
    if (!schema::SetupFirmRoot(folder, error) || !schema::WriteFirmStartLists(folder, kind, error))
        return false;
    if (!g.CreateFirma(folder, folder, name, kind)) {
        *error = QStringLiteral("Nastavení příkladu %1 nelze zapsat.").arg(name);
        return false;
    }
    const bool ok = FillDemoFirm(error);
    // Disconnects after a failed fill as well, since the caller then deletes the folder.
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
        *error = QStringLiteral("Dočasnou složku nelze vytvořit: %1").arg(error::SystemFault(errno, QDir::tempPath()));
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
            // Clears what an interrupted run may have left under this name.
            sys::DeleteDirectory(building);
            bool built = false;
            try {
                built = Build(g, example, building, error);
            } catch (...) {
                // The firm may still be connected when an exception arrives, so it is released
                // before its folder is deleted.
                g.DisconnectFirma();
                sys::DeleteDirectory(building);
                throw;
            }
            if (!built) {
                sys::DeleteDirectory(building);
                return false;
            }
            // QDir::rename does not replace an existing folder, so the old one goes first, and
            // only after a successful build.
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
