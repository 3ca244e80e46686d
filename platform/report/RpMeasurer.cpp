/*
 * Breaks text at its line breaks and to a width, taking widths from a measurer, and keeps the one
 * measurer installed for the program. RpWrapJoined settles a single line that fits by itself and
 * joins the lines of RpWrapText for the rest; both measure with the object passed in, not with the
 * installed one.
 */
#include "platform/report/RpMeasurer.h"

namespace orbela::report {

namespace {
// Not owned: the installer keeps the object alive while it is set. Null stands for the fixed
// measurer.
IRpTextMeasurer* gMeasurer = nullptr;
}

IRpTextMeasurer& RpTextMeasurer()
{
    static TRpFixedMeasurer fixed;
    return gMeasurer ? *gMeasurer : fixed;
}

IRpTextMeasurer* RpSetTextMeasurer(IRpTextMeasurer* measurer)
{
    // Null when the fixed one was in use; passing that null back restores it.
    IRpTextMeasurer* old = gMeasurer;
    gMeasurer = measurer;
    return old;
}

namespace {
bool OneLine(const QString& text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
    return true;
}
} // namespace

QStringList RpWrapText(const QString& text, TRpLength width, bool wrap, const TRpFont& font, IRpTextMeasurer& m)
{
    QStringList out;
    // Most texts are one line that fits.
    if (OneLine(text) && (!wrap || m.TextWidth(text, font) <= width))
        return QStringList{text};
    // With '\r' dropped, "\r\n" is one break; an empty paragraph still yields its own empty line.
    const QStringList paragraphs = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        if (!wrap || m.TextWidth(para, font) <= width) {
            out << para;
            continue;
        }
        // Pieces that may end a line: each word with the blank or hyphen after it.
        QStringList pieces;
        QString cur;
        for (const QChar c : para) {
            cur += c;
            if (c == QLatin1Char(' ') || c == QLatin1Char('-')) {
                pieces << cur;
                cur.clear();
            }
        }
        if (!cur.isEmpty())
            pieces << cur;
        QString line;
        for (QString piece : pieces) {
            // The blank after a word does not count: at width 1000 and 200 a character, "ab cd ef"
            // gives "ab cd" (exactly 1000), then "ef".
            if (m.TextWidth(line + piece.trimmed(), font) <= width) {
                line += piece;
                continue;
            }
            if (!line.trimmed().isEmpty()) {
                out << line.trimmed();
                line.clear();
            }
            // A piece wider than a line is split by characters.
            while (m.TextWidth(piece.trimmed(), font) > width && piece.size() > 1) {
                // At least one character goes out each time, so the loop ends even when none fits.
                int n = 1;
                while (n < piece.size() && m.TextWidth(piece.left(n + 1), font) <= width)
                    ++n;
                out << piece.left(n);
                piece = piece.mid(n);
            }
            line = piece;
        }
        out << line.trimmed();
    }
    return out;
}

TRpWrapped RpWrapJoined(QString text, TRpLength width, bool wrap, const TRpFont& font, IRpTextMeasurer& m)
{
    if (OneLine(text) && (!wrap || m.TextWidth(text, font) <= width))
        return {std::move(text), 1};
    const QStringList lines = RpWrapText(text, width, wrap, font, m);
    return {lines.join(QLatin1Char('\n')), int(lines.size())};
}

} // namespace orbela::report
