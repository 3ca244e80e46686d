#pragma once
// EAN-13 and EAN-8 bar codes as 1-bit pictures, with the digits under the bars.
//
// A code is drawn in modules: EAN-13 has 113 (95 bars and spaces plus quiet
// zones of 11 and 7), EAN-8 has 81 (67 plus 7 and 7). A module is a whole number
// of pixels wide, so the picture may be narrower than asked; it is stretched
// into the element when printed.

#include <QByteArray>
#include <QString>

namespace orbela::reports {

inline constexpr int kEan13Modules = 113;
inline constexpr int kEan8Modules = 81;

struct TEanBitmap {
    int Width = 0, Height = 0;
    int Modules = 0;        // 0 for a text that is no valid code
    int ModuleWidth = 0;    // pixels a module
    // 1 bit a pixel, rows padded to whole bytes, most significant bit first; set bits are black.
    QByteArray Bits;
    // Not empty when the text is no valid code: the element shows this text,
    // centred, instead of bars.
    QString ErrorText;
    bool Pixel(int x, int y) const;
    // One row as '1' (black) and '0' characters.
    QString Row(int y) const;
};

// The modulo-10 check digit of the first length - 1 characters of text (weight
// 3 on the digit just before the check digit, then every other one); a
// character that is not a digit counts as 0. An empty text for a length other
// than 8 or 13.
QString EanCheckDigit(const QString& text, int length);

// True for 13 or 8 digits whose last one is the check digit of the others.
bool EanValid(const QString& text);

// The code of text in a picture about width x height pixels. With showText one
// blank row on top, bars of height - 10 rows (at least 1) and a band of 9 rows
// with the digits; without it bars of the whole height. A text that is no
// valid code gives a blank picture of width x height and the error text
// "Čárový kód EAN \r\n<text>".
TEanBitmap MakeEanBitmap(const QString& text, int width, int height, bool showText);

} // namespace orbela::reports
