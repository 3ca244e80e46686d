#pragma once
// The program's own printable elements: an EAN bar code with a fixed text
// (TFqrBarCode), one fed by a dataset field (TFqrDBBarCode) and a rounded
// rectangle whose upper or lower part may be left open (TFqrRoundRectEx).
//
// They are report engine classes stored in templates by these names and draw
// ordinary page items: the bar code a 1-bit bitmap (or, for a text that is no
// valid code, the error text), the open outline a rounded rectangle, a band of
// the brush without a pen over its open side and the two side lines through it.
// Their sizes are designer units, one pixel at 96 dpi.

#include "platform/report/RpModel.h"

#include <QStringList>

namespace orbela::reports {

// Insert ids of the designer's palette.
inline constexpr int kInsertDBBarCode = 101;
inline constexpr int kInsertBarCode = 102;
inline constexpr int kInsertRoundRectEx = 103;

enum class TStyleRect { srBothLine, srBottomLine, srTopLine };
enum class TRpBrushStyle { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };
enum class TRpPenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
// Raster modes are kept as set; every device draws them as Copy.
enum class TRpPenMode {
    Black, White, Nop, Not, Copy, NotCopy, MergePenNot, MaskPenNot, MergeNotPen, MaskNotPen, Merge, NotMerge, Mask,
    NotMask, Xor, NotXor
};
// The words of the enumerations in templates, in their order.
QStringList BrushStyleWords();
QStringList PenStyleWords();
QStringList PenModeWords();
QStringList StyleRectWords();

struct TRpBrush {
    report::TRpColor Color = report::kRpWhite;
    TRpBrushStyle Style = TRpBrushStyle::Solid;
};

struct TRpPen {
    report::TRpColor Color = report::kRpBlack;
    TRpPenStyle Style = TRpPenStyle::Solid;
    TRpPenMode Mode = TRpPenMode::Copy;
    int Width = 1;   // designer pixels
};

class TFqrRoundRectEx : public report::TRpElement {
public:
    TFqrRoundRectEx();
    std::unique_ptr<report::TRpElement> Clone() const override
    {
        return std::unique_ptr<report::TRpElement>(new TFqrRoundRectEx(*this));
    }
    TRpBrush Brush;
    TRpPen Pen;
    int Curve = 20;   // the corners' ellipse, designer pixels
    TStyleRect Style = TStyleRect::srBothLine;
};

class TqrFCustomBarCode : public report::TRpElement {
public:
    bool KeepAspectRatio = false;
    bool ShowText = true;
protected:
    explicit TqrFCustomBarCode(const QString& classId);
    TqrFCustomBarCode(const TqrFCustomBarCode&) = default;
};

class TFqrBarCode : public TqrFCustomBarCode {
public:
    TFqrBarCode() : TqrFCustomBarCode(QStringLiteral("TFqrBarCode")) {}
    std::unique_ptr<report::TRpElement> Clone() const override
    {
        return std::unique_ptr<report::TRpElement>(new TFqrBarCode(*this));
    }
    QString Text;
};

class TFqrDBBarCode : public TqrFCustomBarCode {
public:
    TFqrDBBarCode() : TqrFCustomBarCode(QStringLiteral("TFqrDBBarCode")) {}
    std::unique_ptr<report::TRpElement> Clone() const override
    {
        return std::unique_ptr<report::TRpElement>(new TFqrDBBarCode(*this));
    }
    QString DataSet;
    QString DataField;
    // The code it shows without data: the field as "[dataset.field]", or its
    // own name when it has no field.
    QString DesignText() const;
};

// Registers the three classes with the report engine (once; later calls do nothing).
void RegisterAddonElements();

// A new element of an insert id at left, top of band, named uniquely in report:
// 101 a data-bound bar code of 113 x 79 on the first of dataSets (none without
// a dataset), 102 a bar code of 113 x 79, 103 a rounded rectangle of 100 x 100.
// nullptr for another id.
report::TRpElement* InsertAddonElement(int insertId, const QStringList& dataSets, report::TRpReport& report,
                                       report::TRpBand& band, report::TRpLength left, report::TRpLength top);

} // namespace orbela::reports
