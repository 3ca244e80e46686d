/*
 * Reads and edits an ini-like text held as raw byte lines, decoding a line only when it is looked
 * at. Reload fills the lines or the error text, and the key readers search them through
 * ForEachKey. WriteString does not write the held lines back: it takes the lock, reads the disk
 * again, edits that copy by one key and replaces the file. Only after that succeeds does the copy
 * become the held lines.
 */
#include "reports/defs/DefinitionFile.h"

#include "platform/error/ErrorText.h"
#include "platform/file/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>

#include <optional>

namespace orbela::reports {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Reads the file's bytes; false with the reason for a file that is no definition text.
bool ReadBytes(const QString& path, QByteArray& bytes, QString& reason)
{
    bytes.clear();
    QFile f(path);
    // A missing file counts as read and empty, so WriteString has to test for existence by itself.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        reason = error::FileFault(f);
        return false;
    }
    // One byte over the limit is asked for, so a file of exactly 1 MB passes and a larger one is
    // noticed without loading it whole.
    bytes = f.read(TDefinitionFile::kMaxBytes + 1);
    if (bytes.size() > TDefinitionFile::kMaxBytes) {
        reason = QStringLiteral("soubor je větší než 1 MB");
        return false;
    }
    if (bytes.contains('\0')) {
        reason = QStringLiteral("soubor obsahuje nulový bajt");
        return false;
    }
    // The decoded text is thrown away, as only the error flag matters. The bytes themselves are
    // kept so that a write can put untouched lines back exactly.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8.decode(bytes));
    if (utf8.hasError()) {
        reason = QStringLiteral("text souboru není v kódování UTF-8");
        return false;
    }
    return true;
}

QString LineText(const QByteArray& line, bool first)
{
    // Works on a copy, so the stored line keeps its mark and "\r". With the byte order mark left
    // on, a "[" opening the file would not be seen as a header.
    QByteArray b = line;
    if (first && b.startsWith(kBom))
        b.remove(0, kBom.size());
    if (b.endsWith('\r'))
        b.chop(1);
    return QString::fromUtf8(b);
}

// A header line's section name, or nothing.
std::optional<QString> HeaderName(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    // A header without "]" takes the rest of the line as its name, and text after "]" is ignored:
    // "[ Vzhled ] x" gives "Vzhled".
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return t.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

// A key line's key and value, or nothing (empty lines, comments, headers).
bool KeyLine(const QString& text, QString& key, QString& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))
        || t.startsWith(QLatin1Char('[')))
        return false;
    // Only the first "=" splits, so "a=b=c" is key "a" with value "b=c". A line without "=" is a
    // key with an empty value, and "=x" is no key line.
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    key = (eq < 0 ? t : t.left(eq)).trimmed();
    value = eq < 0 ? QString() : t.mid(eq + 1).trimmed();
    return !key.isEmpty();
}

// Walks the key lines of a section in file order (all its blocks).
template <class F>
void ForEachKey(const QList<QByteArray>& lines, const QString& section, F&& f)
{
    // The flag is set anew at each header, so a section that appears twice is walked in both
    // places. The callback gets the line's index and returns false to stop.
    bool in = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = LineText(lines[i], i == 0);
        if (const auto name = HeaderName(text)) {
            in = Same(*name, section);
            continue;
        }
        QString key, value;
        if (in && KeyLine(text, key, value) && !f(i, key, value))
            return;
    }
}

const QString* FindValue(const QList<QByteArray>& lines, const QString& section, const QString& key, QString& store)
{
    // The result points into the caller's store, or is null when the key is absent. That keeps a
    // key with an empty value apart from a missing one, which gets the default.
    const QString* found = nullptr;
    ForEachKey(lines, section, [&](qsizetype, const QString& k, const QString& v) {
        if (!Same(k, key))
            return true;
        store = v;
        found = &store;
        return false;
    });
    return found;
}

QByteArray OneLine(QString v)
{
    // The pair goes first, otherwise "\r\n" would become two blanks. A break left in the value
    // would start a new line and could be read as another key or header.
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v.toUtf8();
}

} // namespace

std::pair<QString, QString> SplitKeyLine(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {line.trimmed(), QString()};
    return {line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
}

QString DefinitionReadErrorText(const QString& path, const QString& reason)
{
    return QStringLiteral("Definiční soubor %1 nelze přečíst: %2").arg(QDir::toNativeSeparators(path), reason);
}

TDefinitionFile::TDefinitionFile(const QString& path) : path_(path)
{
    Reload();
}

void TDefinitionFile::Reload()
{
    QByteArray bytes;
    QString reason;
    // Both are cleared before reading, so after a failed read no key of the earlier content is
    // still found.
    error_.clear();
    lines_.clear();
    if (!ReadBytes(path_, bytes, reason)) {
        error_ = DefinitionReadErrorText(path_, reason);
        return;
    }
    lines_ = bytes.split('\n');
}

QString TDefinitionFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    QString store;
    const QString* v = FindValue(lines_, section, key, store);
    return v ? *v : def;
}

int TDefinitionFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    QString store;
    const QString* v = FindValue(lines_, section, key, store);
    if (!v)
        return def;
    bool ok = false;
    // The whole value must be a number: "12 mm" gives the default, not 12.
    const int i = v->toInt(&ok);
    return ok ? i : def;
}

bool TDefinitionFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TDefinitionFile::ValueExists(const QString& section, const QString& key) const
{
    QString store;
    return FindValue(lines_, section, key, store) != nullptr;
}

QStringList TDefinitionFile::ReadSectionValues(const QString& section) const
{
    QStringList keys, out;
    ForEachKey(lines_, section, [&](qsizetype, const QString& k, const QString& v) {
        // The first spelling and value of a key win, which keeps this list in step with what
        // ReadString finds.
        for (const QString& seen : keys)
            if (Same(seen, k))
                return true;
        keys << k;
        out << k + QLatin1Char('=') + v;
        return true;
    });
    return out;
}

QStringList TDefinitionFile::Sections() const
{
    QStringList out;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const auto name = HeaderName(LineText(lines_[i], i == 0));
        if (name && !out.contains(*name, Qt::CaseInsensitive))
            out << *name;
    }
    return out;
}

QStringList TDefinitionFile::ReadRawSection(const QString& section) const
{
    // The header must match exactly, case and blanks included, unlike in the key readers.
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    QStringList out;
    qsizetype i = 0;
    for (; i < lines_.size(); ++i)
        if (LineText(lines_[i], i == 0) == header)
            break;
    // Steps past the header. When none was found the index is already at the end and the loop does
    // not run.
    for (++i; i < lines_.size(); ++i) {
        const QString text = LineText(lines_[i], false);
        // The text is not trimmed here, so a line holding only blanks belongs to the section and
        // does not end it.
        if (text.isEmpty() || text.startsWith(QLatin1Char('[')))
            break;
        out << text;
    }
    // A file ending in a line break has no empty last line.
    return out;
}

bool TDefinitionFile::WriteString(const QString& section, const QString& key, const QString& value, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // An earlier reading fault blocks writing until a Reload succeeds.
    if (!error_.isEmpty())
        return fail(error_);
    // Held until the function returns, so the reading, editing and replacing below happen as one
    // step for writers that use the same lock file.
    QLockFile lock(path_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(lockTimeoutMs_))
        return fail(QStringLiteral("Soubor %1 je uzamčen jiným procesem.").arg(QDir::toNativeSeparators(path_)));

    // A definition another station deleted or renamed stays gone.
    if (!QFileInfo::exists(path_))
        return fail(QStringLiteral("Soubor %1 neexistuje.").arg(QDir::toNativeSeparators(path_)));
    // What is on disk now, so a key another process wrote since we read stays.
    QByteArray bytes;
    QString reason;
    if (!ReadBytes(path_, bytes, reason)) {
        error_ = DefinitionReadErrorText(path_, reason);
        return fail(error_);
    }
    QList<QByteArray> lines = bytes.split('\n');
    bool crlf = false;
    // The last piece is left out because no line break follows it. One "\r\n" is enough for added
    // lines to end that way too.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].endsWith('\r')) {
            crlf = true;
            break;
        }
    const QByteArray cr = crlf ? QByteArray("\r") : QByteArray();
    const QByteArray v = OneLine(value);

    qsizetype keyLine = -1;
    QString storedKey;
    ForEachKey(lines, section, [&](qsizetype i, const QString& k, const QString&) {
        if (!Same(k, key))
            return true;
        keyLine = i;
        storedKey = k;
        return false;
    });
    if (keyLine >= 0) {
        // The key keeps the spelling it has in the file, whatever case the caller used.
        QByteArray line = storedKey.toUtf8() + '=' + v;
        if (keyLine == 0 && lines[0].startsWith(kBom))
            line.prepend(kBom);
        // The replaced line keeps its own ending, since a file may mix both kinds.
        if (lines[keyLine].endsWith('\r'))
            line += '\r';
        lines[keyLine] = line;
    } else {
        const QByteArray newLine = OneLine(key) + '=' + v;
        qsizetype header = -1, end = lines.size();
        // Finds the section's first block and the header that closes it. A key in a later block of
        // the same name was already found by the search above, so it is not added twice.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const auto name = HeaderName(LineText(lines[i], i == 0));
            if (!name)
                continue;
            if (header >= 0) {
                end = i;
                break;
            }
            if (Same(*name, section))
                header = i;
        }
        const bool endsWithBreak = bytes.endsWith('\n');
        if (header >= 0) {
            qsizetype last = header;
            // The new key goes after the last line with text, above the blank lines before the
            // next section. For "[A]", "x=1", "", "[B]" the last is 1 and the key is inserted at
            // 2.
            for (qsizetype i = header + 1; i < end; ++i)
                if (!LineText(lines[i], false).trimmed().isEmpty())
                    last = i;
            if (last == lines.size() - 1) {
                // The section's last line ends the file without a line break.
                lines[last] += cr;
                // The new line now ends the file, so it gets no "\r", and the file still ends
                // without a line break.
                lines.insert(last + 1, newLine);
            } else {
                lines.insert(last + 1, newLine + cr);
            }
        } else if (bytes.isEmpty()) {
            // The empty last piece makes the join end the file with a line break.
            lines = {OneLine(QLatin1Char('[') + section + QLatin1Char(']')) + cr, newLine + cr, QByteArray()};
        } else {
            if (endsWithBreak)
                lines.removeLast();       // the empty text after the last break
            else
                lines.last() += cr;       // the old last line gets its break when joined
            // With the old empty tail removed, "[A]\nx=1\n" continues directly with the new
            // header, and the new empty piece supplies the final break.
            lines << OneLine(QLatin1Char('[') + section + QLatin1Char(']')) + cr << newLine + cr << QByteArray();
        }
    }
    // Joining at the byte the text was split at gives untouched lines back unchanged.
    const QByteArray out = lines.join('\n');
    QString why;
    if (!file::WriteFileReplacing(path_, out, &why))
        return fail(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(QDir::toNativeSeparators(path_), why));
    // Takes over what was written, so keys other processes added since the last read become
    // visible here too. When the replacing fails, the held lines stay as they were.
    lines_ = out.split('\n');
    return true;
}

bool TDefinitionFile::WriteInteger(const QString& section, const QString& key, int value, QString* error)
{
    return WriteString(section, key, QString::number(value), error);
}

bool TDefinitionFile::WriteBool(const QString& section, const QString& key, bool value, QString* error)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), error);
}

QStringList ReadRawSection(const QString& path, const QString& section)
{
    // The temporary object takes its error text with it: an unreadable file and a missing header
    // both give an empty list.
    return TDefinitionFile(path).ReadRawSection(section);
}

} // namespace orbela::reports
