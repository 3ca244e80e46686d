// The firm list, checking a root and deleting a firm.
#include "admin/firms/FirmAdmin.h"
#include "admin/firms/FirmFolders.h"

#include "data/global/FirmFolderUse.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ui/MessageService.h"
#include "shell/startup/ProgramData.h"

#include <QDir>
#include <QFileInfo>

namespace orbela::admin {

QString TFirmRow::DisplayText() const
{
    return Note.isEmpty() ? Name : Name + QStringLiteral(" - ") + Note;
}

std::vector<TFirmRow> ReadFirmList()
{
    std::vector<TFirmRow> rows;
    if (!data::dmG)
        return rows;
    auto& t = data::dmG->Table(QStringLiteral("taUcFirmy"));
    data::TOpenFor open(*data::dmG, t);
    for (t.First(); !t.Eof(); t.Next())
        rows.push_back({t.FieldByName(QStringLiteral("Nazev")).AsString(), t.FieldByName(QStringLiteral("UsrPozn")).AsString()});
    return rows;
}

bool CheckRootFolder(const QString& text, QString& root)
{
    root = QDir::cleanPath(sys::NormalizePath(text.trimmed()));
    if (!text.trimmed().isEmpty() && QDir::isAbsolutePath(root) && QFileInfo(root).isDir())
        return true;
    sys::ErrorBox(QString(), QStringLiteral("Složka %1 neexistuje.").arg(text));
    return false;
}

QString FirmOfFolder(const QString& folder, const QString& exceptFirm)
{
    return data::dmG ? data::dmG->FirmOfFolder(folder, exceptFirm) : QString();
}

bool FolderHolds(const QString& outer, const QString& inner)
{
    auto resolved = [](const QString& path) {
        const QFileInfo fi(path);
        const QString c = fi.canonicalFilePath();
        return QDir::cleanPath(c.isEmpty() ? fi.absoluteFilePath() : c);
    };
    const QString o = resolved(outer), i = resolved(inner);
    return i == o || i.startsWith(o + QLatin1Char('/'));
}

void DeleteFirm(const QString& name, const QString& context)
{
    if (name.isEmpty() || !data::dmG)
        return;
    const bool current = name == shell::Firma();
    // The folders as the row gives them, before it goes; a folder name that is
    // not one folder gives none.
    const QString local = data::dmG->FirmaLocalDir(name);
    const QString shared = data::dmG->FirmaSharedDir(name);
    // Another station working in the firm keeps it, listed and on disk, and
    // nothing is asked; it is held from here until its folders are gone, so
    // that none opens it meanwhile.
    data::TFirmFolderUse use(data::dmG->Session());
    QString holder;
    if (!use.Take(local, shared, holder)) {
        sys::InfoBox(context,
                     QStringLiteral("Firmu %1 právě používá jiný uživatel (%2). Firma nebyla smazána.").arg(name, holder));
        return;
    }
    const QString warning = current ? QStringLiteral("Tato firma je nyní aktivní!") : QString();
    if (sys::QuestionBox(context, QStringLiteral("Opravdu chcete smazat ") + name + QStringLiteral("?\n") + warning,
                         ui::MB_YESNO | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return;
    // The windows are asked last; a preview or a window that stays keeps the
    // firm open and listed, and a failure after the close opens it again.
    shell::TFirmClosedForRoad closed;
    if (current && !closed.Close())
        return;
    data::dmG->DeleteUcFirma(name);
    closed.Keep();

    QStringList existing;
    for (const QString& dir : {local, shared})
        if (!dir.isEmpty() && QFileInfo(dir).isDir() && !existing.contains(dir))
            existing << dir;
    if (existing.isEmpty())
        return;
    QStringList allowed, kept;
    for (const QString& dir : existing) {
        if (data::dmG->MayDeleteFirmFolder(dir, name)) {
            allowed << dir;
            continue;
        }
        const QString other = FirmOfFolder(dir, name);
        kept << (other.isEmpty()
                     ? QStringLiteral("Složka %1 nebyla smazána: obsahuje data programu nebo právě připojená data.").arg(dir)
                     : QStringLiteral("Složka %1 nebyla smazána: používá ji také firma %2.").arg(dir, other));
    }
    if (!allowed.isEmpty()
        && sys::QuestionBox(context,
                            QStringLiteral("Firma byla zrušena.") + QLatin1Char('\n')
                                + QStringLiteral("Chcete také fyzicky smazat data %1 z disku?").arg(name),
                            ui::MB_YESNO | ui::MB_DEFBUTTON2)
               == ui::IDYES) {
        sys::TWaitCursor busy;
        for (const QString& dir : allowed)
            sys::DeleteDirectory(dir);
    }
    if (!kept.isEmpty())
        sys::InfoBox(context, kept.join(QLatin1Char('\n')));
}

} // namespace orbela::admin
