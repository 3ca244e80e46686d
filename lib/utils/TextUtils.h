#pragma once
// Text helpers: comparisons, quoting, replacing, words of a text, joining of
// filter conditions and the alphanumeric increment that numbers documents.

#include <QByteArray>
#include <QChar>
#include <QString>

namespace orbela::lib {

// Equal ignoring case.
bool SameTextAnsi(const QString& A, const QString& B);
// The first character upper-cased (an empty text stays empty).
QString UpperFirstChar(const QString& Text);
// "'" + Text + "'" (inner apostrophes are not doubled).
QString InApostrophes(const QString& Text);
// A blank, Text, a blank.
QString InSpaces(const QString& Text);
// Every CR LF pair replaced by one blank.
QString CrLfToSpace(const QString& Text);
// Text without any occurrence of Ch.
QString DeleteChars(const QString& Text, QChar Ch);
// Every occurrence of What in Text, left to right and not overlapping, replaced
// by By; an empty What changes nothing.
QString ReplaceAll(const QString& What, const QString& Text, const QString& By);
// The run of Ch at the start (end) of Text replaced by as many NewCh; a NewCh
// of code 0 removes the run.
QString ReplaceLeadingChars(QChar Ch, const QString& Text, QChar NewCh);
QString ReplaceTrailingChars(QChar Ch, const QString& Text, QChar NewCh);
// The last character; code 0 for an empty text.
QChar LastChar(const QString& Text);
// Ch is 0 to 9.
bool IsDigitChar(QChar Ch);
// Count copies of Ch; empty when Count <= 0 or Ch has code 0.
QString ReplicateChar(QChar Ch, int Count);
// Text upper-cased and cut before its first ".".
QString UpperNameBeforeDot(const QString& Text);
// Text of the OEM code page (852) decoded; one character per byte.
QString OemToAnsiText(const QByteArray& Text);

// Words are maximal runs of characters not in Delimiters. N counts from 1.
// The position (from 1) of the N-th word, 0 when there are fewer words.
int FindWordStart(int N, const QString& Text, const QString& Delimiters);
// The N-th word, empty when there is none.
QString GetWord(int N, const QString& Text, const QString& Delimiters);
int CountWords(const QString& Text, const QString& Delimiters);

// "(A)Op(B)" when both are given, the given one alone, empty when neither is.
QString JoinConditions(const QString& A, const QString& Op, const QString& B);

// The next value of a counter text: from the last character leftwards "9"
// becomes "0", "z" "a", "Z" "A" and the carry moves on; another digit or ASCII
// letter becomes the next one and the carry stops; any other character stays
// and passes the carry on. A carry left over puts "1" in front:
// "A-9" -> "B-0", "zz" -> "1aa", "2004/0015" -> "2004/0016", "" -> "1".
QString IncrementText(const QString& Text);

} // namespace orbela::lib
