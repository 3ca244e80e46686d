#pragma once
// A list of lines kept in an ini section: read when the object is created and
// written back when it is freed. Section layout: "Cnt" and the lines "0",
// "1", … (empty lines included).
//
// A subclass names its section (by convention its class name, without a
// prefix) and, when it does not live in the ini of the logged-in user, its
// file. Both are given to the constructor, not taken from virtual functions,
// because the list is read inside the constructor and written inside the
// destructor, where C++ would not reach a subclass's override.

#include <QString>
#include <QStringList>

#include <functional>

namespace orbela::ini {
class TIniFile;
}

namespace orbela::data {

// Never deleted through a QStringList pointer.
class TStringListIni : public QStringList {
public:
    // storageFile answers the file each time it is opened; empty: the ini of
    // the user logged in at that moment.
    explicit TStringListIni(const QString& storageSection, std::function<QString()> storageFile = {});
    // Store, so the lines are on disk when the object is gone.
    ~TStringListIni();
    TStringListIni(const TStringListIni&) = delete;
    TStringListIni& operator=(const TStringListIni&) = delete;

    QString StorageFile() const;
    const QString& StorageSection() const { return section_; }

    // Opens StorageFile, StoreToIni and writes the file. True when it is on disk.
    bool Store();
    // Opens StorageFile and RestoreFromIni.
    void Restore();
    // Erases the section, then writes "Cnt" and the lines.
    void StoreToIni(ini::TIniFile& Ini) const;
    // Replaces the lines by those of the section.
    void RestoreFromIni(const ini::TIniFile& Ini);

private:
    QString section_;
    std::function<QString()> storageFile_;
};

} // namespace orbela::data
