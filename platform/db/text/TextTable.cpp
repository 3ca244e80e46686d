/*
 * Stores tables as a pair of text files, a data file and an SCH file beside it that describes the
 * fields, and reads them back. Writing builds both texts in memory and converts them to the code
 * page before the first save, so a refused field or value leaves the existing files untouched.
 * Reading goes the other way round: the schema comes first, because its code page, record form and
 * offsets decide how the data is cut up. Records are either fixed columns or separated values, and
 * the helpers for types, widths and values serve both forms.
 */
#include "platform/db/text/TextTable.h"

#include "platform/db/filter/ValueForms.h"
#include "platform/file/SaveFile.h"
#include "platform/text/CodePage.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

namespace orbela::db::text {

namespace {

// A width set in the field wins. The defaults for dates and whole numbers fit their longest text:
// 31.12.2024 takes 10, 23:59:59.999 takes 12, both with a space between take 23, and -2147483648
// takes 11. The schema and the padding of fixed columns both call this, so the declared and the
// written widths agree.
int DefaultWidth(const TTextField& f)
{
    if (f.Width > 0)
        return f.Width;
    switch (f.Type) {
    case TFieldType::ftBoolean: return 1;
    case TFieldType::ftDate: return 10;
    case TFieldType::ftTime: return 12;
    case TFieldType::ftDateTime: return 23;
    case TFieldType::ftSmallint: return 6;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc: return 11;
    case TFieldType::ftFloat: return 20;
    default: return 1;
    }
}

// Accepts more names than TextTypeName writes, so the two are not exact inverses: an ftAutoInc
// field is written as LONGINT and comes back as ftInteger. ftUnknown makes the reader refuse the
// file.
TFieldType TypeOfName(const QString& name)
{
    const QString n = name.trimmed().toUpper();
    if (n == u"CHAR" || n == u"ALPHA" || n == u"VARCHAR")
        return TFieldType::ftString;
    if (n == u"NUMBER" || n == u"FLOAT" || n == u"CURRENCY" || n == u"BCD")
        return TFieldType::ftFloat;
    if (n == u"LONGINT" || n == u"INTEGER" || n == u"AUTOINC")
        return TFieldType::ftInteger;
    if (n == u"SHORT" || n == u"SMALLINT")
        return TFieldType::ftSmallint;
    if (n == u"BOOL" || n == u"BOOLEAN" || n == u"LOGICAL")
        return TFieldType::ftBoolean;
    if (n == u"DATE")
        return TFieldType::ftDate;
    if (n == u"TIME")
        return TFieldType::ftTime;
    if (n == u"TIMESTAMP" || n == u"DATETIME")
        return TFieldType::ftDateTime;
    return TFieldType::ftUnknown;
}

// Any character set name containing 852 selects that page; every other name, "ascii" included,
// means 1250.
int CodePageOf(const QString& charSet)
{
    return charSet.contains(QStringLiteral("852")) ? 852 : 1250;
}

bool IsText(TFieldType t)
{
    return t == TFieldType::ftString;
}

// Whole numbers skip the conversion to double, which would round values beyond 2^53. Others get
// the fewest digits that read back as the same double, so 0.1 stays 0.1. An empty result means the
// value is not a number.
QString NumberText(const QVariant& v)
{
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt
        || v.typeId() == QMetaType::ULongLong)
        return QString::number(v.toLongLong());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return {};
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString TimeText(const QString& stored)
{
    // 'HH:MM:SS.zzz' → h:mm:ss, with milliseconds only when there are any
    const auto norm = forms::TimeToStored(stored);
    // 07:05:00.000 becomes 7:05:00 and 07:05:00.250 becomes 7:05:00.250. The empty string reports
    // a text that is no time, which the callers turn into a refusal.
    const QTime t = norm ? QTime::fromString(*norm, QStringLiteral("HH:mm:ss.zzz")) : QTime();
    if (!t.isValid())
        return {};
    return t.msec() ? t.toString(QStringLiteral("H:mm:ss.zzz")) : t.toString(QStringLiteral("H:mm:ss"));
}

// A stored (or Qt) value as the text file writes it; nullopt when the value
// does not suit the field.
std::optional<QString> ValueText(const QVariant& v, const TTextField& f)
{
    // Null is a legal value of any field and gives empty text, unlike nullopt, which makes the
    // writer throw.
    if (!v.isValid() || v.isNull())
        return QString();
    switch (f.Type) {
    case TFieldType::ftString:
        return v.toString();
    case TFieldType::ftFloat:
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
    case TFieldType::ftAutoInc: {
        // Numbers held as text are normalised first, so both kinds of source end in the same
        // NumberText form.
        if (v.typeId() == QMetaType::QString) {
            auto n = forms::NumberToStored(v.toString());
            if (!n)
                return std::nullopt;
            return NumberText(*n);
        }
        const QString s = NumberText(v);
        if (s.isEmpty())
            return std::nullopt;
        return s;
    }
    case TFieldType::ftBoolean:
        if (v.typeId() == QMetaType::QString) {
            auto b = forms::BooleanToStored(v.toString());
            if (!b)
                return std::nullopt;
            return *b ? QStringLiteral("T") : QStringLiteral("F");
        }
        return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case TFieldType::ftDate: {
        // A QDate is used directly, a QDateTime gives its date part below, and other values must
        // pass DateToStored. 2024-03-05 is written as 5.3.2024.
        const auto iso = forms::DateToStored(v.toString());
        QDate d = v.typeId() == QMetaType::QDate ? v.toDate()
                                                 : (iso ? QDate::fromString(*iso, Qt::ISODate) : QDate());
        if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        if (!d.isValid())
            return std::nullopt;
        return d.toString(QStringLiteral("d.M.yyyy"));
    }
    case TFieldType::ftTime: {
        const QString stored = v.typeId() == QMetaType::QTime ? v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"))
                                                              : v.toString();
        const QString t = TimeText(stored);
        if (t.isEmpty())
            return std::nullopt;
        return t;
    }
    case TFieldType::ftDateTime: {
        const QString stored = v.typeId() == QMetaType::QDateTime
            ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
            : v.toString();
        // The first ten characters are the date and the time starts after one separating
        // character: 2024-03-05 07:05:00.000 becomes 5.3.2024 7:05:00. A text with the date alone
        // gets midnight.
        const QDate d = QDate::fromString(stored.left(10), Qt::ISODate);
        const QString t = stored.size() > 11 ? TimeText(stored.mid(11)) : QStringLiteral("0:00:00");
        if (!d.isValid() || t.isEmpty())
            return std::nullopt;
        return d.toString(QStringLiteral("d.M.yyyy")) + QLatin1Char(' ') + t;
    }
    default:
        return std::nullopt;
    }
}

QString BaseName(const QString& dataFile)
{
    return QFileInfo(dataFile).completeBaseName();
}

void Save(const QString& path, const QByteArray& bytes)
{
    if (!file::WriteFileReplacing(path, bytes))
        throw ETextTableError(QStringLiteral("Nelze vytvořit soubor %1").arg(QDir::toNativeSeparators(path)));
}

// One section of the schema file with its keys in file order. Lookup ignores case and the first of
// duplicate keys wins. A missing key and an empty one both give an empty value; has() tells them
// apart.
struct TIniSection {
    QString name;
    QList<QPair<QString, QString>> keys;
    QString value(const QString& key) const
    {
        for (const auto& kv : keys)
            if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
                return kv.second;
        return {};
    }
    bool has(const QString& key) const
    {
        for (const auto& kv : keys)
            if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
};

} // namespace

// Settles the data file's name from whatever the caller gives: out, out.sch and out.x all become
// out.TXT, while out.csv stays as it is. The caller may therefore name the schema file and still
// reach the data.
QString DataFileName(const QString& fileName)
{
    const QFileInfo fi(fileName);
    const QString suffix = fi.suffix();
    // QFileInfo reports the path of a bare name as ".", so the stem is built without it and the
    // name stays as short as it was given.
    const QString stem = fi.path() == QLatin1String(".") && !fileName.startsWith(QLatin1String("./"))
        ? fi.completeBaseName()
        : fi.path() + QLatin1Char('/') + fi.completeBaseName();
    if (suffix.isEmpty())
        return fileName + QStringLiteral(".TXT");
    if (suffix.compare(QLatin1String("SCH"), Qt::CaseInsensitive) == 0 || suffix.size() < 2)
        return stem + QStringLiteral(".TXT");
    return fileName;
}

QString SchemaFileName(const QString& fileName)
{
    const QString data = DataFileName(fileName);
    // DataFileName has ensured a suffix, so cutting off its length leaves the dot in place:
    // out.csv gives out.SCH.
    return data.left(data.size() - QFileInfo(data).suffix().size()) + QStringLiteral("SCH");
}

// The empty name marks a type that text tables cannot hold, and WriteTextTable tests for it. A
// type added here also needs a case in ValueText and a name in TypeOfName to survive a round trip.
QString TextTypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString: return QStringLiteral("CHAR");
    case TFieldType::ftFloat: return QStringLiteral("NUMBER");
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc: return QStringLiteral("LONGINT");
    case TFieldType::ftSmallint: return QStringLiteral("SHORT");
    case TFieldType::ftBoolean: return QStringLiteral("BOOL");
    case TFieldType::ftDate: return QStringLiteral("DATE");
    case TFieldType::ftTime: return QStringLiteral("TIME");
    case TFieldType::ftDateTime: return QStringLiteral("TIMESTAMP");
    default: return {};
    }
}

// A limit of zero or less writes all rows. Values are matched to fields by position.
void WriteTextTable(const QString& fileName, const TTextSchema& schema, const std::vector<QVariantList>& rows,
                    int limit)
{
    const QString dataFile = DataFileName(fileName);
    const QString schemaFile = SchemaFileName(fileName);
    const int codePage = CodePageOf(schema.CharSet);
    if (schema.Fields.empty())
        throw ETextTableError(QStringLiteral("Textová tabulka %1 nemá žádné položky.").arg(dataFile));
    for (const TTextField& f : schema.Fields) {
        if (TextTypeName(f.Type).isEmpty())
            throw ETextTableError(QStringLiteral("Položku %1 nelze zapsat do textové tabulky.").arg(f.Name));
        // The reader splits a field's description at commas and the schema at line ends, so such a
        // name would shift or break the parts after it.
        if (f.Name.contains(QLatin1Char(',')) || f.Name.contains(QLatin1Char('\n')))
            throw ETextTableError(QStringLiteral("Název položky „%1“ nelze zapsat do textové tabulky.").arg(f.Name));
    }

    // Schema.
    QString sch;
    const QString eol = QStringLiteral("\r\n");
    // The reader finds the description by this section name, so a data file renamed without its
    // section can no longer be read.
    sch += QLatin1Char('[') + BaseName(dataFile) + QLatin1Char(']') + eol;
    // Fixed columns are the form assumed when Filetype is absent, so nothing is written for them.
    if (schema.Varying) {
        sch += QStringLiteral("Filetype=VARYING") + eol;
        sch += QStringLiteral("Delimiter=") + schema.Delimiter + eol;
        sch += QStringLiteral("Separator=") + schema.Separator + eol;
    }
    sch += QStringLiteral("CharSet=") + schema.CharSet + eol;
    int offset = 0;
    for (size_t i = 0; i < schema.Fields.size(); ++i) {
        const TTextField& f = schema.Fields[i];
        const int width = DefaultWidth(f);
        sch += QStringLiteral("Field%1=%2,%3,%4,%5,%6")
                   .arg(i + 1)
                   .arg(f.Name, TextTypeName(f.Type))
                   .arg(width)
                   .arg(f.Decimals)
                   .arg(offset)
            + eol;
        // Offsets are running sums of the widths: widths 10, 20 and 6 start at 0, 10 and 30. The
        // reader cuts fixed lines at these positions.
        offset += width;
    }

    // Data.
    QString data;
    const int count = limit > 0 ? std::min<int>(limit, int(rows.size())) : int(rows.size());
    const QString delim(schema.Delimiter);
    for (int r = 0; r < count; ++r) {
        const QVariantList& row = rows[size_t(r)];
        QString line;
        for (size_t i = 0; i < schema.Fields.size(); ++i) {
            const TTextField& f = schema.Fields[i];
            // A row shorter than the field list is filled up with nulls.
            const QVariant v = int(i) < row.size() ? row[int(i)] : QVariant();
            const auto text = ValueText(v, f);
            if (!text)
                throw ETextTableError(QStringLiteral("Hodnotu „%1“ položky %2 (záznam %3) nelze zapsat jako %4.")
                                          .arg(v.toString(), f.Name)
                                          .arg(r + 1)
                                          .arg(TextTypeName(f.Type)));
            if (schema.Varying) {
                if (i > 0)
                    line += schema.Separator;
                // Only text that is not null gets delimiters. That keeps the empty string, written
                // as a pair of delimiters, distinct from null, written as nothing.
                if (IsText(f.Type) && !(v.isNull() || !v.isValid())) {
                    QString t = *text;
                    // A delimiter inside the text is doubled, so with the default one 5" pipe is
                    // written as "5"" pipe".
                    t.replace(delim, delim + delim);
                    line += delim + t + delim;
                } else {
                    line += *text;
                }
            } else {
                const int width = DefaultWidth(f);
                // Too long a value is refused, not cut. A line break is refused too, because the
                // reader takes each line of a fixed table as one record.
                if (text->size() > width || text->contains(QLatin1Char('\n')) || text->contains(QLatin1Char('\r')))
                    throw ETextTableError(QStringLiteral("Hodnota položky %1 (záznam %2) se nevejde do šířky %3.")
                                              .arg(f.Name)
                                              .arg(r + 1)
                                              .arg(width));
                line += IsText(f.Type) ? text->leftJustified(width) : text->rightJustified(width);
            }
        }
        data += line + eol;
    }

    QString unconvertible;
    // Both texts are converted before either is saved, since a character missing from the code
    // page must stop the whole write.
    const QByteArray schBytes = orbela::text::FromUnicode(sch, codePage, &unconvertible);
    const QByteArray dataBytes = orbela::text::FromUnicode(data, codePage, &unconvertible);
    if (!unconvertible.isEmpty()) {
        // Name the first record that holds one of them.
        int where = 0;
        // The record number stays 0 when the character is in no text value of the written rows,
        // for instance in a field name; the message then leaves the record out.
        for (int r = 0; r < count && !where; ++r)
            for (const QVariant& v : rows[size_t(r)])
                for (const QChar c : unconvertible)
                    if (v.typeId() == QMetaType::QString && v.toString().contains(c))
                        where = r + 1;
        throw ETextTableError(
            QStringLiteral("Znaky „%1“ nelze zapsat v kódové stránce %2%3; textová tabulka %4 nebyla zapsána.")
                .arg(unconvertible)
                .arg(codePage)
                .arg(where ? QStringLiteral(" (záznam %1)").arg(where) : QString())
                .arg(QDir::toNativeSeparators(dataFile)),
            unconvertible);
    }
    Save(schemaFile, schBytes);
    Save(dataFile, dataBytes);
}

namespace {

// Blank lines, lines starting with a semicolon, lines without an equals sign and keys before the
// first section are skipped. The trimmed copy serves the tests and the section name; values come
// from the untrimmed line, so a tab given as the separator survives.
std::vector<TIniSection> ParseIni(const QString& text)
{
    std::vector<TIniSection> out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            out.push_back(TIniSection{t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || out.empty())
            continue;
        // The value is taken as it stands: Delimiter=" and Separator=, are values.
        out.back().keys.append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
    return out;
}

// Three outcomes: nullopt for text that does not suit the type, a null QVariant for no value,
// otherwise the stored value. The caller turns nullopt into an error that names the field.
std::optional<QVariant> ParseValue(const QString& raw, const TTextField& f, bool quoted)
{
    const QString t = IsText(f.Type) ? raw : raw.trimmed();
    // Empty text between delimiters is an empty string; without them it is null. Blanks in a field
    // that is not text are null as well.
    if (t.isEmpty())
        return quoted && IsText(f.Type) ? QVariant(QString()) : QVariant();
    switch (f.Type) {
    case TFieldType::ftString:
        return QVariant(quoted ? raw : raw.trimmed());
    case TFieldType::ftBoolean:
        if (auto b = forms::BooleanToStored(t))
            return QVariant(*b);
        return std::nullopt;
    case TFieldType::ftFloat: {
        auto n = forms::NumberToStored(t);
        if (!n)
            return std::nullopt;
        return QVariant(n->toDouble());
    }
    default:
        return forms::ValueToStored(t, f.Type);
    }
}

// The file as named, or one of the same name in another case (files copied
// from older installations keep the case they were written with).
QString Existing(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.exists())
        return path;
    const QDir dir = fi.dir();
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    // With no match the asked name is returned, so the failed open reports the name that was
    // looked for.
    return path;
}

} // namespace

// Throws on the first value that does not suit its field, so no partly read table is returned. A
// limit of zero or less reads all records.
TTextTable ReadTextTable(const QString& fileName, int limit)
{
    const QString dataFile = Existing(DataFileName(fileName));
    // The schema's name is derived from the data file as found on disk, then searched for in any
    // case itself, so out.txt can pair with out.sch.
    const QString schemaFile = Existing(SchemaFileName(dataFile));
    QFile sf(schemaFile);
    if (!sf.open(QIODevice::ReadOnly))
        throw ETextTableError(QStringLiteral("Soubor %1 nelze otevřít.").arg(QDir::toNativeSeparators(schemaFile)));
    const QByteArray schBytes = sf.readAll();
    // The schema names the code page, so read it as 1250 first (its keys are ASCII).
    std::vector<TIniSection> sections = ParseIni(orbela::text::ToUnicode(schBytes, 1250));
    const QString base = BaseName(dataFile);
    // Looks in the current content of sections and returns a pointer into it, so it must be called
    // again whenever sections is replaced.
    auto findSection = [&]() -> const TIniSection* {
        for (const TIniSection& s : sections)
            if (s.name.compare(base, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    };
    const TIniSection* sec = findSection();
    if (!sec)
        throw ETextTableError(QStringLiteral("Soubor %1 nepopisuje tabulku %2.").arg(QDir::toNativeSeparators(schemaFile), base));

    TTextTable out;
    TTextSchema& schema = out.Schema;
    // A schema without CharSet is taken as ascii, which CodePageOf maps to 1250.
    schema.CharSet = sec->has(QStringLiteral("CharSet")) ? sec->value(QStringLiteral("CharSet")).trimmed()
                                                         : QStringLiteral("ascii");
    schema.Varying = sec->value(QStringLiteral("Filetype")).trimmed().compare(QLatin1String("VARYING"), Qt::CaseInsensitive) == 0;
    const QString delim = sec->value(QStringLiteral("Delimiter"));
    const QString sep = sec->value(QStringLiteral("Separator"));
    // Just the first character of each setting counts; missing or empty ones mean a double quote
    // and a comma.
    schema.Delimiter = delim.isEmpty() ? QLatin1Char('"') : delim[0];
    schema.Separator = sep.isEmpty() ? QLatin1Char(',') : sep[0];
    const int codePage = CodePageOf(schema.CharSet);
    // Field names may hold accented letters, so the schema is decoded again in its own page. The
    // assignment destroys the old sections and with them what sec points to, hence the second
    // lookup.
    if (codePage != 1250) {
        sections = ParseIni(orbela::text::ToUnicode(schBytes, codePage));
        sec = findSection();
        if (!sec)
            throw ETextTableError(QStringLiteral("Soubor %1 nepopisuje tabulku %2.").arg(QDir::toNativeSeparators(schemaFile), base));
    }
    std::vector<int> offsets;
    // Fields are numbered from 1 without gaps, and the first missing number ends the list: with
    // Field1 and Field3 only Field1 is read.
    for (int n = 1;; ++n) {
        const QString key = QStringLiteral("Field%1").arg(n);
        if (!sec->has(key))
            break;
        const QStringList parts = sec->value(key).split(QLatin1Char(','));
        // Name, type and width are required. Decimals and offset may be left out; missing decimals
        // read as 0.
        if (parts.size() < 3)
            throw ETextTableError(QStringLiteral("Chybný popis položky %1 v souboru %2.").arg(key, QDir::toNativeSeparators(schemaFile)));
        TTextField f;
        f.Name = parts[0].trimmed();
        f.Type = TypeOfName(parts[1]);
        f.Width = parts[2].trimmed().toInt();
        f.Decimals = parts.value(3).trimmed().toInt();
        if (f.Type == TFieldType::ftUnknown)
            throw ETextTableError(QStringLiteral("Neznámý typ %1 položky %2 v souboru %3.")
                                      .arg(parts[1].trimmed(), f.Name, QDir::toNativeSeparators(schemaFile)));
        // Without a written offset the field starts where the previous one ends: offset 10 and
        // width 20 give 30. This must run before the push_back below, while Fields.back() is still
        // the previous field.
        offsets.push_back(parts.size() > 4 ? parts[4].trimmed().toInt() : (offsets.empty() ? 0 : offsets.back() + schema.Fields.back().Width));
        schema.Fields.push_back(f);
    }
    if (schema.Fields.empty())
        throw ETextTableError(QStringLiteral("Soubor %1 nepopisuje žádné položky.").arg(QDir::toNativeSeparators(schemaFile)));

    QFile df(dataFile);
    if (!df.open(QIODevice::ReadOnly))
        throw ETextTableError(QStringLiteral("Soubor %1 nelze otevřít.").arg(QDir::toNativeSeparators(dataFile)));
    const QString text = orbela::text::ToUnicode(df.readAll(), codePage);

    const int n = int(text.size());
    int pos = 0;
    int lineNo = 0;
    // Builds the error for the caller to throw. It holds lineNo by reference, so the message
    // carries the count at the moment of the failure.
    auto bad = [&](const TTextField& f, const QString& value) {
        return ETextTableError(QStringLiteral("Řádek %1 souboru %2: hodnota „%3“ položky %4 není platná (%5).")
                                   .arg(lineNo)
                                   .arg(QDir::toNativeSeparators(dataFile), value, f.Name, TextTypeName(f.Type)));
    };
    while (pos < n && (limit <= 0 || int(out.Rows.size()) < limit)) {
        ++lineNo;
        QVariantList row;
        if (!schema.Varying) {
            int end = text.indexOf(QLatin1Char('\n'), pos);
            if (end < 0)
                end = n;
            QString line = text.mid(pos, end - pos);
            pos = end + 1;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // A blank last line is no record. A blank line further up is one, with a null in each
            // field.
            if (line.isEmpty() && pos >= n)
                break;
            for (size_t i = 0; i < schema.Fields.size(); ++i) {
                const TTextField& f = schema.Fields[i];
                // Reading past the end of a short line gives empty text, so its missing columns
                // become null.
                const QString raw = line.mid(offsets[i], f.Width);
                // Text loses its padding before parsing, so a column of blanks reads as null, not
                // as an empty string.
                const QString value = IsText(f.Type) ? raw.trimmed() : raw;
                auto v = ParseValue(value, f, false);
                if (!v)
                    throw bad(f, raw);
                row << *v;
            }
            out.Rows.push_back(row);
            continue;
        }
        // Varying: fields up to the end of the record; a delimited value may
        // hold separators and line breaks.
        size_t field = 0;
        bool endOfRecord = false;
        // Without this skip a blank line would pass for a record whose single empty value is
        // padded with nulls.
        if (text[pos] == QLatin1Char('\r') || text[pos] == QLatin1Char('\n')) {
            // an empty line ends nothing but itself
            if (text[pos] == QLatin1Char('\r'))
                ++pos;
            if (pos < n && text[pos] == QLatin1Char('\n'))
                ++pos;
            continue;
        }
        // Each pass reads one value and then looks at the character after it. A separator always
        // announces another value, so a line ending in one has a last empty field, and 1,,3 has a
        // null in the middle.
        while (!endOfRecord) {
            QString value;
            bool quoted = false;
            if (pos < n && text[pos] == schema.Delimiter) {
                quoted = true;
                ++pos;
                for (;;) {
                    // A value whose closing delimiter is missing runs to the end of the file and
                    // is taken as read.
                    if (pos >= n)
                        break;
                    const QChar c = text[pos];
                    if (c == schema.Delimiter) {
                        // A doubled delimiter stands for one character: "a""b" reads as a"b.
                        if (pos + 1 < n && text[pos + 1] == schema.Delimiter) {
                            value += c;
                            pos += 2;
                            continue;
                        }
                        // A single delimiter closes the value only before a separator, a line
                        // break or the end of the file, which is treated as a line break.
                        // Elsewhere it belongs to the text, so "5" pipe" reads as 5" pipe.
                        const QChar next = pos + 1 < n ? text[pos + 1] : QLatin1Char('\n');
                        if (next == schema.Separator || next == QLatin1Char('\r') || next == QLatin1Char('\n')) {
                            ++pos;
                            break;
                        }
                    }
                    value += c;
                    ++pos;
                }
            } else {
                while (pos < n && text[pos] != schema.Separator && text[pos] != QLatin1Char('\r')
                       && text[pos] != QLatin1Char('\n'))
                    value += text[pos++];
            }
            // Must come before the indexing below, since the line may hold more values than the
            // schema has fields.
            if (field >= schema.Fields.size())
                throw ETextTableError(QStringLiteral("Řádek %1 souboru %2 má více údajů, než popisuje %3.")
                                          .arg(lineNo)
                                          .arg(QDir::toNativeSeparators(dataFile), QDir::toNativeSeparators(schemaFile)));
            const TTextField& f = schema.Fields[field];
            auto v = ParseValue(value, f, quoted);
            if (!v)
                throw bad(f, value);
            row << *v;
            ++field;
            if (pos < n && text[pos] == schema.Separator) {
                ++pos;
                continue;
            }
            // The record may end with CR, LF, both or the end of the file, so each character is
            // stepped over only if present.
            endOfRecord = true;
            if (pos < n && text[pos] == QLatin1Char('\r'))
                ++pos;
            if (pos < n && text[pos] == QLatin1Char('\n'))
                ++pos;
        }
        // Values left out at the end of a line become null, so each row is as long as the field
        // list.
        while (row.size() < int(schema.Fields.size()))
            row << QVariant();
        out.Rows.push_back(row);
    }
    return out;
}

} // namespace orbela::db::text
