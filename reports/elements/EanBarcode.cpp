/*
 * Turns a checked EAN-8 or EAN-13 text into a 1-bit picture. MakeEanBitmap validates the text,
 * fixes the sizes, lays all modules out as a string of '0' and '1', then paints that string as
 * bars and the digits below. TCanvas sets the bits, and TEanBitmap::Pixel and Row read them back
 * with the same byte layout, so the two must change together. EanValid has to come before any
 * table lookup, as the tables are indexed by digit without a further test.
 */
#include "reports/elements/EanBarcode.h"

#include <algorithm>
#include <array>

namespace orbela::reports {

namespace {

// The left-hand odd (A) codes; the even (B) codes are them mirrored and
// inverted, the right-hand (C) codes them inverted.
constexpr std::array<const char*, 10> kCodeA = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                                "0110001", "0101111", "0111011", "0110111", "0001011"};
// EAN-13: which of the left six digits use the even codes, by the first digit.
constexpr std::array<const char*, 10> kParity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                 "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

// Set is 'A', 'B' or 'C', and digit must be 0 to 9. For digit 1, A is 0011001, inverting gives C
// as 1100110, and reversing that gives B as 0110011.
QString CodeOf(int digit, QChar set)
{
    QString a = QString::fromLatin1(kCodeA[size_t(digit)]);
    if (set == QLatin1Char('A'))
        return a;
    QString c;
    for (QChar ch : a)
        c += ch == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    if (set == QLatin1Char('C'))
        return c;
    std::reverse(c.begin(), c.end());
    return c;
}

// The digit pictures of the text band: 7 pixels wide, 8 rows, one a module.
constexpr std::array<std::array<const char*, 8>, 10> kDigits = {{
    {".XXXX..", "XX..XX.", "XX.XXX.", "XXXXXX.", "XXX.XX.", "XX..XX.", ".XXXX..", "......."},
    {"..XX...", ".XXX...", "..XX...", "..XX...", "..XX...", "..XX...", ".XXXX..", "......."},
    {".XXXX..", "XX..XX.", "....XX.", "...XX..", "..XX...", ".XX....", "XXXXXX.", "......."},
    {"XXXXXX.", "...XX..", "..XX...", "...XX..", "....XX.", "XX..XX.", ".XXXX..", "......."},
    {"...XX..", "..XXX..", ".XXXX..", "XX.XX..", "XXXXXX.", "...XX..", "...XX..", "......."},
    {"XXXXXX.", "XX.....", "XXXXX..", "....XX.", "....XX.", "XX..XX.", ".XXXX..", "......."},
    {"..XXX..", ".XX....", "XX.....", "XXXXX..", "XX..XX.", "XX..XX.", ".XXXX..", "......."},
    {"XXXXXX.", "....XX.", "...XX..", "..XX...", ".XX....", ".XX....", ".XX....", "......."},
    {".XXXX..", "XX..XX.", "XX..XX.", ".XXXX..", "XX..XX.", "XX..XX.", ".XXXX..", "......."},
    {".XXXX..", "XX..XX.", "XX..XX.", ".XXXXX.", "....XX.", "...XX..", ".XXX...", "......."},
}};

// One blank row and the eight rows of a digit picture.
constexpr int kTextBand = 9;        // rows of the digit band
// The bars run beside the digits, so this has to stay below kTextBand or the guards would leave
// the picture.
constexpr int kGuardRunOn = 5;      // rows the guard bars run on into it

// Paints into a TEanBitmap it refers to but does not own. The constructor allocates the bits from
// Width and Height, so these and ModuleWidth must be set beforehand and not change while the
// canvas is in use.
class TCanvas {
public:
    // Rounds up to whole bytes: 113 pixels take 15 bytes a row.
    TCanvas(TEanBitmap& b) : b_(b), stride_((b.Width + 7) / 8)
    {
        b_.Bits = QByteArray(stride_ * b.Height, '\0');
    }
    void Set(int x, int y)
    {
        // Points outside the picture are dropped. The leftmost pixel is the highest bit: x = 10
        // lands in byte 1 with mask 0x20.
        if (x >= 0 && x < b_.Width && y >= 0 && y < b_.Height)
            b_.Bits[y * stride_ + x / 8] = char(uchar(b_.Bits[y * stride_ + x / 8]) | (0x80 >> (x % 8)));
    }
    // Module m, rows [y0, y1).
    void Module(int m, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = m * b_.ModuleWidth; x < (m + 1) * b_.ModuleWidth; ++x)
                Set(x, y);
    }
private:
    TEanBitmap& b_;
    int stride_;
};

} // namespace

// The reverse of TCanvas::Set: x = 10 reads byte 1 shifted right by 5. Outside the picture the
// answer is white.
bool TEanBitmap::Pixel(int x, int y) const
{
    if (x < 0 || x >= Width || y < 0 || y >= Height)
        return false;
    const int stride = (Width + 7) / 8;
    return (uchar(Bits[y * stride + x / 8]) >> (7 - x % 8)) & 1;
}

QString TEanBitmap::Row(int y) const
{
    QString r;
    for (int x = 0; x < Width; ++x)
        r += Pixel(x, y) ? QLatin1Char('1') : QLatin1Char('0');
    return r;
}

QString EanCheckDigit(const QString& text, int length)
{
    // The length includes the check digit's place, so callers pass 8 or 13 even when text lacks
    // that digit.
    if (length != 8 && length != 13)
        return {};
    int sum = 0;
    // From the digit before the check digit leftwards: 3, 1, 3, …
    for (int i = length - 2, w = 3; i >= 0; --i, w = 4 - w) {
        const QChar c = i < text.size() ? text[i] : QLatin1Char('0');
        const int d = c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
        // Setting w to 4 - w switches between 3 and 1. For "1234567" and length 8 the sum is 21 +
        // 6 + 15 + 4 + 9 + 2 + 3 = 60, so the check digit is 0.
        sum += d * w;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return QString::number((10 - sum % 10) % 10);
}

bool EanValid(const QString& text)
{
    if (text.size() != 13 && text.size() != 8)
        return false;
    // Every character a digit: the bar tables are indexed by them.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // The digit test above has to come first: EanCheckDigit counts other characters as 0, so a
    // text with a letter in it could still match.
    return text.right(1) == EanCheckDigit(text, int(text.size()));
}

TEanBitmap MakeEanBitmap(const QString& text, int width, int height, bool showText)
{
    TEanBitmap b;
    // The error picture keeps at least one pixel each way, and Modules stays 0 to mark it as no
    // code.
    if (!EanValid(text)) {
        b.Width = std::max(1, width);
        b.Height = std::max(1, height);
        b.Bits = QByteArray(((b.Width + 7) / 8) * b.Height, '\0');
        b.ErrorText = QStringLiteral("Čárový kód EAN \r\n%1").arg(text);
        return b;
    }
    const bool ean13 = text.size() == 13;
    b.Modules = ean13 ? kEan13Modules : kEan8Modules;
    // Whole pixels only: a width of 300 gives EAN-13 modules of 2 pixels and a picture of 226.
    // Below 113 the module stays at 1 pixel, so the picture comes out wider than asked.
    b.ModuleWidth = std::max(1, width / b.Modules);
    b.Width = b.ModuleWidth * b.Modules;
    const int top = showText ? 1 : 0;
    // The 10 rows are the blank one on top and the digit band. A height of 79 leaves 69 for bars;
    // a height of 5 still gets one bar row and a picture of 11 rows.
    const int bars = std::max(1, showText ? height - 10 : height);
    b.Height = top + bars + (showText ? kTextBand : 0);
    TCanvas canvas(b);

    const auto digit = [&text](int i) { return text[i].unicode() - '0'; };
    const int quiet = ean13 ? 11 : 7;
    const int half = ean13 ? 6 : 4;
    const int first = ean13 ? 1 : 0;   // text index of the first digit in the bars
    const int guardEnd = showText ? top + bars + kGuardRunOn : top + bars;

    // The modules as a string, with the guards marked for their longer bars.
    QString pattern, guard;
    // Both strings grow by the same length, so one module index fits both.
    const auto add = [&](const QString& bits, bool isGuard) {
        pattern += bits;
        guard += QString(bits.size(), isGuard ? QLatin1Char('g') : QLatin1Char('.'));
    };
    add(QString(quiet, QLatin1Char('0')), false);
    add(QStringLiteral("101"), true);
    // The first digit of an EAN-13 has no bars of its own. It selects the A and B pattern of the
    // left half: a leading 5 gives ABBAAB. EAN-8 uses set A throughout.
    for (int i = 0; i < half; ++i)
        add(CodeOf(digit(first + i), ean13 ? QChar(QLatin1Char(kParity[size_t(digit(0))][i])) : QChar(QLatin1Char('A'))),
            false);
    add(QStringLiteral("01010"), true);
    for (int i = 0; i < half; ++i)
        add(CodeOf(digit(first + half + i), QLatin1Char('C')), false);
    add(QStringLiteral("101"), true);
    // Fills up the right quiet zone: EAN-13 has 11 + 3 + 42 + 5 + 42 + 3 = 106 modules so far and
    // gets 7 more, EAN-8 has 74 and also gets 7.
    add(QString(b.Modules - int(pattern.size()), QLatin1Char('0')), false);

    for (int m = 0; m < b.Modules; ++m)
        if (pattern[m] == QLatin1Char('1'))
            canvas.Module(m, top, guard[m] == QLatin1Char('g') ? guardEnd : top + bars);

    if (showText) {
        const int textTop = top + bars + 1;
        // A picture column is one module wide and a picture row one pixel high, so a digit is as
        // wide as its 7-module code and stretches with the module width.
        const auto drawDigit = [&](int d, int module) {
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 7; ++col)
                    if (kDigits[size_t(d)][size_t(row)][col] == 'X')
                        canvas.Module(module + col, textTop + row, textTop + row + 1);
        };
        // The leading digit stands in the left quiet zone, modules 3 to 9 of its 11, because no
        // bars belong to it.
        if (ean13)
            drawDigit(digit(0), 3);
        // Skips the 3 guard modules on the left and the 5 in the middle: the halves start at
        // modules 14 and 61 for EAN-13, and at 10 and 43 for EAN-8.
        const int leftStart = quiet + 3, rightStart = leftStart + half * 7 + 5;
        for (int i = 0; i < half; ++i) {
            drawDigit(digit(first + i), leftStart + i * 7);
            drawDigit(digit(first + half + i), rightStart + i * 7);
        }
    }
    return b;
}

} // namespace orbela::reports
