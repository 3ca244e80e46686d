// A new firm: its derived values, its folders from the templates, its first
// settings record, and its registration.
#include "admin/firms/FirmAdmin.h"

#include "data/global/FirmCopyRecord.h"
#include "data/global/FirmFolderUse.h"
#include "data/global/FirmNames.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/SharedLocalModule.h"
#include "data/paths/Paths.h"
#include "data/utils/GeneralUtils.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "shell/common/UnsavedRecord.h"
#include "shell/startup/ProgramData.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>

namespace orbela::admin {

namespace {

const QString kConnectFailed = QStringLiteral("Chyba při připojení k datům firmy.");

// The values the built firm creation writes into the first (or only) record
// of "LFirma", written here through a database of its own over the new
// folder: no firm module is connected to the new firm before it is opened.
void WriteFirstSettings(const QString& sharedFolder, const QString& name, const QString& kind)
{
    static QAtomicInt counter;
    db::TSession& session = data::dmG->Session();
    db::TDatabase database(session, QStringLiteral("NewFirm%1").arg(counter.fetchAndAddRelaxed(1)),
                           data::ModuleDataFolder(sharedFolder, QStringLiteral("LDATA"), true));
    {
        db::TTable firma(session);
        firma.SetDatabase(&database);
        firma.SetTableName(QStringLiteral("LFirma"));
        firma.Open();
        try {
            if (firma.IsEmpty()) {
                firma.Insert();
            } else {
                firma.First();
                firma.Edit();
            }
            QString base, form;
            data::SplitPravniForma(name, base, form);
            const bool notJ = kind != QLatin1String("J");
            firma.FieldByName(QStringLiteral("Nazev")).SetAsString(name);
            firma.FieldByName(QStringLiteral("ObchJmeno")).SetAsString(base);
            firma.FieldByName(QStringLiteral("DodatekObJmena")).SetAsString(form);
            firma.FieldByName(QStringLiteral("TypOrganizace")).SetAsString(kind);
            firma.FieldByName(QStringLiteral("Strediska")).SetAsBoolean(notJ);
            firma.FieldByName(QStringLiteral("Zakazky")).SetAsBoolean(notJ);
            firma.FieldByName(QStringLiteral("Vykony")).SetAsBoolean(true);
            firma.FieldByName(QStringLiteral("PlatDPH")).SetAsBoolean(true);
            firma.FieldByName(QStringLiteral("DPHNahoru")).SetAsBoolean(false);
            firma.FieldByName(QStringLiteral("Mena")).SetAsString(QStringLiteral("Kč"));
            firma.Post();
        } catch (...) {
            if (firma.State() != db::TDataSetState::dsBrowse && firma.Active())
                firma.Cancel();
            firma.Close();
            throw;
        }
        firma.Close();
    }
    database.Close();
}

// Whether the shared part of a firm's folder holds a firm: its settings table.
bool HoldsFirm(const QString& sharedFolder)
{
    static QAtomicInt counter;
    db::TSession& session = data::dmG->Session();
    db::TDatabase database(session, QStringLiteral("KeptFirm%1").arg(counter.fetchAndAddRelaxed(1)),
                           data::ModuleDataFolder(sharedFolder, QStringLiteral("LDATA"), true));
    bool holds = false;
    try {
        holds = db::TableExists(database, QStringLiteral("LFirma"));
    } catch (const db::EDatabaseError&) {
        holds = false;   // a file that cannot be read holds no firm either
    }
    database.Close();
    return holds;
}

} // namespace

QString FolderNameOf(const TNewFirm& firm)
{
    return firm.OwnFolder ? firm.FolderText : firm.Name;
}

QString SharedRootOf(const TNewFirm& firm)
{
    return firm.Share ? QDir::cleanPath(sys::NormalizePath(firm.RootText.trimmed())) : data::DataDir();
}

QString PageRefusal(int page, const TNewFirm& firm)
{
    if (page != 0 || !data::dmG || firm.Name.isEmpty())
        return {};
    QString folder, root;
    bool shared = false;
    if (data::dmG->FindUcFirma(firm.Name, folder, root, shared))
        return QStringLiteral("Firma %1 již existuje.\nFirma musí mít jednoznačný název.").arg(firm.Name);
    const QString folderName = FolderNameOf(firm);
    if (folderName.isEmpty())
        return {};
    if (!data::IsFirmFolderName(folderName))
        return data::FirmFolderNameRefusal(folderName);
    const QString local = QDir(data::DataDir()).filePath(folderName);
    const QString owner = data::dmG->FirmOfFolder(local, QString());
    return owner.isEmpty() ? QString() : data::FolderOfOtherFirmText(local, owner);
}

bool MayLeavePage(int page, const TNewFirm& firm)
{
    switch (page) {
    case 0:
        return !firm.Kind.isEmpty() && !firm.Name.isEmpty() && data::IsFirmFolderName(FolderNameOf(firm))
               && PageRefusal(0, firm).isEmpty();
    case 1:
        return !firm.Share || !firm.RootText.trimmed().isEmpty();
    default:
        return true;
    }
}

bool CreateNewFirmData(const TNewFirm& firm, TNewFirmMade& made)
{
    made = {};
    if (!data::dmG)
        return false;
    auto fail = [&made] {
        UndoNewFirmData(made);
        sys::ErrorBox(QString(), kConnectFailed);
        return false;
    };
    const QString folderName = FolderNameOf(firm);
    if (!data::IsFirmFolderName(folderName))
        return fail();
    const QString templateRoot = firm.Sample ? data::SamplePicturesDir(firm.Kind) : data::CommonPicturesDir();
    const QString dataDir = data::DataDir();
    const QString sharedRoot = SharedRootOf(firm);
    const bool oneRoot = sys::SameDirectory(sharedRoot, dataDir);
    const QString local = QDir(dataDir).filePath(folderName);
    const QString shared = oneRoot ? local : QDir(sharedRoot).filePath(folderName);
    // A folder a registered firm (of any station) uses is not the new firm's:
    // neither asked about nor written.
    for (const QString& folder : {local, shared}) {
        const QString owner = data::dmG->FirmOfFolder(folder, QString());
        if (!owner.isEmpty()) {
            sys::ErrorBox(QString(), data::FolderOfOtherFirmText(folder, owner));
            return false;
        }
    }
    // An example that is not there would give a firm without tables.
    if (firm.Sample && !QFileInfo(data::ModuleDataFolder(templateRoot, QStringLiteral("LDATA"), true)).isDir()) {
        sys::ErrorBox(QString(), QStringLiteral("Data příkladu nelze nalézt ve složce %1.").arg(templateRoot));
        return fail();
    }
    if (!data::CheckDiskSpace(dataDir, 30, true, true))
        return fail();
    if (!oneRoot && !data::CheckDiskSpace(sharedRoot, 30, true, true))
        return fail();

    // Each folder the creation makes (new, or emptied and filled anew) is
    // recorded before it is made, so that a failure halfway removes it too.
    made.Record = std::make_shared<data::TFirmCopyRecord>();
    bool kept = false;
    if (!QFileInfo::exists(local))
        made.Folders << local;
    if (!data::dmG->CreateFirmaFolder(templateRoot, local, 0, true, kept, made.Record.get()))
        return fail();
    const bool localKept = kept;
    if (!localKept && !made.Folders.contains(local))
        made.Folders << local;
    if (!localKept && !firm.Sample)
        data::dmG->CopyFirmaTables(data::NewPicturesDir(firm.Kind), local, 0, false);

    if (!oneRoot && !QFileInfo::exists(shared))
        made.Folders << shared;
    if (!data::dmG->CreateFirmaFolder(templateRoot, shared, 1, !oneRoot, kept, made.Record.get()))
        return fail();
    // In one folder the shared part was filled with the local one; apart, when
    // it was missing or the user chose to overwrite it. A kept part is left alone.
    const bool sharedFilled = oneRoot ? !localKept : !kept;
    if (!oneRoot && !kept && !made.Folders.contains(shared))
        made.Folders << shared;
    if (sharedFilled && !firm.Sample)
        data::dmG->CopyFirmaTables(data::NewPicturesDir(firm.Kind), shared, 1, false);
    // A folder kept as it was must be a firm's: the new firm's settings go into it.
    if (!sharedFilled && !HoldsFirm(shared)) {
        UndoNewFirmData(made);
        sys::ErrorBox(QString(), QStringLiteral("Ponechaná složka %1\nneobsahuje data žádné firmy.\nZvolte jiný "
                                                "název složky, nebo složku přepište.")
                                     .arg(QDir::toNativeSeparators(shared)));
        return false;
    }
    return true;
}

void UndoNewFirmData(TNewFirmMade& made)
{
    if (!data::dmG)
        return;
    for (const QString& folder : made.Folders)
        if (QFileInfo(folder).isDir() && data::dmG->MayDeleteFirmFolder(folder, QString()))
            sys::DeleteDirectory(folder);
    made = {};
}

bool FinishNewFirm(const TNewFirm& firm, TNewFirmMade& made, bool& first)
{
    first = false;
    if (!data::dmG)
        return false;
    // A name registered meanwhile is refused, and the open firm's windows are
    // asked (last), before anything of the finish is written: a window that
    // keeps its typing leaves the wizard where it is, with nothing registered.
    for (const TFirmRow& row : ReadFirmList())
        if (row.Name.compare(firm.Name, Qt::CaseInsensitive) == 0) {
            sys::ErrorBox(QString(), QStringLiteral("Firma %1 již existuje.\nFirma musí mít jednoznačný název.").arg(row.Name));
            UndoNewFirmData(made);
            return false;
        }
    if (shell::IsFirmaOpen() && !shell::EndUnsavedRecords())
        return false;
    // Registered first: a name another station registered meanwhile is
    // refused before anything is written. The first settings record is
    // written only now, so a wizard cancelled before this step has written
    // nothing into any folder.
    QString taken;
    if (!data::dmG->RegisterUcFirma(QString(), firm.Name, FolderNameOf(firm), firm.Share, SharedRootOf(firm), &taken)) {
        sys::ErrorBox(QString(), taken.isEmpty() ? kConnectFailed : taken);
        UndoNewFirmData(made);
        return false;
    }
    try {
        WriteFirstSettings(QDir(SharedRootOf(firm)).filePath(FolderNameOf(firm)), firm.Name, firm.Kind);
    } catch (const std::exception& e) {
        const auto* dbError = dynamic_cast<const db::EDatabaseError*>(&e);
        sys::ErrorBox(QString(), QStringLiteral("Došlo k chybě při připojení dat\n%1")
                                     .arg(dbError ? dbError->Message() : QString::fromUtf8(e.what())));
        data::dmG->DeleteUcFirma(firm.Name);
        UndoNewFirmData(made);
        return false;
    }
    made = {}; // the firm's now
    shell::OpenFirma(firm.Name, false);
    first = data::dmG->CountUcFirmy() == 1;
    return true;
}

} // namespace orbela::admin
