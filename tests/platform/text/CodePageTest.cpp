/*
 * Checks the conversion between Unicode strings and the single-byte code pages 852 and 1250, in
 * both directions. Single known bytes pin the tables down first, then a whole alphabet goes there
 * and back, which alone would not notice a table that is wrong the same way both ways. The rest
 * covers what has no counterpart: characters become question marks, undefined bytes become U+FFFD,
 * and other code pages throw.
 */
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace orbela::text;

namespace {

// Every character here exists in both code pages, and none is a question mark, so a '?' in the
// converted bytes can only mean a failed character.
const QString kCzechAlphabet = QStringLiteral(
    "aábcčdďeéěfghchiíjklmnňoópqrřsštťuúůvwxyýzž"
    "AÁBCČDĎEÉĚFGHCHIÍJKLMNŇOÓPQRŘSŠTŤUÚŮVWXYÝZŽ 0123456789.,;:-+*/§");

TEST(CodePage, KnownBytesDecodeToTheirLetters)
{
    struct Case { int codePage; unsigned char byte; char16_t expected; };
    const Case cases[] = {
        {852, 0xA5, u'ą'}, {1250, 0xB9, u'ą'},
        {852, 0x9F, u'č'}, {1250, 0xE8, u'č'},
        {852, 0xA7, u'ž'}, {1250, 0x9E, u'ž'},
        {852, 0x85, u'ů'}, {1250, 0xF9, u'ů'},
        {852, 0xFD, u'ř'}, {1250, 0xF8, u'ř'},
        {852, 0x41, u'A'}, {1250, 0x41, u'A'},
    };
    for (const Case& c : cases) {
        const QString s = ToUnicode(QByteArray(1, static_cast<char>(c.byte)), c.codePage);
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(s.at(0).unicode(), c.expected) << "code page " << c.codePage << " byte " << int(c.byte);
        EXPECT_EQ(FromUnicode(s, c.codePage), QByteArray(1, static_cast<char>(c.byte)));
    }
}

TEST(CodePage, CzechAlphabetRoundTripsInBothCodePagesWithDifferentBytes)
{
    const QByteArray in852 = FromUnicode(kCzechAlphabet, 852);
    const QByteArray in1250 = FromUnicode(kCzechAlphabet, 1250);
    EXPECT_FALSE(in852.contains('?'));
    EXPECT_FALSE(in1250.contains('?'));
    EXPECT_EQ(in852.size(), kCzechAlphabet.size());
    // The lengths are equal, so this shows the two tables are really different: "č" is 0x9F in 852
    // and 0xE8 in 1250.
    EXPECT_NE(in852, in1250);
    EXPECT_EQ(ToUnicode(in852, 852), kCzechAlphabet);
    EXPECT_EQ(ToUnicode(in1250, 1250), kCzechAlphabet);
}

TEST(CodePage, UnconvertibleCharactersBecomeQuestionMarksAndAreCollectedOnce)
{
    // "€" exists in 1250 but not in 852; the Chinese character and the emoji
    // (a surrogate pair) exist in neither.
    const QString text = QStringLiteral("a€b漢€c") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("d");
    QString bad;
    // Each character gives one '?', and so does the emoji, although it takes two UTF-16 units. The
    // collector lists "€" once for its two places, in order of first appearance.
    EXPECT_EQ(FromUnicode(text, 852, &bad), QByteArray("a?b??c?d"));
    EXPECT_EQ(bad, QStringLiteral("€漢") + QString::fromUcs4(U"\U0001F600"));

    QString bad1250;
    const QByteArray b = FromUnicode(text, 1250, &bad1250);
    // The literal is split because a hex escape takes in all hex digits after it: "\x80b" would be
    // read as one number.
    EXPECT_EQ(b, QByteArray("a\x80" "b?\x80" "c?d"));
    EXPECT_EQ(bad1250, QStringLiteral("漢") + QString::fromUcs4(U"\U0001F600"));

    EXPECT_EQ(FromUnicode(QStringLiteral("漢"), 852), QByteArray("?")); // without a collector
}

TEST(CodePage, UndefinedByteDecodesToReplacementCharacterAndDoesNotComeBack)
{
    const QString s = ToUnicode(QByteArray("\x98", 1), 1250); // not defined in 1250
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s.at(0), QChar(0xFFFD));
    // U+FFFD has no byte in 1250, so the original 0x98 is lost for good.
    EXPECT_EQ(FromUnicode(s, 1250), QByteArray("?"));
}

TEST(CodePage, OtherCodePagesAreRefused)
{
    EXPECT_THROW(ToUnicode("x", 1252), std::invalid_argument);
    EXPECT_THROW(FromUnicode(QStringLiteral("x"), 437), std::invalid_argument);
}

} // namespace
