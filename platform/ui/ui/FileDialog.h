#pragma once
// The program's file dialogs: Qt's own dialog, not the desktop's, so that its
// texts are the ones Qt's Czech translations cover, with the size, kind and
// date of each entry written in Czech (the default locale) where Qt's file
// model writes English ("Folder", "12/16/26 6:37 AM"), and its columns wide
// enough for what they show.

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>

namespace orbela::ui {

// Sets the dialog up as above; call it before the dialog is shown.
void MakeCzechFileDialog(QFileDialog& dialog);

// The texts the dialog shows for an entry of the folder: size ("" for a
// folder), kind ("Složka", "Soubor TXT") and date of the last change.
QString FileSizeText(const QFileInfo& info);
QString FileKindText(const QFileInfo& info);
QString FileTimeText(const QDateTime& time);

} // namespace orbela::ui
