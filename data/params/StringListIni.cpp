#include "data/params/StringListIni.h"

#include "data/paths/Paths.h"
#include "platform/ini/IniFile.h"

namespace orbela::data {

TStringListIni::TStringListIni(const QString& storageSection, std::function<QString()> storageFile)
    : section_(storageSection), storageFile_(std::move(storageFile))
{
    Restore();
}

TStringListIni::~TStringListIni()
{
    Store();
}

QString TStringListIni::StorageFile() const
{
    return storageFile_ ? storageFile_() : UserIniFile();
}

bool TStringListIni::Store()
{
    ini::TIniFile ini(StorageFile());
    StoreToIni(ini);
    return ini.UpdateFile();
}

void TStringListIni::Restore()
{
    const ini::TIniFile ini(StorageFile());
    RestoreFromIni(ini);
}

void TStringListIni::StoreToIni(ini::TIniFile& Ini) const
{
    Ini.EraseSection(section_);
    Ini.WriteInteger(section_, QStringLiteral("Cnt"), static_cast<int>(size()));
    for (qsizetype i = 0; i < size(); ++i)
        Ini.WriteString(section_, QString::number(i), at(i));
}

void TStringListIni::RestoreFromIni(const ini::TIniFile& Ini)
{
    // Replacing, not appending: a second Restore must not double the list,
    // which the next Store would then write back doubled.
    clear();
    // A damaged "Cnt" must not make up millions of lines: lines past the
    // highest key present would all be missing, so they are not read.
    int highest = -1;
    for (const QString& key : Ini.ReadSection(section_)) {
        bool ok = false;
        const int i = key.toInt(&ok);
        if (ok && i > highest && key == QString::number(i))
            highest = i;
    }
    const int n = std::min(Ini.ReadInteger(section_, QStringLiteral("Cnt"), 0), highest + 1);
    for (int i = 0; i < n; ++i)
        append(Ini.ReadString(section_, QString::number(i), QString()));
}

} // namespace orbela::data
