/*
 * Pins down the text helpers by known inputs and results: counting up a document number, splitting
 * into words, joining conditions, replacing and trimming, letter case, the OEM code page,
 * bookmarks as text and Czech accents. Most checks call one function on literals. The bookmark
 * tests also send bytes to text and back, since both directions must agree on the escapes. The
 * accent tests walk whole cycles and compare the base letter table with what Qt knows of each
 * decoded character.
 */
#include "lib/utils/Accents.h"
#include "lib/utils/BookmarkText.h"
#include "lib/utils/TextUtils.h"
#include "lib/utils/UtilsErrors.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>
#include <QSet>
#include "platform/text/CodePage.h"

using namespace orbela::lib;

TEST(IncrementText, CaseTable)
{
    // Counting starts at the right end, and a carry passes over characters that are neither digits
    // nor ASCII letters: in A-9 the 9 turns to 0, the dash stays and A becomes B. A carry that
    // runs off the front adds a 1 there, so zz gives 1aa, and a text with nothing to count, such
    // as --, gives 1--.
    const struct {
        const char* text;
        const char* next;
    } cases[] = {
        {"A-9", "B-0"},   {"99", "100"},   {"zz", "1aa"},   {"Z9", "1A0"},
        {"", "1"},        {"--", "1--"},   {"2004/0015", "2004/0016"},
        {"Z", "1A"},      {"a9", "b0"},    {"0009", "0010"}, {"9", "10"},
        {"FV2024/999", "FV2025/000"},      {"Ab", "Ac"},    {"aZz", "bAa"},
        {"7 ", "8 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IncrementText(QString::fromLatin1(c.text)), QString::fromLatin1(c.next)) << c.text;
    // letters outside ASCII are passed over like any other character
    EXPECT_EQ(IncrementText(QStringLiteral("Č9")), QStringLiteral("1Č0"));
    // The 1 becomes 2 without a carry, so the accented letter is never reached.
    EXPECT_EQ(IncrementText(QStringLiteral("á1")), QStringLiteral("á2"));
}

TEST(Words, FindingAndCounting)
{
    // Word numbers and start positions count from 1. The text has blanks at its start, end and
    // doubled in the middle, so ab starts at 2 and cd at 6; a start of 0 means there is no such
    // word, also for word number 0.
    const QString text = QStringLiteral(" ab  cd ");
    const QString blank = QStringLiteral(" ");
    EXPECT_EQ(GetWord(2, text, blank), QStringLiteral("cd"));
    EXPECT_EQ(GetWord(1, text, blank), QStringLiteral("ab"));
    EXPECT_EQ(GetWord(3, text, blank), QString());
    EXPECT_EQ(CountWords(text, blank), 2);
    EXPECT_EQ(FindWordStart(1, text, blank), 2);
    EXPECT_EQ(FindWordStart(2, text, blank), 6);
    EXPECT_EQ(FindWordStart(3, text, blank), 0);
    EXPECT_EQ(FindWordStart(0, text, blank), 0);

    // Neighbouring delimiters enclose no empty word: the two semicolons part 311 from Pokladna
    // only once, which makes 221 the third word and not the fourth.
    const QString list = QStringLiteral("311;;Pokladna,221");
    const QString delims = QStringLiteral(";,");
    EXPECT_EQ(CountWords(list, delims), 3);
    EXPECT_EQ(GetWord(3, list, delims), QStringLiteral("221"));
    EXPECT_EQ(CountWords(QString(), delims), 0);
    EXPECT_EQ(CountWords(QStringLiteral(";;"), delims), 0);
    // Without delimiters the whole text is one word.
    EXPECT_EQ(GetWord(1, QStringLiteral("abc"), QString()), QStringLiteral("abc"));
}

TEST(Texts, JoinConditions)
{
    EXPECT_EQ(JoinConditions(QString(), QStringLiteral("and"), QStringLiteral("B=1")),
              QStringLiteral("B=1"));
    EXPECT_EQ(JoinConditions(QStringLiteral("A=1"), QStringLiteral("and"), QString()),
              QStringLiteral("A=1"));
    // Brackets come only when both conditions are present, and the operator is put in without
    // spaces; a caller who wants them has to pass them.
    EXPECT_EQ(JoinConditions(QStringLiteral("A=1"), QStringLiteral("or"), QStringLiteral("B=1")),
              QStringLiteral("(A=1)or(B=1)"));
    EXPECT_EQ(JoinConditions(QString(), QStringLiteral("or"), QString()), QString());
    // texts with placeholders of their own are joined as they stand
    EXPECT_EQ(JoinConditions(QStringLiteral("N='%1'"), QStringLiteral("and"), QStringLiteral("%2")),
              QStringLiteral("(N='%1')and(%2)"));
}

TEST(Texts, ReplacingAndTrimming)
{
    // The arguments are the searched text, the text to work on and the replacement. Matches are
    // taken from the left without overlapping: in aaa the first two letters become b and the last
    // a remains.
    EXPECT_EQ(ReplaceAll(QStringLiteral("aa"), QStringLiteral("aaa"), QStringLiteral("b")),
              QStringLiteral("ba"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("a"), QStringLiteral("banana"), QString()),
              QStringLiteral("bnn"));
    // An empty searched text matches nothing, so the text comes back unchanged.
    EXPECT_EQ(ReplaceAll(QString(), QStringLiteral("abc"), QStringLiteral("x")),
              QStringLiteral("abc"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("A"), QStringLiteral("aA"), QStringLiteral("x")),
              QStringLiteral("ax"));

    // Each leading zero is replaced one for one, which keeps the length; a null QChar as
    // replacement removes the zeros instead. Zeros at the other end are left alone.
    EXPECT_EQ(ReplaceLeadingChars(u'0', QStringLiteral("0012300"), u' '), QStringLiteral("  12300"));
    EXPECT_EQ(ReplaceLeadingChars(u'0', QStringLiteral("0012300"), QChar()), QStringLiteral("12300"));
    EXPECT_EQ(ReplaceTrailingChars(u'0', QStringLiteral("0012300"), u'_'), QStringLiteral("00123__"));
    EXPECT_EQ(ReplaceTrailingChars(u'0', QStringLiteral("0012300"), QChar()), QStringLiteral("00123"));
    EXPECT_EQ(ReplaceTrailingChars(u'0', QStringLiteral("000"), QChar()), QString());

    // Only the pair CR LF becomes one space; a lone LF or CR stays.
    EXPECT_EQ(CrLfToSpace(QStringLiteral("a\r\nb\nc\r")), QStringLiteral("a b\nc\r"));
    EXPECT_EQ(DeleteChars(QStringLiteral("1 000 000"), u' '), QStringLiteral("1000000"));
    EXPECT_EQ(ReplicateChar(u'-', 3), QStringLiteral("---"));
    EXPECT_EQ(ReplicateChar(u'-', 0), QString());
    EXPECT_EQ(ReplicateChar(QChar(), 3), QString());
}

TEST(Texts, CaseAndSmallHelpers)
{
    // Case is ignored for accented letters too, but an accent still makes a different letter.
    EXPECT_TRUE(SameTextAnsi(QStringLiteral("Žluťoučký"), QStringLiteral("žLUŤOUČKÝ")));
    EXPECT_FALSE(SameTextAnsi(QStringLiteral("cas"), QStringLiteral("čas")));
    EXPECT_EQ(UpperFirstChar(QStringLiteral("čas")), QStringLiteral("Čas"));
    EXPECT_EQ(UpperFirstChar(QString()), QString());
    // The extension is dropped together with its dot; a name without a dot is taken whole.
    EXPECT_EQ(UpperNameBeforeDot(QStringLiteral("lúčty.db")), QStringLiteral("LÚČTY"));
    EXPECT_EQ(UpperNameBeforeDot(QStringLiteral("lucty")), QStringLiteral("LUCTY"));
    // An apostrophe inside the text is not doubled, so the result is not a ready SQL literal for
    // such a name.
    EXPECT_EQ(InApostrophes(QStringLiteral("O'Neil")), QStringLiteral("'O'Neil'"));
    EXPECT_EQ(InSpaces(QStringLiteral("and")), QStringLiteral(" and "));
    EXPECT_EQ(LastChar(QStringLiteral("ab")), QChar(u'b'));
    EXPECT_TRUE(LastChar(QString()).isNull());
    EXPECT_TRUE(IsDigitChar(u'0'));
    EXPECT_TRUE(IsDigitChar(u'9'));
    EXPECT_FALSE(IsDigitChar(u'a'));
    EXPECT_FALSE(IsDigitChar(QChar(0x0661))); // Arabic-Indic one
}

TEST(Texts, OemCodePage)
{
    // One byte must give one character, hence the size check below.
    const QByteArray oem("P\xFD\xA1li\xE7 \xAC", 8);
    const QString text = OemToAnsiText(oem);
    EXPECT_EQ(text, QStringLiteral("Příliš Č"));
    EXPECT_EQ(text.size(), oem.size());
    EXPECT_EQ(OemToAnsiText(QByteArray()), QString());
}

TEST(BookmarkText, KnownTextAndRoundTrip)
{
    // Byte 5 is written as the digit 5 and 0x41 as its character A. Byte 0x30 is itself the digit
    // character 0, so it is escaped as $ with its decimal value 48, and 0xC8 goes through as
    // character 200.
    const QByteArray bytes("\x05\x41\x30\xC8", 4);
    const QString text = QStringLiteral("5A$48") + QChar(200);
    EXPECT_EQ(BookmarkToText(bytes), text);
    EXPECT_EQ(TextToBookmark(text), bytes);

    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // The lengths are given because a QByteArray built from a bare literal would end at the first
    // zero byte.
    const QByteArray samples[] = {
        all,
        QByteArray("\x00\x00\x00\x00\x00\x00\x00\x00", 8),
        QByteArray("\x39\x30\x01\x00\x00\x00\x00\x00", 8), // a row id as 8 bytes
        QByteArray("12345"),
        QByteArray("#$%\x0A\x09 ", 6),
    };
    for (const QByteArray& b : samples) {
        const QString t = BookmarkToText(b);
        for (const QChar c : t)
            ASSERT_TRUE(c.unicode() >= 32 && c.unicode() <= 255) << "unprintable in " << t.toStdString();
        EXPECT_EQ(TextToBookmark(t), b) << t.toStdString();
    }
}

TEST(BookmarkText, EmptyAndForeignTexts)
{
    EXPECT_EQ(BookmarkToText(QByteArray()), QString());
    EXPECT_TRUE(TextToBookmark(QString()).isEmpty());
    // Only this exact spelling means no bookmark; in lower case it is read as ordinary characters.
    EXPECT_TRUE(TextToBookmark(QStringLiteral("NullBookmark")).isEmpty());
    EXPECT_EQ(TextToBookmark(QStringLiteral("nullbookmark")), QByteArray("nullbookmark"));
    EXPECT_EQ(TextToBookmark(QStringLiteral("#065")), QByteArray("A"));
    // characters that never stand in a bookmark text: the whole text is no bookmark
    EXPECT_TRUE(TextToBookmark(QStringLiteral("ab\x01")).isEmpty());
    // The last letter is U+0158, above the 255 that one byte can hold.
    EXPECT_TRUE(TextToBookmark(QStringLiteral("abŘ")).isEmpty());
    // The escape has its three digits, but 300 does not fit a byte, so the result is empty and no
    // error is thrown.
    EXPECT_TRUE(TextToBookmark(QStringLiteral("a#300")).isEmpty());
    // an escape without its digits is a conversion error
    for (const char* bad : {"$4x", "$4", "$", "#12", "#1a3"})
        EXPECT_THROW(TextToBookmark(QString::fromLatin1(bad)), EConvertError) << bad;
}

TEST(Accents, CyclesCloseAndOtherCharactersStay)
{
    const char16_t* cycles[] = {
        u"AÁÂÄĂĄ", u"CČÇĆ", u"DĎĐ", u"EÉĚËĘ", u"IÍÎ", u"LĽŁĹ", u"NŇŃ", u"OÓÔÖŐ",
        u"RŘŔ", u"SŠŞ", u"TŤŢ", u"UÚŮÜŰ", u"YÝ", u"ZŽŹŻ",
    };
    // Each variant must lead to the next and the last back to the plain letter; the lower case
    // cycle is derived from the upper one.
    for (const char16_t* upper : cycles) {
        for (const QString& cycle : {QString::fromUtf16(upper), QString::fromUtf16(upper).toLower()}) {
            for (qsizetype i = 0; i < cycle.size(); ++i)
                EXPECT_EQ(NextAccentVariant(cycle[i]), cycle[(i + 1) % cycle.size()])
                    << cycle.toStdString() << " at " << i;
        }
    }
    EXPECT_EQ(NextAccentVariant(u'Ĺ'), QChar(u'L'));
    EXPECT_EQ(NextAccentVariant(u'ĺ'), QChar(u'l'));
    EXPECT_EQ(NextAccentVariant(u'x'), QChar(u'x'));
    EXPECT_EQ(NextAccentVariant(u'1'), QChar(u'1'));
}

// Every entry of the code-page-1250 table names the letter that code stands
// for, and its base is that letter's decomposition.
TEST(Accents, BaseLettersMatchCodePage1250)
{
    // The count guards the loop: entries of 0 are skipped, so a table of zeros would otherwise
    // pass.
    int letters = 0;
    for (int code = 128; code < 256; ++code) {
        const char base = BaseLetters[static_cast<size_t>(code - 128)];
        if (base == 0)
            continue;
        ++letters;
        const QString decoded = orbela::text::ToUnicode(QByteArray(1, static_cast<char>(code)), 1250);
        ASSERT_EQ(decoded.size(), 1) << code;
        const QChar letter = decoded[0];
        // A letter with an entry must have a canonical decomposition. Ł has none, so it can carry
        // no base here, although the accent cycles put it with L.
        EXPECT_EQ(letter.decomposition().left(1), QString(QLatin1Char(base))) << code;
        EXPECT_EQ(BaseLetterOf(letter), QLatin1Char(base)) << code;
    }
    EXPECT_EQ(letters, 44);
    EXPECT_TRUE(BaseLetterOf(u'ß').isNull());
    EXPECT_TRUE(BaseLetterOf(u'a').isNull());
}
