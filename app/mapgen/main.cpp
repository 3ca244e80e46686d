// Draws the program map's pictures into a folder (a build step, not a part of
// the program): orbela-mapgen <folder>. The build runs it beside the program;
// orbela-setup copies the pictures into each data root's map folder.
#include "shell/ui/MapPictures.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    // Drawing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "Použití: orbela-mapgen <složka>\n";
        return 2;
    }
    QString error;
    if (!orbela::shell::WriteMapPictures(args.at(1), &error)) {
        err << error << "\n";
        return 1;
    }
    return 0;
}
