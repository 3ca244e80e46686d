#include "data/paths/Paths.h"

#include <QCoreApplication>
#include <QTextStream>

// Prepares a data root: the folder layout and the program-wide tables.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 2) {
        err << "Použití: orbela-setup <datový-kořen>\n";
        return 2;
    }
    QString error;
    if (!orbela::data::EnsureDataRootLayout(args.at(1), &error)) {
        err << error << "\n";
        return 1;
    }
    return 0;
}
