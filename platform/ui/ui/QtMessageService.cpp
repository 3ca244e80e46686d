#include "platform/ui/ui/QtMessageService.h"
#include "platform/ui/ui/FileDialog.h"
#include "platform/ui/ui/ModalRunner.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <utility>
#include <vector>

namespace orbela::ui {

namespace {

struct ButtonDef {
    int id;
    QMessageBox::StandardButton qt;
    QString text;
};

std::vector<ButtonDef> ButtonsOf(int flags)
{
    const ButtonDef ok{IDOK, QMessageBox::Ok, QStringLiteral("OK")};
    const ButtonDef cancel{IDCANCEL, QMessageBox::Cancel, QStringLiteral("Storno")};
    const ButtonDef yes{IDYES, QMessageBox::Yes, QStringLiteral("&Ano")};
    const ButtonDef no{IDNO, QMessageBox::No, QStringLiteral("&Ne")};
    const ButtonDef abort{IDABORT, QMessageBox::Abort, QStringLiteral("&Přerušit")};
    const ButtonDef retry{IDRETRY, QMessageBox::Retry, QStringLiteral("&Opakovat")};
    const ButtonDef ignore{IDIGNORE, QMessageBox::Ignore, QStringLiteral("&Ignorovat")};
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE: return {abort, retry, ignore};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    default: return {ok};
    }
}

QMessageBox::Icon IconOf(int flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Texts written for the old boxes break lines with CR LF or LF CR; the box
// shows a lone CR as a stray character, so every break becomes one LF.
QString BoxText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

int ShowBox(const QString& text, const QString& caption, int flags)
{
    QMessageBox box(IconOf(flags), caption, BoxText(text), QMessageBox::NoButton, QApplication::activeWindow());
    const std::vector<ButtonDef> buttons = ButtonsOf(flags);
    std::vector<std::pair<QAbstractButton*, int>> map;
    QAbstractButton* escape = nullptr;
    int escapeId = DefaultButtonOf(flags);
    for (const ButtonDef& b : buttons) {
        QPushButton* pb = box.addButton(b.qt);
        pb->setText(b.text);
        map.emplace_back(pb, b.id);
        // Esc answers Cancel where the box has it, OK in a box with OK alone,
        // and is ignored otherwise (Yes/No must be answered).
        if (b.id == IDCANCEL || (buttons.size() == 1 && b.id == IDOK)) {
            escape = pb;
            escapeId = b.id;
        }
    }
    const size_t def = static_cast<size_t>((flags & MB_DEFMASK) >> 8);
    box.setDefaultButton(static_cast<QPushButton*>(map[def < map.size() ? def : 0].first));
    if (escape)
        box.setEscapeButton(escape);
    ExecModal(box);
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, id] : map)
        if (button == clicked)
            return id;
    return escapeId; // closed by the window manager
}

} // namespace

int TQtMessageService::MessageBox(const QString& text, const QString& caption, int flags)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        int answer = DefaultButtonOf(flags);
        QMetaObject::invokeMethod(
            app, [&] { answer = ShowBox(text, caption, flags); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    return ShowBox(text, caption, flags);
}

void TQtMessageService::SetBusyCursor(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

namespace {

// A name whose folder does not exist (yet: the backup makes its own) would
// open Qt's dialog in the working folder, where its OK would put the file: the
// dialog starts in the nearest folder on the way that exists, with the rest of
// the way in its name field.
void StartOnNearestFolder(QFileDialog& dialog, const QString& name)
{
    if (name.isEmpty())
        return;
    const QString path = QFileInfo(name).absoluteFilePath();
    QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        return;
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            return;
        folder = up;
    }
    dialog.setDirectory(folder);
    dialog.selectFile(QDir(folder).relativeFilePath(path));
}

// Runs the program's file dialog (see FileDialog.h) modally; the chosen file
// or folder, or an empty text when the user cancelled.
QString RunFileDialog(QFileDialog& dialog)
{
    MakeCzechFileDialog(dialog);
    if (RunModal(dialog) != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace

bool TQtDialogService::SelectFolder(const QString& caption, QString& folder, bool allowNetwork)
{
    const QString start = folder;
    folder.clear();
    QFileDialog dialog(QApplication::activeWindow(), caption, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!allowNetwork)
        dialog.setOption(QFileDialog::DontResolveSymlinks);
    const QString chosen = RunFileDialog(dialog);
    if (chosen.isEmpty())
        return false;
    folder = QDir::fromNativeSeparators(chosen);
    return true;
}

QString TQtDialogService::OpenFileName(const QString& caption, const QString& folder, const QString& filter)
{
    QFileDialog dialog(QApplication::activeWindow(), caption, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    StartOnNearestFolder(dialog, folder);
    return RunFileDialog(dialog);
}

QString TQtDialogService::SaveFileName(const QString& caption, const QString& fileName, const QString& filter)
{
    QString selectedFilter;
    return SaveFileName(caption, fileName, filter, selectedFilter, true);
}

QString TQtDialogService::SaveFileName(const QString& caption, const QString& fileName, const QString& filter,
                                       QString& selectedFilter, bool confirmOverwrite)
{
    QFileDialog dialog(QApplication::activeWindow(), caption, fileName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!selectedFilter.isEmpty())
        dialog.selectNameFilter(selectedFilter);
    StartOnNearestFolder(dialog, fileName);
    const QString chosen = RunFileDialog(dialog);
    if (!chosen.isEmpty())
        selectedFilter = dialog.selectedNameFilter();
    return chosen;
}

bool TQtDialogService::OpenUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace orbela::ui
