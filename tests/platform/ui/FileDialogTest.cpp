// The program's file dialogs: Qt's own dialog, whose folder entries read in
// Czech (kind, size, date) in columns wide enough for them.
#include "platform/ui/ui/FileDialog.h"
#include "platform/ui/ui/ModalRunner.h"
#include "platform/ui/ui/QtMessageService.h"
#include "support/TempDir.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace orbela;

namespace {

// The row of the named entry in the tree, waiting (at most 10 s) for the
// dialog's file model to read the folder.
QModelIndex Row(QTreeView& tree, const QString& name)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QAbstractItemModel* m = tree.model();
        for (int r = 0; m && r < m->rowCount(tree.rootIndex()); ++r) {
            const QModelIndex i = m->index(r, 0, tree.rootIndex());
            if (i.data().toString() == name)
                return i;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return {};
}

TEST(FileDialog, EntriesReadInCzechInColumnsThatFitThem)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic)); // as the program sets it at start
    test::TempDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.file("Doklady")));
    const QDateTime when(QDate(2026, 12, 16), QTime(6, 37));
    {
        QFile f(tmp.file("faktura.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'x'));
        f.flush();
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    ui::TScriptedModalRunner modal;
    modal.Expect([&](QDialog& d) {
        auto* tree = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(tree);
        ASSERT_TRUE(tree->isVisible()) << "the detail view with its columns";
        const QModelIndex folder = Row(*tree, "Doklady"), file = Row(*tree, "faktura.txt");
        ASSERT_TRUE(folder.isValid() && file.isValid());
        const auto text = [](const QModelIndex& row, int column) { return row.siblingAtColumn(column).data().toString(); };
        EXPECT_EQ(text(folder, 2), "Složka");
        EXPECT_EQ(text(file, 2), "Soubor TXT");
        EXPECT_EQ(text(file, 1), "3,0 kB");
        EXPECT_EQ(text(file, 3), "16.12.26 6:37");
        // Each text whole in its column.
        for (int c = 1; c <= 3; ++c)
            for (const QModelIndex& row : {folder, file})
                EXPECT_GT(tree->columnWidth(c), tree->fontMetrics().horizontalAdvance(text(row, c)))
                    << "column " << c << " " << text(row, c).toStdString();
        // The name typed and Enter, as a user chooses it.
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText("faktura.txt");
        QTest::keyClick(name, Qt::Key_Return);
    });
    ui::TQtDialogService dialogs;
    EXPECT_EQ(dialogs.OpenFileName("Otevřít", tmp.path(), "Texty (*.txt);;Vše (*)").toStdString(),
              tmp.file("faktura.txt").toStdString());
    EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
    QLocale::setDefault(before);
}

// A chooser started on a file's full name opens in its folder with its name
// in the name field; a save chooser takes a new name there, an open chooser
// the existing file. A folder that does not exist yet is not left for the
// working folder: the chooser starts in the nearest one that does.
TEST(FileDialog, StartsOnTheFolderAndNameGivenAndASaveTakesANewName)
{
    test::TempDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.file("zalohy")));
    {
        QFile f(tmp.file("zalohy/Firma.zip"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct TCase {
        bool save;
        QString start, folder, name, typed, answer;
    };
    const QString missing = tmp.file("zalohy/ORBELA/Firma 261218.zip"); // a folder the backup makes
    for (const TCase& c :
         {TCase{true, tmp.file("zalohy/Firma.zip"), tmp.file("zalohy"), "Firma.zip", "nova.zip", tmp.file("zalohy/nova.zip")},
          TCase{false, tmp.file("zalohy/Firma.zip"), tmp.file("zalohy"), "Firma.zip", "Firma.zip",
                tmp.file("zalohy/Firma.zip")},
          TCase{true, missing, tmp.file("zalohy"), "ORBELA/Firma 261218.zip", "ORBELA/Firma 261218.zip", missing}}) {
        QString folder, name;
        ui::TScriptedModalRunner modal;
        modal.Expect([&](QDialog& d) {
            auto& dialog = dynamic_cast<QFileDialog&>(d);
            folder = dialog.directory().absolutePath();
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(edit);
            name = edit->text();
            edit->setText(c.typed);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        ui::TQtDialogService dialogs;
        QString filter;
        const QString chosen = c.save ? dialogs.SaveFileName("Uložit", c.start, "Zip (*.zip)", filter, false)
                                      : dialogs.OpenFileName("Otevřít", c.start, "Zip (*.zip)");
        EXPECT_EQ(folder, c.folder) << c.start.toStdString();
        EXPECT_EQ(name, c.name) << c.start.toStdString();
        EXPECT_EQ(chosen, c.answer) << c.start.toStdString();
        EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
    }
}

} // namespace
