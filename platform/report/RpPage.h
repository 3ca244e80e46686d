#pragma once
// Prepared pages: a display list of the engine's own items, tagged with the band
// and element that made them. A page serialises to CBOR without QtGui, keeps its
// texts readable (and their number or date values) for exporters and tests, and
// draws alike at every resolution (TRpPainterRenderer).

#include "platform/report/RpTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace orbela::report {

enum class TRpItemKind { Text, Line, Rect, RoundRect, Image, Bitmap };
// How a shape's pen and fill are drawn.
enum class TRpLineStyle { Solid, Dash, Dot, DashDot, DashDotDot };
enum class TRpFillStyle { Solid, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };

struct TRpItem {
    // Sets each member (no clearing of the whole item first): pages are made of
    // tens of thousands of items.
    TRpItem() {}
    TRpItemKind Kind = TRpItemKind::Text;
    TRpLength X = 0, Y = 0, W = 0, H = 0;   // a line runs from (X, Y) to (X + W, Y + H)
    TRpBandKind Band = TRpBandKind::Detail;
    // The band's instance among the run's bands of its kind (1, 2, …): with the
    // kind it tells each printed band from every other.
    int Instance = 0;
    QString Element;

    // Text: the wrapped lines joined by '\n', drawn LineHeight apart inside the box.
    QString Text;
    QVariant Value;                         // the number or date behind the text
    QString Format;                         // the number mask the text was made with
    TRpFont Font;
    TRpAlignment Alignment = TRpAlignment::Left;
    TRpLength LineHeight = 0;

    // Shapes: pen in hundredths of a mm (0: none), fill when Filled.
    TRpLength PenWidth = 0;
    TRpColor PenColor = kRpBlack;
    bool Filled = false;
    TRpColor BrushColor = kRpWhite;
    TRpLength Radius = 0;
    TRpLineStyle LineStyle = TRpLineStyle::Solid;
    TRpFillStyle FillStyle = TRpFillStyle::Solid;

    // Image: an id in the report's image pool. Bitmap: 1 bit a pixel, rows padded
    // to whole bytes, most significant bit first, set bits drawn in PenColor.
    int ImageId = -1;
    bool KeepAspect = false;
    int BitsWidth = 0, BitsHeight = 0;
    QByteArray Bits;

    bool operator==(const TRpItem&) const = default;
};

// Encoded pictures shared by the pages of one report, by id.
class TRpImagePool {
public:
    int Add(const QByteArray& encoded);     // the same bytes give the same id
    const QByteArray& Get(int id) const;
    int Count() const { return int(images_.size()); }
private:
    std::vector<QByteArray> images_;
};

struct TRpPage {
    int Number = 0;                         // 1-based
    TRpLength Width = 21000, Height = 29700;
    std::vector<TRpItem> Items;

    bool operator==(const TRpPage&) const = default;
    // One line an item: "<page> <band>#<instance> <element> <kind> <x>,<y> <w>x<h> <text>".
    QString Dump() const;
    QByteArray ToCbor() const;
    // Throws ERpError on a malformed record.
    static TRpPage FromCbor(const QByteArray& data);
};

// The dump of several pages, one after another.
QString RpDump(const std::vector<TRpPage>& pages);

} // namespace orbela::report
