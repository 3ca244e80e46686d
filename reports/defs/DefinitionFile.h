#pragma once
// A report definition file: ini-like text, UTF-8, with raw sections (the SQL of
// a data source, the description) between its key sections.
//
// Keys are read as an ini reader reads them (sections and keys ignore case, the
// first occurrence wins). Writing a key never goes through a whole-file ini
// writer, which would drop empty lines and comments and so cut the raw sections
// short: it replaces (or adds) only the one "Key=Value" line and keeps every
// other byte — raw sections, empty lines, comments, line ends. It works on the
// file as it is on disk at that moment, under the lock file that ini writers use
// ("<file>.lock"), and replaces the file atomically, so a key another process
// wrote meanwhile stays.
//
// A file over 1 MB, with a NUL byte or with text that is not UTF-8 is not read:
// Error() gives "Definiční soubor %s nelze přečíst: %s", every key reads its
// default, and nothing is ever written to it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace orbela::reports {

class TDefinitionFile {
public:
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    // Reads the file (a missing file reads as empty, without an error).
    explicit TDefinitionFile(const QString& path);

    const QString& Path() const { return path_; }
    // The reading fault as the user sees it; empty when the file was read.
    const QString& Error() const { return error_; }
    bool Readable() const { return error_.isEmpty(); }
    void Reload();

    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // "0" is false, any other integer true; anything else gives def.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // The "Key=Value" lines of a key section (trimmed), each key once, in file order.
    QStringList ReadSectionValues(const QString& section) const;
    // The names of the sections, each once (ignoring case), in file order.
    QStringList Sections() const;
    // The raw lines after the header line "[section]" (matched as the whole
    // line), up to the first empty line or the next line beginning with "[";
    // "\r" stripped. Empty when there is no such header.
    QStringList ReadRawSection(const QString& section) const;

    // Replaces the first "Key=" line of the section, or adds one at the end of
    // the section (the section at the end of the file when there is none). Line
    // breaks in the value become blanks. False, with the reason in *error, when
    // the file is unreadable, locked or cannot be replaced, or when it no longer
    // exists: a definition deleted or renamed meanwhile is not created again.
    bool WriteString(const QString& section, const QString& key, const QString& value, QString* error = nullptr);
    bool WriteInteger(const QString& section, const QString& key, int value, QString* error = nullptr);
    bool WriteBool(const QString& section, const QString& key, bool value, QString* error = nullptr);

    // How long a write waits for another writer's lock (default 10 s).
    void SetLockTimeout(int ms) { lockTimeoutMs_ = ms; }

private:
    QString path_;
    QString error_;
    QList<QByteArray> lines_;   // the file split at "\n", each line with its "\r" if any
    int lockTimeoutMs_ = 10000;
};

// A "Key=Value" line of ReadSectionValues split at its first "=" (both trimmed).
std::pair<QString, QString> SplitKeyLine(const QString& line);
// The text of a definition file that cannot be read.
QString DefinitionReadErrorText(const QString& path, const QString& reason);
// The raw section of a definition file (see TDefinitionFile::ReadRawSection).
QStringList ReadRawSection(const QString& path, const QString& section);

} // namespace orbela::reports
