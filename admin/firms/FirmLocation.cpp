// Moving a firm's data to other folders and renaming it.
#include "admin/firms/FirmAdmin.h"
#include "admin/firms/FirmFolders.h"

#include "data/global/FirmFolderUse.h"
#include "data/global/FirmNames.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/paths/Paths.h"
#include "data/schema/Schema.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/DBError.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/db/Session.h"
#include "platform/ui/MessageService.h"
#include "shell/startup/ProgramData.h"

#include <QDir>
#include <QFileInfo>

namespace orbela::admin {

namespace {

// The module folders of one part (local: "L", shared: "S") of a firm folder.
QStringList PartFolders(const QString& root, bool shared)
{
    QStringList folders;
    for (const schema::GroupInfo& g : schema::AllGroups())
        if (g.firmGroup && (g.folderSub == "S") == shared)
            folders << QDir(root).filePath(g.RelativeFolder());
    return folders;
}

bool HoldsDatabase(const QString& folder)
{
    return QFileInfo::exists(QDir(folder).filePath(QLatin1String(db::kFolderFileName)));
}

bool PartHoldsData(const QString& root, bool shared)
{
    for (const QString& f : PartFolders(root, shared))
        if (HoldsDatabase(f))
            return true;
    return false;
}

// One part to move: where from, where to.
struct TMove {
    bool Shared = false;
    QString From, To;
};

} // namespace

QString LocalDirOf(const TFirmLocation& location)
{
    return data::DataFileName(location.Folder);
}

QString SharedDirOf(const TFirmLocation& location)
{
    if (!location.Shared)
        return LocalDirOf(location);
    if (!data::IsFirmFolderName(location.Folder) || location.Root.isEmpty())
        return {};
    return QDir(QDir::cleanPath(sys::NormalizePath(location.Root))).filePath(location.Folder);
}

bool RelocateFirm(const TFirmLocation& from, const TFirmLocation& to, const QString& context)
{
    if (!data::dmG)
        return false;
    TFirmLocation target = to;
    if (target.Shared && !CheckRootFolder(target.Root, target.Root))
        return false;
    if (!data::IsFirmFolderName(target.Folder) || target.Name.trimmed().isEmpty()) {
        sys::ErrorBox(context, QStringLiteral("Název složky firmy \"%1\" není platný.").arg(target.Folder));
        return false;
    }
    const QString oldLocal = LocalDirOf(from), oldShared = SharedDirOf(from);
    const QString newLocal = LocalDirOf(target), newShared = SharedDirOf(target);
    const bool localMoves = !sys::SameDirectory(newLocal, oldLocal);
    const bool sharedMoves = !sys::SameDirectory(newShared, oldShared);
    if (!localMoves && !sharedMoves && target.Name == from.Name)
        return true;
    if (target.Name.compare(from.Name, Qt::CaseInsensitive) != 0) {
        QString f, r;
        bool s = false;
        if (data::dmG->FindUcFirma(target.Name, f, r, s)) {
            sys::ErrorBox(context, QStringLiteral("Firma %1 již existuje.\nFirma musí mít jednoznačný název.").arg(target.Name));
            return false;
        }
    }
    sys::TWaitCursor busy;
    std::vector<TMove> moves;
    if (localMoves)
        moves.push_back({false, oldLocal, newLocal});
    if (sharedMoves)
        moves.push_back({true, oldShared, newShared});

    data::TFirmFolderUse use(data::dmG->Session());
    if (!moves.empty()) {
        if (oldLocal.isEmpty() || oldShared.isEmpty()) {
            sys::ErrorBox(context, QStringLiteral("Název složky firmy \"%1\" není platný.").arg(from.Folder));
            return false;
        }
        for (const TMove& m : moves) {
            const QString other = FirmOfFolder(m.To, from.Name);
            if (!other.isEmpty()) {
                sys::ErrorBox(context, QStringLiteral("Složku %1 používá firma %2.").arg(m.To, other));
                return false;
            }
        }
        QString holder;
        if (!use.Take(oldLocal, oldShared, holder)) {
            sys::InfoBox(context, QStringLiteral("Firmu %1 právě používá jiný uživatel (%2). Umístění dat nebylo změněno.")
                                      .arg(from.Name, holder));
            return false;
        }
        // Stale data in a target (typically of an earlier change of sharing)
        // is replaced only when the user agrees and nobody uses it.
        for (const TMove& m : moves) {
            if (!PartHoldsData(m.To, m.Shared))
                continue;
            if (sys::QuestionBox(context,
                                 QStringLiteral("Složka %1 již obsahuje data. Chcete je nahradit daty firmy %2?")
                                     .arg(m.To, from.Name),
                                 ui::MB_YESNO | ui::MB_DEFBUTTON2)
                != ui::IDYES)
                return false;
            // Held only while it is deleted: the copy makes new files there.
            data::TFirmFolderUse staleUse(data::dmG->Session());
            QString staleHolder;
            const QString localPart = m.Shared ? QString() : m.To, sharedPart = m.Shared ? m.To : QString();
            if (!staleUse.Take(localPart, sharedPart, staleHolder)) {
                sys::InfoBox(context, data::FirmInUseNotDeletedText(QDir(m.To).dirName(), staleHolder));
                return false;
            }
            for (const QString& f : PartFolders(m.To, m.Shared)) {
                if (!QFileInfo::exists(f))
                    continue;
                if (!data::dmG->MayDeleteFirmFolder(f, from.Name)) {
                    sys::ErrorBox(context, QStringLiteral("Složku %1 nelze nahradit: patří jiné firmě, její data jsou právě "
                                                          "otevřena nebo obsahuje data programu.")
                                               .arg(f));
                    return false;
                }
                sys::DeleteDirectory(f);
            }
        }
    }

    const bool current = from.Name == shell::Firma();
    if (current)
        shell::CloseFirma();

    // Every module folder of each moved part, one committed picture each.
    QStringList copied;
    for (const TMove& m : moves) {
        const QStringList sources = PartFolders(m.From, m.Shared), targets = PartFolders(m.To, m.Shared);
        for (int i = 0; i < sources.size(); ++i) {
            if (!HoldsDatabase(sources[i]))
                continue;
            try {
                db::CopyFolderDatabase(sources[i], targets[i]);
                copied << targets[i];
            } catch (const std::exception&) {
                for (const QString& done : copied)
                    sys::DeleteDirectory(done);
                sys::ErrorBox(context, QStringLiteral("Při kopírování dat ") + from.Name + QLatin1Char('\n')
                                           + QStringLiteral("z  ") + m.From + QLatin1Char('\n') + QStringLiteral("do ")
                                           + m.To + QLatin1Char('\n') + QStringLiteral("došlo k chybě"));
                return false;
            }
        }
    }

    // The commit point: from here on the list names the new folders.
    bool registered = false;
    try {
        registered = data::dmG->RegisterUcFirma(from.Name, target.Name, target.Folder, target.Shared,
                                                target.Shared ? target.Root : data::DataDir());
    } catch (const std::exception&) {
        registered = false;
    }
    if (!registered) {
        for (const QString& done : copied)
            sys::DeleteDirectory(done);
        sys::ErrorBox(context, QStringLiteral("Při aktualizaci údajů o ") + from.Name + QStringLiteral(" došlo k chybě"));
        return false;
    }
    if (current)
        shell::OpenFirma(target.Name, false);

    // The old folders, only where nothing new lies in or around them.
    auto offer = [&](const QString& old) {
        for (const QString& now : {newLocal, newShared})
            if (FolderHolds(old, now) || FolderHolds(now, old))
                return;
        if (!QFileInfo(old).isDir() || !data::dmG->MayDeleteFirmFolder(old, QString()))
            return;
        if (sys::QuestionBox(context,
                             QStringLiteral("Chcete smazat adresář ") + old + QLatin1Char('\n')
                                 + QStringLiteral("s původními daty z disku?"),
                             ui::MB_YESNO | ui::MB_DEFBUTTON2)
            == ui::IDYES)
            sys::DeleteDirectory(old);
    };
    if (localMoves)
        offer(oldLocal);
    if (sharedMoves && !sys::SameDirectory(oldShared, oldLocal))
        offer(oldShared);
    return true;
}

} // namespace orbela::admin
