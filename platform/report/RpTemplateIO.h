#pragma once
// Report templates (".qr2"): XML, root <report version="1">, tags are class ids
// from the element registry, one attribute per property, lengths in decimal mm,
// pictures base64 inside the file. Bands and elements stack in file order.
//
// Reading treats the file as hostile input: no DTD or entities, at most 8 MB and 16
// levels, numbers finite and on the page. Any fault (a bad picture excepted, which
// reads as none) gives "Předlohu sestavy %s nelze načíst: %s (řádek %d, sloupec %d)."
// and no report. Unknown tags and attributes and comments are kept, so a template
// written by Save reads and writes back byte for byte.

#include "platform/report/RpModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace orbela::report {

class TRpTemplateIO {
public:
    static constexpr int kVersion = 1;
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kMaxDepth = 16;

    // Throws ERpError. mends (when given) receives a line for each element or band
    // name that was not a unique identifier and was renamed.
    static std::unique_ptr<TRpReport> Read(const QString& path, QStringList* mends = nullptr);
    static std::unique_ptr<TRpReport> Parse(const QByteArray& data, const QString& fileName,
                                            QStringList* mends = nullptr);
    static QByteArray Write(const TRpReport& report);
    // Writes a temporary file in the template's folder and renames it over the
    // template once complete (the program's one file writer). Throws ERpError.
    static void Save(const TRpReport& report, const QString& path);
    // A scratch template of this process, run at once and removed (file::WriteScratchFile).
    static void SaveScratch(const TRpReport& report, const QString& path);
};

} // namespace orbela::report
