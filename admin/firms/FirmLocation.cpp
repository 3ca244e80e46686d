// Moving a firm's data to other folders and renaming it.
#include "admin/firms/FirmAdmin.h"
#include "admin/firms/FirmFolders.h"

#include "data/global/FirmFolderUse.h"
#include "data/global/FirmCopyRecord.h"
#include "data/global/FirmNames.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "data/schema/Schema.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/DBError.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/db/Session.h"
#include "platform/error/ErrorText.h"
#include "platform/ui/ErrorGuard.h"
#include "platform/ui/MessageService.h"
#include "shell/startup/ProgramData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orbela::admin {

namespace {

// Files that are no part of a firm's data: a database's own file, journal and
// lock file (the database travels as one committed picture), the lock files of
// running programs and the temporary files of a builder.
bool IsCarriedFile(const QString& name)
{
    if (name.startsWith(QLatin1String(db::kFolderFileName)) || name.endsWith(QLatin1String(".lck"), Qt::CaseInsensitive))
        return false;
    return !(name.startsWith(QLatin1Char('.')) && name.contains(QLatin1String(".tmp")));
}

bool HoldsDatabase(const QString& folder)
{
    return QFileInfo::exists(QDir(folder).filePath(QLatin1String(db::kFolderFileName)));
}

bool PartHoldsData(const QString& root, bool shared)
{
    for (const QString& f : data::FirmPartFolders(root, shared))
        if (HoldsDatabase(f))
            return true;
    return false;
}

// One part to move: where from, where to.
struct TMove {
    bool Shared = false;
    QString From, To;
};

// What a move made, undone when a later step fails.
struct TMade {
    QStringList Folders; // made by the move, with all in them
    QStringList Files;   // copied into folders that were there before
    void Undo() const
    {
        for (const QString& f : Files)
            QFile::remove(f);
        for (auto it = Folders.crbegin(); it != Folders.crend(); ++it)
            sys::DeleteDirectory(*it);
    }
};

// Makes folder, recording the outermost folder that was missing.
void MakeFolder(const QString& folder, TMade& made)
{
    QString outermost;
    for (QString f = QDir::cleanPath(folder); !f.isEmpty() && !QFileInfo::exists(f); f = QFileInfo(f).path()) {
        outermost = f;
        if (QFileInfo(f).path() == f)
            break;
    }
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw db::EDBEngineError(db::kErrGeneral, QStringLiteral("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(folder)));
    if (!outermost.isEmpty())
        made.Folders << outermost;
}

// Why the part's folders cannot be made and written at its target (empty:
// they can). Writing is tried, not read from the permissions, so that a
// read-only mount, a system folder and a user who passes every permission
// answer alike; the trial leaves nothing behind.
QString TargetRefusal(const TMove& m)
{
    QStringList tried;
    for (const QString& folder : QStringList{m.To} + data::FirmPartFolders(m.To, m.Shared)) {
        const QString target = QDir::cleanPath(folder);
        QString existing = target;
        while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing)
            existing = QFileInfo(existing).path();
        const QString cannotMake = QStringLiteral("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(target));
        if (!QFileInfo(existing).isDir())
            return cannotMake;
        if (tried.contains(existing))
            continue;
        tried << existing;
        if (!QTemporaryDir(QDir(existing).filePath(QStringLiteral(".orbela-zkouska-XXXXXX"))).isValid())
            return existing == target ? QStringLiteral("Do složky %1 nelze zapisovat.").arg(QDir::toNativeSeparators(target))
                                      : cannotMake;
    }
    return {};
}

bool Inside(const QString& path, const QStringList& folders)
{
    for (const QString& f : folders)
        if (FolderHolds(f, path))
            return true;
    return false;
}

// Moves one part: every module folder it has is made at the target (each
// module connects to its folder whether it holds tables or not), each
// database copied as one committed picture, and every other file of the part
// (the firm's logo at the root among them) copied beside. A file outside the
// module folders belongs to the shared part when both parts lie in one folder,
// else to the part whose folder holds it. New folders and other firms'
// folders lying inside are passed over.
void MovePart(const TMove& m, bool oneOldFolder, const QStringList& skip, const QString& firm, TMade& made)
{
    const QStringList sources = data::FirmPartFolders(m.From, m.Shared), targets = data::FirmPartFolders(m.To, m.Shared);
    const QStringList others = data::FirmPartFolders(m.From, !m.Shared);
    MakeFolder(m.To, made);
    for (int i = 0; i < sources.size(); ++i) {
        MakeFolder(targets[i], made);
        if (HoldsDatabase(sources[i])) {
            // A folder that was there keeps nothing of a move that failed.
            const QString copy = QDir(targets[i]).filePath(QLatin1String(db::kFolderFileName));
            if (!Inside(copy, made.Folders))
                made.Files << copy;
            db::CopyFolderDatabase(sources[i], targets[i]);
        }
    }
    const bool takesLoose = m.Shared || !oneOldFolder;
    // A new folder or another firm's folder lying inside this one's is not
    // part of it.
    QStringList nested;
    for (const QString& dir : skip)
        if (FolderHolds(m.From, dir) && !sys::SameDirectory(m.From, dir))
            nested << dir;
    for (const TFirmRow& row : ReadFirmList())
        if (row.Name != firm)
            for (const QString& dir : {data::dmG->FirmaLocalDir(row.Name), data::dmG->FirmaSharedDir(row.Name)})
                if (!dir.isEmpty() && FolderHolds(m.From, dir) && !sys::SameDirectory(m.From, dir))
                    nested << dir;
    std::function<void(const QString&)> walk = [&](const QString& folder) {
        const QDir dir(folder);
        for (const QFileInfo& info :
             dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString path = info.absoluteFilePath();
            if (info.isSymLink())
                continue; // never followed, never carried
            if (info.isDir()) {
                if (Inside(path, others) || Inside(path, nested))
                    continue;
                walk(path);
                continue;
            }
            if (!info.isFile() || !IsCarriedFile(info.fileName()))
                continue;
            if (!takesLoose && !Inside(path, sources))
                continue;
            const QString target = QDir(m.To).filePath(QDir(m.From).relativeFilePath(path));
            MakeFolder(QFileInfo(target).path(), made);
            if (!Inside(target, made.Folders))
                made.Files << target;
            QFile::remove(target);
            QFile from(path);
            if (!from.copy(target))
                throw db::EDBEngineError(db::kErrGeneral, QStringLiteral("Soubor %1 nelze zkopírovat do složky %2: %3.")
                                                              .arg(QDir::toNativeSeparators(path),
                                                                   QDir::toNativeSeparators(QFileInfo(target).path()),
                                                                   error::FileFault(from)));
        }
    };
    walk(m.From);
}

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
        const QString why = data::FirmFolderNameRefusal(target.Folder);
        sys::ErrorBox(context, why.isEmpty() ? QStringLiteral("Název složky firmy \"%1\" není platný.").arg(target.Folder) : why);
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
    const bool current = from.Name == shell::Firma();
    std::vector<TMove> moves;
    if (localMoves)
        moves.push_back({false, oldLocal, newLocal});
    if (sharedMoves)
        moves.push_back({true, oldShared, newShared});

    // The move's own refusals and questions come first; the open firm's
    // windows are asked last, just before the firm closes, so that a move that
    // will not run never costs the typing.
    data::TFirmFolderUse use(data::dmG->Session());
    std::vector<std::pair<const TMove*, std::unique_ptr<data::TFirmFolderUse>>> stale;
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
            if (const QString why = TargetRefusal(m); !why.isEmpty()) {
                sys::ErrorBox(context, why);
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
        // is replaced only when the user agrees and nobody uses it; it is held
        // from here until it is deleted.
        for (const TMove& m : moves) {
            if (!PartHoldsData(m.To, m.Shared))
                continue;
            // Both parts in one folder: one question for it.
            bool asked = false;
            for (const auto& s : stale)
                asked = asked || sys::SameDirectory(s.first->To, m.To);
            if (!asked
                && sys::QuestionBox(context,
                                 QStringLiteral("Složka %1 již obsahuje data. Chcete je nahradit daty firmy %2?")
                                     .arg(m.To, from.Name),
                                 ui::MB_YESNO | ui::MB_DEFBUTTON2)
                != ui::IDYES)
                return false;
            auto staleUse = std::make_unique<data::TFirmFolderUse>(data::dmG->Session());
            QString staleHolder;
            const QString localPart = m.Shared ? QString() : m.To, sharedPart = m.Shared ? m.To : QString();
            if (!staleUse->Take(localPart, sharedPart, staleHolder)) {
                sys::InfoBox(context, data::FirmInUseNotDeletedText(QDir(m.To).dirName(), staleHolder));
                return false;
            }
            for (const QString& f : data::FirmPartFolders(m.To, m.Shared)) {
                if (QFileInfo::exists(f) && !data::dmG->MayDeleteFirmFolder(f, from.Name)) {
                    sys::ErrorBox(context, QStringLiteral("Složku %1 nelze nahradit: patří jiné firmě, její data jsou právě "
                                                          "otevřena nebo obsahuje data programu.")
                                               .arg(f));
                    return false;
                }
            }
            stale.emplace_back(&m, std::move(staleUse));
        }
    }
    // The windows are asked last; one that keeps its typing keeps the firm
    // open, where and as it is. From here a failure opens the firm again.
    shell::TFirmClosedForRoad closed;
    if (current && !closed.Close())
        return false;
    sys::TWaitCursor busy;
    for (auto& [m, staleUse] : stale) {
        for (const QString& f : data::FirmPartFolders(m->To, m->Shared))
            if (QFileInfo::exists(f))
                sys::DeleteDirectory(f);
        staleUse.reset(); // the copy makes new files there
    }

    // Recorded before anything is made: a move killed part way leaves its
    // record, and the next start removes what it made where the list does not
    // name the folders.
    data::TFirmCopyRecord record;
    for (const TMove& m : moves)
        record.BeginPart(data::DataDir(), m.To, m.Shared);

    // Every module folder of each moved part, and every other file of it.
    TMade made;
    const bool oneOldFolder = sys::SameDirectory(oldLocal, oldShared);
    for (const TMove& m : moves) {
        try {
            MovePart(m, oneOldFolder, {newLocal, newShared}, from.Name, made);
        } catch (const std::exception& e) {
            made.Undo();
            // The cause (a full disk, a damaged file) tells the user what to mend.
            sys::ErrorBox(context, QStringLiteral("Při kopírování dat ") + from.Name + QLatin1Char('\n')
                                       + QStringLiteral("z  ") + m.From + QLatin1Char('\n') + QStringLiteral("do ")
                                       + m.To + QLatin1Char('\n') + QStringLiteral("došlo k chybě:\n")
                                       + ui::ErrorText(e));
            return false;
        }
    }

    // The commit point: from here on the list names the new folders.
    bool registered = false;
    QString taken;
    try {
        registered = data::dmG->RegisterUcFirma(from.Name, target.Name, target.Folder, target.Shared,
                                                target.Shared ? target.Root : data::DataDir(), &taken);
    } catch (const std::exception&) {
        registered = false;
    }
    if (!registered) {
        made.Undo();
        sys::ErrorBox(context, taken.isEmpty() ? QStringLiteral("Při aktualizaci údajů o ") + from.Name + QStringLiteral(" došlo k chybě") : taken);
        return false;
    }
    closed.Keep();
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
