#include "data/schema/DataSetup.h"

#include <QCoreApplication>
#include <QTextStream>

// Prepares data folders from nothing (a tool for installation and tests, not a
// feature of the program):
//   orbela-setup <data-root>                        folder layout and program-wide tables
//   orbela-setup <data-root> --empty-firm <folder>  also a firm's module folders and tables
//   orbela-setup --templates <program-dir>          the new-firm template folders
// Running it again repairs and completes what is there; no rows are lost.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QTextStream err(stderr);
    const auto usage = [&err] {
        err << "Použití: orbela-setup <datový-kořen> [--empty-firm <složka>]\n"
               "        orbela-setup --templates <složka-programu>\n";
        return 2;
    };

    QString error;
    if (!args.isEmpty() && args.first() == QLatin1String("--templates")) {
        if (args.size() != 2)
            return usage();
        if (!orbela::schema::GenerateNewFirmTemplates(args.at(1), &error)) {
            err << error << "\n";
            return 1;
        }
        return 0;
    }

    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        return usage();
    const QString root = args.takeFirst();
    QString firmFolder;
    if (!args.isEmpty()) {
        if (args.size() != 2 || args.first() != QLatin1String("--empty-firm"))
            return usage();
        firmFolder = args.at(1);
    }
    if (!orbela::schema::SetupDataRoot(root, &error)) {
        err << error << "\n";
        return 1;
    }
    if (!firmFolder.isEmpty() && !orbela::schema::SetupEmptyFirm(root, firmFolder, &error)) {
        err << error << "\n";
        return 1;
    }
    return 0;
}
