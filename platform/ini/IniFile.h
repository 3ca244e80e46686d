#pragma once
// Windows-style ini files: "[Section]" headers and "Key=Value" lines, UTF-8.
// Sections and keys compare without regard to case and keep the order in which
// they first appeared. Booleans are written "1"/"0" and read as an integer ≠ 0.
//
// A TIniFile reads the file once when constructed; writes change the copy in
// memory and are recorded. UpdateFile (also run by the destructor when changes
// are pending) takes a lock file beside the ini, reads the file again, applies
// the recorded changes to what is on disk now and replaces the file atomically
// (temporary file + rename); changes that leave every value as it was read
// write nothing. So two processes writing different keys of one
// file never lose each other's keys and never leave a half-written file.

#include <QString>
#include <QStringList>
#include <vector>

namespace orbela::ini {

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& ident, const QString& def = {}) const;
    // Decimal, or hexadecimal with "$" or "0x"; anything else gives def.
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    bool ReadBool(const QString& section, const QString& ident, bool def) const;
    // Decimal point or comma; anything else gives def.
    double ReadFloat(const QString& section, const QString& ident, double def) const;

    // Line breaks in a value would start new lines in the file; they are stored
    // as blanks.
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    void WriteBool(const QString& section, const QString& ident, bool value);
    void WriteFloat(const QString& section, const QString& ident, double value);

    QStringList ReadSection(const QString& section) const;      // the keys, in file order
    QStringList ReadSections() const;                           // section names, in file order
    QStringList ReadSectionValues(const QString& section) const; // "Key=Value" lines
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);

    // Writes pending changes; true when there were none or they are on disk
    // (or dropped: the file is sealed, below).
    bool UpdateFile();
    bool Modified() const { return !journal_.empty(); }
    const QString& LastError() const { return lastError_; }
    // How many times this process parsed an ini file's text (tests: a file
    // read again unchanged is not parsed again).
    static int Parses();

    // How long UpdateFile waits for another writer's lock (default 10 s).
    void SetLockTimeout(int ms) { lockTimeoutMs_ = ms; }

    struct Entry { QString key, value; };
    struct Section { QString name; std::vector<Entry> entries; };

private:
    enum class OpKind { Write, DeleteKey, EraseSection };
    struct Op { OpKind kind; QString section, key, value; };

    static void Apply(std::vector<Section>& doc, const Op& op);
    static std::vector<Section> Parse(const QByteArray& bytes);
    static QByteArray Serialize(const std::vector<Section>& doc);
    static bool SameContent(const std::vector<Section>& a, const std::vector<Section>& b);
    bool Load(std::vector<Section>& into, QString* error) const;
    void Record(Op op);
    // Why the file's lock was not had (a QLockFile::LockError): another
    // process's lock, a folder that refuses it, a full disk.
    QString LockFailureText(int error, const QString& folder) const;
    static constexpr qint64 kLowSpaceBytes = 64 * 1024;

    QString fileName_;
    std::vector<Section> doc_;
    std::vector<Section> read_; // as the file was read or last written
    std::vector<Op> journal_;
    QString lastError_;
    int lockTimeoutMs_ = 10000;
};

// A settings file put back from a backup while the program runs is sealed:
// what the running program holds in memory (window sizes, options, the names
// used recently) would write over the restored values, so no TIniFile of this
// process writes it again until the program is started anew; their changes
// to it are dropped. Reading it gives the restored values.
void SealUntilRestart(const QString& fileName);
bool IsSealed(const QString& fileName);
// Tests only: no file is sealed any more.
void ForgetSeals();

} // namespace orbela::ini
