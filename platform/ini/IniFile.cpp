/*
 * Keeps an ini file as ordered sections and writes back only the changes made through the object.
 * The constructor loads doc_ and keeps a copy in read_; each write or deletion passes through
 * Record, which changes doc_ at once and adds the operation to journal_. UpdateFile takes a lock
 * file, loads the file again, replays the journal on it and replaces the file. The parse cache and
 * the list of sealed files are shared by all objects in the process, each behind its own mutex.
 */
#include "platform/ini/IniFile.h"
#include "platform/error/ErrorText.h"
#include "platform/file/SaveFile.h"
#include "platform/text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QtDebug>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace orbela::ini {

namespace {

// The sealed files by their absolute clean names; a restore seals them on
// its worker thread.
std::mutex gSealsMutex;
QStringList gSeals;

// Purely textual: "conf/../a.ini" and "a.ini" give one name, but symbolic links are not resolved
// and letter case counts.
QString SealName(const QString& fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

// Section and key names match without regard to case, so [Main] and [MAIN] are one section.
bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The pointer leads into the vector and holds only until a section is added or removed.
TIniFile::Section* FindSection(std::vector<TIniFile::Section>& doc, const QString& name)
{
    for (auto& s : doc)
        if (Same(s.name, name))
            return &s;
    return nullptr;
}

const TIniFile::Section* FindSection(const std::vector<TIniFile::Section>& doc, const QString& name)
{
    for (const auto& s : doc)
        if (Same(s.name, name))
            return &s;
    return nullptr;
}

// Accepts a null section, so the result of FindSection can be passed straight in; a missing
// section and a missing key look alike.
const TIniFile::Entry* FindEntry(const TIniFile::Section* s, const QString& key)
{
    if (!s)
        return nullptr;
    for (const auto& e : s->entries)
        if (Same(e.key, key))
            return &e;
    return nullptr;
}

// The last text read of each file and what it parsed into: a file read again
// unchanged, byte for byte, is not parsed again (a window's settings are read
// at its every opening). Any change on disk, written here or by another
// process, gives other bytes and so a new parse.
struct TParsed {
    QByteArray bytes;
    std::vector<TIniFile::Section> doc;
};
std::mutex gParsedMutex;
QHash<QString, TParsed> gParsed;
// When this many files are cached and another one arrives, the whole cache is emptied; it costs
// only new parses.
constexpr qsizetype kParsedFiles = 16;
// Counts real parses; a load answered from the cache does not raise it.
std::atomic<int> gParses{0};

// A line break inside a value would be read back as a separate line of the file. The pair "\r\n"
// is replaced first, so it becomes one space and not two.
QString OneLine(QString v)
{
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

} // namespace

// A failed load leaves the document empty and the reason in lastError_, so reads then answer with
// their defaults. read_ is the state UpdateFile compares with to see whether anything really
// changed.
TIniFile::TIniFile(const QString& fileName) : fileName_(QDir::fromNativeSeparators(fileName))
{
    QString error;
    if (!Load(doc_, &error))
        lastError_ = error;
    read_ = doc_;
}

// A last attempt to save; a destructor cannot return the failure, so it goes to the log.
TIniFile::~TIniFile()
{
    if (Modified() && !UpdateFile())
        qWarning().noquote() << "ini file not written:" << fileName_ << lastError_;
}

// A file that does not exist is an empty document and a success, which lets the first UpdateFile
// create it.
bool TIniFile::Load(std::vector<Section>& into, QString* error) const
{
    into.clear();
    QFile f(fileName_);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Soubor %1 nelze číst: %2.").arg(fileName_, error::FileFault(f));
        return false;
    }
    const QByteArray bytes = f.readAll();
    {
        // The lock covers only the lookup and is released before parsing. Two threads may then
        // parse the same bytes, and the later insert simply replaces an equal result.
        const std::lock_guard lock(gParsedMutex);
        const auto known = gParsed.constFind(fileName_);
        if (known != gParsed.cend() && known->bytes == bytes) {
            into = known->doc;
            return true;
        }
    }
    into = Parse(bytes);
    ++gParses;
    const std::lock_guard lock(gParsedMutex);
    // A file already in the cache is refreshed in place, without emptying a full cache.
    if (gParsed.size() >= kParsedFiles && !gParsed.contains(fileName_))
        gParsed.clear();
    gParsed.insert(fileName_, TParsed{bytes, into});
    return true;
}

int TIniFile::Parses()
{
    return gParses;
}

// Builds sections in file order with unique names and unique keys, ignoring case; SameContent and
// Apply count on that. Comment and blank lines are not kept, so a rewritten file does not contain
// them.
std::vector<TIniFile::Section> TIniFile::Parse(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // One invalid UTF-8 sequence makes the whole text be decoded again as code page 1250, not just
    // the bad bytes.
    QString text = utf8.decode(data);
    if (utf8.hasError()) // an ini written by an older Windows program
        text = orbela::text::ToUnicode(data, 1250);

    std::vector<Section> doc;
    Section* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // For "[Main]" the bracket is at 5 and mid(1, 4) gives "Main"; without a closing
            // bracket the rest of the line is the name.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // A repeated header continues the earlier section. current is set anew at each header,
            // as push_back may move the sections it points into.
            current = FindSection(doc, name);
            if (!current) {
                doc.push_back(Section{name, {}});
                current = &doc.back();
            }
            continue;
        }
        if (!current)
            continue; // keys before any section belong nowhere
        // Only the first sign divides: "a=b=c" is key "a" with value "b=c". A line without one is
        // a key with an empty value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        if (key.isEmpty())
            continue;
        bool found = false;
        for (auto& e : current->entries)
            if (Same(e.key, key)) { // the first one wins, as Windows reads it
                found = true;
                break;
            }
        if (!found)
            current->entries.push_back(Entry{key, value});
    }
    return doc;
}

// The output is UTF-8 without a byte order mark, so a file read as code page 1250 changes its
// encoding at the first write.
QByteArray TIniFile::Serialize(const std::vector<Section>& doc)
{
    QString out;
    bool first = true;
    for (const auto& s : doc) {
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        out += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const auto& e : s.entries)
            out += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
    }
    return out.toUtf8();
}

// Works on any document: Record uses it on doc_, UpdateFile on the freshly loaded one. An
// operation must therefore cope with sections and keys that are not there.
void TIniFile::Apply(std::vector<Section>& doc, const Op& op)
{
    switch (op.kind) {
    case OpKind::Write: {
        Section* s = FindSection(doc, op.section);
        if (!s) {
            doc.push_back(Section{op.section, {}});
            s = &doc.back();
        }
        for (auto& e : s->entries)
            if (Same(e.key, op.key)) {
                // Only the value changes; the key keeps its place and its spelling in the file.
                e.value = op.value;
                return;
            }
        s->entries.push_back(Entry{op.key, op.value});
        return;
    }
    case OpKind::DeleteKey: {
        Section* s = FindSection(doc, op.section);
        if (!s)
            return;
        auto& es = s->entries;
        es.erase(std::remove_if(es.begin(), es.end(), [&](const Entry& e) { return Same(e.key, op.key); }),
                 es.end());
        return;
    }
    // Replayed on the fresh document, this also drops keys another process has added to the
    // section since the read.
    case OpKind::EraseSection:
        doc.erase(std::remove_if(doc.begin(), doc.end(),
                                 [&](const Section& s) { return Same(s.name, op.section); }),
                  doc.end());
        return;
    }
}

bool TIniFile::SameContent(const std::vector<Section>& a, const std::vector<Section>& b)
{
    // The sections in any order (a section erased and written again comes
    // last), each with the same keys and values in the same order.
    if (a.size() != b.size())
        return false;
    for (const Section& s : a) {
        // The lookup ignores case but the comparisons after it do not, so renaming [main] to
        // [Main] counts as a change. With equal counts and unique names, checking a against b is
        // enough.
        const Section* t = FindSection(b, s.name);
        if (!t || t->name != s.name || t->entries.size() != s.entries.size())
            return false;
        for (size_t i = 0; i < s.entries.size(); ++i)
            if (s.entries[i].key != t->entries[i].key || s.entries[i].value != t->entries[i].value)
                return false;
    }
    return true;
}

// doc_ is changed first, so the object's own reads see the change before it is saved, and the
// operation is moved only once Apply has used it.
void TIniFile::Record(Op op)
{
    Apply(doc_, op);
    journal_.push_back(std::move(op));
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    const Entry* e = FindEntry(FindSection(doc_, section), ident);
    return e ? e->value : def;
}

// Accepts decimal and two hexadecimal forms: "$1F" and "0x1F" both give 31. Empty text, trailing
// letters such as "12abc" and numbers too large for int give def.
int TIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    const QString v = ReadString(section, ident).trimmed();
    if (v.isEmpty())
        return def;
    bool ok = false;
    int r = 0;
    if (v.startsWith(QLatin1Char('$')))
        r = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        r = v.mid(2).toInt(&ok, 16);
    else
        r = v.toInt(&ok, 10);
    return ok ? r : def;
}

// Any number other than 0 is true. A word such as "yes" is not a number and gives def.
bool TIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& section, const QString& ident, double def) const
{
    QString v = ReadString(section, ident).trimmed();
    if (v.isEmpty())
        return def;
    // Takes a decimal comma: "3,5" reads as 3.5. With a thousands separator, "1.234,5" becomes
    // "1.234.5", which fails to convert and gives def.
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double r = v.toDouble(&ok);
    return ok ? r : def;
}

// Parse trims names and values, so they are trimmed before recording too; otherwise doc_ would
// differ from what the file gives when read again. Trimming after OneLine also removes the space
// left by a final line break.
void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    Record(Op{OpKind::Write, section.trimmed(), ident.trimmed(), OneLine(value).trimmed()});
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    // 17 significant digits bring back the same double, though 0.1 is stored as
    // 0.10000000000000001.
    WriteString(section, ident, QString::number(value, 'g', 17));
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = FindSection(doc_, section))
        for (const auto& e : s->entries)
            keys << e.key;
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const auto& s : doc_)
        names << s.name;
    return names;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    QStringList lines;
    if (const Section* s = FindSection(doc_, section))
        for (const auto& e : s->entries)
            lines << e.key + QLatin1Char('=') + e.value;
    return lines;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(doc_, section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return FindEntry(FindSection(doc_, section), ident) != nullptr;
}

void TIniFile::EraseSection(const QString& section)
{
    Record(Op{OpKind::EraseSection, section.trimmed(), {}, {}});
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    Record(Op{OpKind::DeleteKey, section.trimmed(), ident.trimmed(), {}});
}

// From now on UpdateFile discards changes to this file and reports success. The list lives in
// memory only, so it ends with the process.
void SealUntilRestart(const QString& fileName)
{
    const QString name = SealName(fileName);
    const std::lock_guard<std::mutex> hold(gSealsMutex);
    if (!gSeals.contains(name))
        gSeals << name;
}

bool IsSealed(const QString& fileName)
{
    const QString name = SealName(fileName);
    const std::lock_guard<std::mutex> hold(gSealsMutex);
    return gSeals.contains(name);
}

// Changes discarded under a seal are not written afterwards, since their journal was cleared.
void ForgetSeals()
{
    const std::lock_guard<std::mutex> hold(gSealsMutex);
    gSeals.clear();
}

QString TIniFile::LockFailureText(int error, const QString& folder) const
{
    switch (QLockFile::LockError(error)) {
    case QLockFile::LockFailedError:
        return QStringLiteral("Soubor %1 je uzamčen jiným procesem.").arg(fileName_);
    case QLockFile::PermissionError:
        return QStringLiteral("Do složky %1 nelze zapisovat.").arg(folder);
    default:
        break;
    }
    // The lock's own file could not be written: most often a full disk.
    const QStorageInfo storage(folder);
    // The lock's error code does not name a full disk, so it is inferred from the free space of
    // the folder's volume.
    if (storage.isValid() && storage.bytesAvailable() < kLowSpaceBytes)
        return QStringLiteral("Soubor %1 nelze zapsat: na disku není dost místa.").arg(fileName_);
    return QStringLiteral("Soubor %1 nelze zapsat: zámek souboru nelze vytvořit.").arg(fileName_);
}

// Returns true when nothing needs writing. On failure the journal stays, so a later call can try
// again with the same changes.
bool TIniFile::UpdateFile()
{
    if (journal_.empty())
        return true;
    // Changes that leave every value as it was read (a section erased and
    // written again with the same keys) write nothing: no lock, no new file.
    if (SameContent(doc_, read_)) {
        journal_.clear();
        lastError_.clear();
        return true;
    }
    // The journal is cleared as well, so these changes cannot reach the file through a later call.
    if (IsSealed(fileName_)) {
        journal_.clear();
        lastError_.clear();
        return true;
    }
    const QFileInfo fi(fileName_);
    if (!QDir().mkpath(fi.absolutePath())) {
        lastError_ = QStringLiteral("Nelze vytvořit složku %1.").arg(fi.absolutePath());
        return false;
    }
    QLockFile lock(fileName_ + QStringLiteral(".lock"));
    // A lock file older than 30 seconds counts as abandoned and may be taken over.
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(lockTimeoutMs_)) {
        lastError_ = LockFailureText(lock.error(), fi.absolutePath());
        return false;
    }
    // Apply our changes to what is on disk now, so that keys another process
    // wrote since we read the file survive.
    std::vector<Section> fresh;
    QString error;
    // The load happens under the lock, so no other writer using it can slip in before the
    // replacement. If the file cannot be read, the work stops here; going on would replace it with
    // our changes alone.
    if (!Load(fresh, &error)) {
        lastError_ = error;
        return false;
    }
    // Replayed in the order made, since an erase followed by a write differs from the reverse. If
    // we read a=1 and wrote b=2 while another process set a=5, the file ends with a=5 and b=2.
    for (const Op& op : journal_)
        Apply(fresh, op);
    if (!file::WriteFileReplacing(fileName_, Serialize(fresh), &error)) {
        lastError_ = QStringLiteral("Soubor %1 nelze zapsat: %2.").arg(fileName_, error);
        return false;
    }
    // The object now also shows what other processes wrote, and the next comparison starts from
    // this state. The lock is released when the function returns.
    doc_ = std::move(fresh);
    read_ = doc_;
    journal_.clear();
    lastError_.clear();
    return true;
}

} // namespace orbela::ini
