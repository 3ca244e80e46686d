/*
 * Turns the raw bytes of a bookmark into text and back, with IsPlainCode deciding for both
 * directions which codes stand for themselves. Digits and the two markers are kept out of that
 * set, because in the text they carry number codes. Bytes 5, 65 and 31 thus become 5A$31 and are
 * read back as the same three bytes.
 */
#include "lib/utils/BookmarkText.h"

#include "lib/utils/UtilsErrors.h"

namespace orbela::lib {

namespace {

bool IsPlainCode(int Code)
{
    return (Code >= 32 && Code <= 34) || (Code >= 37 && Code <= 255 && !(Code >= '0' && Code <= '9'));
}

} // namespace

QString BookmarkToText(const QByteArray& Bookmark)
{
    QString s;
    for (const char c : Bookmark) {
        // char may be signed; without the cast, bytes from 128 up would turn negative and miss the
        // plain range.
        const int code = static_cast<unsigned char>(c);
        if (IsPlainCode(code))
            s.append(QChar(code));
        else if (code < 10)
            s.append(QChar(u'0' + code));
        else // two-digit codes only: every code from 100 up is plain
            s.append(QLatin1Char('$') + QString::number(code));
    }
    return s;
}

QByteArray TextToBookmark(const QString& Text)
{
    if (Text == QLatin1String("NullBookmark"))
        return QByteArray();
    QByteArray b;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int code = Text[i].unicode();
        if (code >= '0' && code <= '9') {
            b.append(static_cast<char>(code - '0'));
        } else if (code == '$' || code == '#') {
            const int digits = code == '$' ? 2 : 3;
            const QString number = Text.mid(i + 1, digits);
            int value = 0;
            bool ok = number.size() == digits;
            for (const QChar d : number) {
                ok = ok && d >= u'0' && d <= u'9';
                value = value * 10 + (d.unicode() - u'0');
            }
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' není platné celé číslo").arg(number));
            if (value > 255)
                return QByteArray();
            b.append(static_cast<char>(value));
            // Skips the digits just read; the loop's own step passes the marker.
            i += digits;
        } else if (IsPlainCode(code)) {
            b.append(static_cast<char>(code));
        } else {
            return QByteArray(); // not a bookmark text
        }
    }
    return b;
}

} // namespace orbela::lib
