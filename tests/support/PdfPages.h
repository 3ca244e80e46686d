#pragma once
// The page count of a PDF as poppler's pdfinfo reads it; -1 when pdfinfo is
// not installed (tools/setup.sh installs poppler-utils).

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

namespace orbela::test {

inline int PdfPages(const QString& path)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        return -1;
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(30000);
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace orbela::test
