/*
 * Stateless text helpers that leave their arguments alone and return a new value. Most work on
 * UTF-16 code units, so positions and lengths count those units. The word functions share one
 * rule, that a word begins where a non-delimiter follows a delimiter or the start of the text.
 * GetWord relies on FindWordStart for the position, which counts from 1 so that 0 can mean no such
 * word.
 */
#include "lib/utils/TextUtils.h"

#include "platform/text/CodePage.h"

namespace orbela::lib {

bool SameTextAnsi(const QString& A, const QString& B)
{
    // Qt's comparison folds case without regard to the locale; accents still count as differences.
    return QString::compare(A, B, Qt::CaseInsensitive) == 0;
}

QString UpperFirstChar(const QString& Text)
{
    if (Text.isEmpty())
        return Text;
    // A character outside the 16-bit range takes two code units, and half of the pair has no upper
    // case of its own, so both are converted together. The result can be longer than Text: "ßa"
    // gives "SSa".
    const qsizetype len = Text[0].isHighSurrogate() && Text.size() > 1 ? 2 : 1;
    return Text.left(len).toUpper() + Text.mid(len);
}

QString InApostrophes(const QString& Text)
{
    return QLatin1Char('\'') + Text + QLatin1Char('\'');
}

QString InSpaces(const QString& Text)
{
    return QLatin1Char(' ') + Text + QLatin1Char(' ');
}

QString CrLfToSpace(const QString& Text)
{
    return ReplaceAll(QStringLiteral("\r\n"), Text, QStringLiteral(" "));
}

QString DeleteChars(const QString& Text, QChar Ch)
{
    QString s = Text;
    s.remove(Ch);
    return s;
}

QString ReplaceAll(const QString& What, const QString& Text, const QString& By)
{
    if (What.isEmpty())
        return Text; // QString::replace would put By between every character
    QString s = Text;
    s.replace(What, By);
    return s;
}

QString ReplaceLeadingChars(QChar Ch, const QString& Text, QChar NewCh)
{
    qsizetype run = 0;
    while (run < Text.size() && Text[run] == Ch)
        ++run;
    // The run keeps its length unless NewCh is null: "007" with '0' and a blank gives two blanks
    // and "7", with a null NewCh just "7". A text made only of Ch is one run, so nothing of it is
    // left over.
    const QString replacement = NewCh.isNull() ? QString() : QString(run, NewCh);
    return replacement + Text.mid(run);
}

QString ReplaceTrailingChars(QChar Ch, const QString& Text, QChar NewCh)
{
    qsizetype run = 0;
    while (run < Text.size() && Text[Text.size() - 1 - run] == Ch)
        ++run;
    const QString replacement = NewCh.isNull() ? QString() : QString(run, NewCh);
    return Text.left(Text.size() - run) + replacement;
}

QChar LastChar(const QString& Text)
{
    return Text.isEmpty() ? QChar() : Text.back();
}

bool IsDigitChar(QChar Ch)
{
    // QChar::isDigit would also accept the decimal digits of other scripts.
    return Ch >= u'0' && Ch <= u'9';
}

QString ReplicateChar(QChar Ch, int Count)
{
    if (Count <= 0 || Ch.isNull())
        return QString();
    return QString(Count, Ch);
}

QString UpperNameBeforeDot(const QString& Text)
{
    // Without a dot the whole text comes back upper-cased; a text that begins with a dot gives an
    // empty result.
    const QString up = Text.toUpper();
    const qsizetype dot = up.indexOf(u'.');
    return dot < 0 ? up : up.left(dot);
}

QString OemToAnsiText(const QByteArray& Text)
{
    return text::ToUnicode(Text, 852);
}

// --- words ----------------------------------------------------------------

int FindWordStart(int N, const QString& Text, const QString& Delimiters)
{
    if (N < 1)
        return 0;
    int count = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const bool delimiter = Delimiters.contains(Text[i]);
        // Only the step from outside into a word counts, so adjacent delimiters make no empty
        // words. In ";;a;b" with ";" the second word starts at index 4, and 5 is returned.
        if (!delimiter && !inWord) {
            if (++count == N)
                return static_cast<int>(i) + 1;
        }
        inWord = !delimiter;
    }
    return 0;
}

QString GetWord(int N, const QString& Text, const QString& Delimiters)
{
    const int start = FindWordStart(N, Text, Delimiters);
    if (start == 0)
        return QString();
    // Back from the 1-based position to an index; the scan stops at the next delimiter or the end
    // of the text.
    qsizetype end = start - 1;
    while (end < Text.size() && !Delimiters.contains(Text[end]))
        ++end;
    return Text.mid(start - 1, end - (start - 1));
}

int CountWords(const QString& Text, const QString& Delimiters)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : Text) {
        const bool delimiter = Delimiters.contains(c);
        if (!delimiter && !inWord)
            ++count;
        inWord = !delimiter;
    }
    return count;
}

QString JoinConditions(const QString& A, const QString& Op, const QString& B)
{
    // Op goes in without blanks, so a word operator must bring its own, as InSpaces gives them.
    // The three texts are passed in one arg call because chained calls would also replace a "%2"
    // that occurs inside A.
    if (!A.isEmpty() && !B.isEmpty())
        return QStringLiteral("(%1)%2(%3)").arg(A, Op, B);
    return A.isEmpty() ? B : A;
}

QString IncrementText(const QString& Text)
{
    QString s = Text;
    bool carry = true;
    // "Az9" runs 9 to 0, z to a, then A to B, which ends the carry: "Ba0".
    for (qsizetype i = s.size() - 1; i >= 0 && carry; --i) {
        const char16_t c = s[i].unicode();
        if (c == u'9') {
            s[i] = u'0';
        } else if (c == u'z') {
            s[i] = u'a';
        } else if (c == u'Z') {
            s[i] = u'A';
        } else if ((c >= u'0' && c < u'9') || (c >= u'a' && c < u'z') || (c >= u'A' && c < u'Z')) {
            s[i] = QChar(c + 1);
            carry = false;
        }
        // any other character stays and passes the carry to its left
    }
    // No character absorbed the carry, as in "99", which becomes "100", or in a text without
    // digits and ASCII letters: "-" becomes "1-".
    if (carry)
        s.prepend(u'1');
    return s;
}

} // namespace orbela::lib
