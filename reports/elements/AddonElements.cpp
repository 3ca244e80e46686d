/*
 * Defines three printable report elements and makes them known to the report engine: how each is
 * created, which properties it stores as text, and how it draws itself as page items.
 * RegisterAddonElements hands the registry one class record per element. A record's Emit later
 * receives the element with a context and appends items to the page: bar codes go through
 * MakeEanBitmap, and the rounded rectangle builds shape items. InsertAddonElement creates elements
 * for the designer and gives them to a band. The word lists and the enumerations in the header
 * share one order, because the properties convert between them by index.
 */
#include "reports/elements/AddonElements.h"

#include "platform/report/RpMeasurer.h"
#include "platform/report/RpRegistry.h"
#include "reports/elements/EanBarcode.h"

#include <cmath>

namespace orbela::reports {

using namespace report;

// The position of each word is the numeric value of its TRpBrushStyle, since ChoiceOf casts the
// index: "horizontal" is 2, as is Horizontal. Inserting or reordering words without the
// enumeration changes what stored templates mean.
QStringList BrushStyleWords()
{
    return {"solid", "clear", "horizontal", "vertical", "fDiagonal", "bDiagonal", "cross", "diagCross"};
}
QStringList PenStyleWords()
{
    return {"solid", "dash", "dot", "dashDot", "dashDotDot", "clear", "insideFrame"};
}
// In TRpPenMode order, four words to the first row: "copy" has index 4 and so maps to Copy.
QStringList PenModeWords()
{
    return {"black",      "white",      "nop",   "not",      "copy", "notCopy", "mergePenNot", "maskPenNot",
            "mergeNotPen", "maskNotPen", "merge", "notMerge", "mask", "notMask", "xor",         "notXor"};
}
// Each word names the edge that stays closed: "topLine" leaves the lower part open and
// "bottomLine" the upper part.
QStringList StyleRectWords()
{
    return {"bothLine", "bottomLine", "topLine"};
}

TFqrRoundRectEx::TFqrRoundRectEx() : TRpElement(QStringLiteral("TFqrRoundRectEx"))
{
    Width = RpPixels(100);
    Height = RpPixels(50);
}

// With the text shown, 113 x 79 pixels fits an EAN-13 exactly: 113 modules of one pixel, and 1
// blank row + 69 bar rows + 9 digit rows = 79.
TqrFCustomBarCode::TqrFCustomBarCode(const QString& classId) : TRpElement(classId)
{
    Width = RpPixels(113);
    Height = RpPixels(79);
}

// Both parts are filled in by a single arg call, so a percent sign followed by a digit inside the
// dataset name is not taken for a placeholder.
QString TFqrDBBarCode::DesignText() const
{
    if (DataField.isEmpty())
        return Name;
    return QStringLiteral("[%1.%2]").arg(DataSet, DataField);
}

namespace {

// A length in whole designer pixels (at least 1).
int PixelsOf(TRpLength l)
{
    // Lengths are hundredths of a millimetre, 2540 to the inch, so 2540 gives 96 pixels and 2990
    // gives 113. The lower bound keeps a tiny element from asking for an empty bitmap.
    return std::max(1, int(std::lround(l * 96.0 / 2540.0)));
}

// The returned colour counts only when ok is true; callers must test it before storing.
TRpColor ColorProperty(const QString& v, bool& ok)
{
    TRpColor c = 0;
    ok = prop::ParseColor(v, c);
    return c;
}

// Builds a colour property for a member nested in the Brush or the Pen. Exactly one of the two
// member pointers is expected to be set: a brush pointer is preferred, otherwise the pen pointer
// is dereferenced. The casts require a TFqrRoundRectEx, so the property belongs in that class's
// list alone.
TRpProperty ColorOf(const QString& name, TRpColor TRpBrush::*brush, TRpColor TRpPen::*pen, TRpColor def)
{
    const auto field = [brush, pen](TRpElement& e) -> TRpColor& {
        auto& r = static_cast<TFqrRoundRectEx&>(e);
        return brush ? r.Brush.*brush : r.Pen.*pen;
    };
    // The getter casts const away just to share the accessor with the setter; it only reads
    // through the reference.
    return {name, TRpPropertyType::Color,
            [field](const TRpElement& e) { return prop::ColorText(field(const_cast<TRpElement&>(e))); },
            [field](TRpElement& e, const QString& v) {
                bool ok = false;
                const TRpColor c = ColorProperty(v, ok);
                // A text that does not parse leaves the old colour in place and reports false.
                if (ok)
                    field(e) = c;
                return ok;
            },
            prop::ColorText(def)};
}

// Builds a property whose text is one of words and whose value is the enumerator at that index. It
// takes an accessor function because the styles sit inside Brush and Pen, not directly in the
// element. Words must cover T from 0 without gaps.
template <class T>
TRpProperty ChoiceOf(const QString& name, T& (*field)(TRpElement&), const QStringList& words, T def)
{
    return {name, TRpPropertyType::Choice,
            [field, words](const TRpElement& e) { return words.value(int(field(const_cast<TRpElement&>(e)))); },
            [field, words](TRpElement& e, const QString& v) {
                // Surrounding blanks are ignored but case is not: " dot " finds index 2 in the pen
                // styles, while "Dot" is refused and the field keeps its value.
                const int i = words.indexOf(v.trimmed());
                if (i < 0)
                    return false;
                field(e) = T(i);
                return true;
            },
            words.value(int(def)), false, words};
}

TRpBrushStyle& BrushStyleField(TRpElement& e) { return static_cast<TFqrRoundRectEx&>(e).Brush.Style; }
TRpPenStyle& PenStyleField(TRpElement& e) { return static_cast<TFqrRoundRectEx&>(e).Pen.Style; }
TRpPenMode& PenModeField(TRpElement& e) { return static_cast<TFqrRoundRectEx&>(e).Pen.Mode; }

// Takes the second list by value, so its entries can be moved instead of copied.
void Append(std::vector<TRpProperty>& to, std::vector<TRpProperty> more)
{
    for (auto& p : more)
        to.push_back(std::move(p));
}

// The shape items of the outline: pen, brush and their styles.
TRpItem ShapeItem(TRpItemKind kind, const TFqrRoundRectEx& r, const TRpEmitContext& ctx)
{
    TRpItem i = ctx.MakeItem(kind, r);
    // A Clear pen or a width of 0 both end as item pen width 0, so the code that follows needs to
    // look at one number only.
    const bool pen = r.Pen.Style != TRpPenStyle::Clear && r.Pen.Width > 0;
    i.PenWidth = pen ? RpPixels(r.Pen.Width) : 0;
    i.PenColor = r.Pen.Color;
    switch (r.Pen.Style) {
    case TRpPenStyle::Dash: i.LineStyle = TRpLineStyle::Dash; break;
    case TRpPenStyle::Dot: i.LineStyle = TRpLineStyle::Dot; break;
    case TRpPenStyle::DashDot: i.LineStyle = TRpLineStyle::DashDot; break;
    case TRpPenStyle::DashDotDot: i.LineStyle = TRpLineStyle::DashDotDot; break;
    // Solid, Clear and InsideFrame keep the line style the new item came with; Clear is already
    // handled by the zero width.
    default: break;
    }
    i.Filled = r.Brush.Style != TRpBrushStyle::Clear;
    i.BrushColor = r.Brush.Color;
    // Solid (0) and Clear (1) are not hatches and keep the item's own fill style. The hatches move
    // down by one: Horizontal (2) becomes fill style 1 and DiagCross (7) becomes 6, which ties the
    // order of TRpBrushStyle to that of TRpFillStyle.
    if (r.Brush.Style > TRpBrushStyle::Clear)
        i.FillStyle = TRpFillStyle(int(r.Brush.Style) - 1);
    return i;
}

// Draws the outline first, then for an open side a cover band and two side lines. The order of the
// pushes matters: the cover has to lie over the outline and the side lines over the cover.
void EmitRoundRect(const TRpElement& e, const TRpEmitContext& ctx, TRpPage& page)
{
    const auto& r = static_cast<const TFqrRoundRectEx&>(e);
    TRpItem outline = ShapeItem(TRpItemKind::RoundRect, r, ctx);
    // The pen stays inside the element's box, so an open side can be covered whole.
    const TRpLength inset = std::min(outline.PenWidth / 2, std::min(ctx.Width, ctx.Height) / 2);
    // Moving in by half the pen and shrinking by the whole of it puts the pen's outer edge on the
    // box. The inset is capped at half the shorter side, so a very thick pen cannot take away more
    // than the box has.
    outline.X += inset;
    outline.Y += inset;
    outline.W -= 2 * inset;
    outline.H -= 2 * inset;
    // Curve is the full size of the corner ellipse, so the default 20 gives a radius of 10 pixels.
    // A negative curve counts as 0, which means square corners.
    const TRpLength halfCurve = RpPixels(std::max(0, r.Curve) / 2.0);
    outline.Radius = halfCurve;
    page.Items.push_back(outline);
    if (r.Style == TStyleRect::srBothLine)
        return;
    // The open part: a band of half the curve (and the pen's edge) covered by the
    // brush without a pen, and the side lines drawn on through it.
    const TRpLength band = std::min(halfCurve + inset, ctx.Height);
    // With srTopLine the top edge stays, so the band lies at the bottom: for a height of 2000 and
    // a band of 300 it starts 1700 below ctx.Y. With srBottomLine it starts at ctx.Y itself.
    const TRpLength bandTop = r.Style == TStyleRect::srTopLine ? ctx.Y + ctx.Height - band : ctx.Y;
    TRpItem cover = ShapeItem(TRpItemKind::Rect, r, ctx);
    cover.Y = bandTop;
    cover.H = band;
    // A pen here would draw a new border around the band, just where the side has to look open.
    cover.PenWidth = 0;
    page.Items.push_back(cover);
    // Both x positions are the centre lines of the outline's vertical edges, so the lines continue
    // those edges through the covered band in the same pen.
    for (const TRpLength x : {ctx.X + inset, ctx.X + ctx.Width - inset}) {
        TRpItem side = ShapeItem(TRpItemKind::Line, r, ctx);
        side.Filled = false;
        side.X = x;
        side.W = 0;
        side.Y = bandTop;
        side.H = band;
        page.Items.push_back(side);
    }
}

// Draws text as a bar code, or the error text when it is no valid code. Both bar code elements end
// up here and differ only in where the text comes from.
void EmitBarCode(const TqrFCustomBarCode& e, const QString& text, const TRpEmitContext& ctx, TRpPage& page)
{
    const TEanBitmap bmp = MakeEanBitmap(text, PixelsOf(ctx.Width), PixelsOf(ctx.Height), e.ShowText);
    if (!bmp.ErrorText.isEmpty()) {
        TRpItem i = ctx.MakeItem(TRpItemKind::Text, e);
        // The error text breaks its lines with CR LF, while the item gets plain line feeds. The
        // lines are counted as well, because the height of the block depends on them.
        const QStringList lines = bmp.ErrorText.split(QStringLiteral("\r\n"));
        i.Text = lines.join(QLatin1Char('\n'));
        i.Font = ctx.Font;
        i.Alignment = TRpAlignment::Center;
        i.LineHeight = RpTextMeasurer().LineHeight(ctx.Font);
        const TRpLength h = i.LineHeight * TRpLength(lines.size());
        // A block lower than the element is centred by moving and shrinking the item. A taller one
        // keeps the full box and starts at its top.
        if (h < ctx.Height) {
            i.Y += (ctx.Height - h) / 2;
            i.H = h;
        }
        page.Items.push_back(std::move(i));
        return;
    }
    TRpItem i = ctx.MakeItem(TRpItemKind::Bitmap, e);
    i.PenColor = kRpBlack;
    // The bitmap's own size goes along with the bits because it can differ from the box:
    // whole-pixel modules rarely fill the requested width exactly.
    i.BitsWidth = bmp.Width;
    i.BitsHeight = bmp.Height;
    i.Bits = bmp.Bits;
    page.Items.push_back(std::move(i));
}

// The field's text when the report runs; without data (the designer) the field's name.
QString DataText(const TFqrDBBarCode& e, const TRpEmitContext& ctx)
{
    if (e.DataField.isEmpty() || !ctx.Evaluate)
        return e.DesignText();
    // Builds the expression to evaluate: dataset Orders and field Code give "[Orders].[Code]", and
    // without a dataset it is just "[Code]".
    const QString field = QStringLiteral("[%1]").arg(e.DataField);
    const TRpValue v = ctx.Evaluate(e.DataSet.isEmpty() ? field : QStringLiteral("[%1].%2").arg(e.DataSet, field));
    // A code stored as a number must come out as bare digits, or EanValid would refuse it:
    // 1234567890128.0 becomes "1234567890128". Below 1e15 the double holds whole numbers exactly
    // and fits qint64; fractions, infinities and larger values go the ordinary way.
    if (v.GetType() == TRpValue::Type::Double && std::isfinite(v.AsDouble()) && v.AsDouble() == std::floor(v.AsDouble())
        && std::fabs(v.AsDouble()) < 1e15)
        return QString::number(qint64(v.AsDouble()));
    // An error's text is passed on as if it were the code, so it appears in the element's error
    // message.
    return v.IsError() ? v.AsText() : v.DisplayText();
}

// Puts the element's own properties between the shared bar code ones and the state ones, so both
// bar codes list them in the same order.
std::vector<TRpProperty> BarCodeProperties(std::vector<TRpProperty> own)
{
    std::vector<TRpProperty> p = RpBoxProperties();
    p.push_back(prop::Bool("keepAspectRatio", &TqrFCustomBarCode::KeepAspectRatio));
    p.push_back(prop::Bool("showText", &TqrFCustomBarCode::ShowText, true));
    Append(p, std::move(own));
    Append(p, RpStateProperties());
    return p;
}

} // namespace

// Each ClassId here has to equal the string that class passes to TRpElement, since templates store
// elements by that name. The casts in the Emit functions rely on being called with elements of the
// record's own class.
void RegisterAddonElements()
{
    auto& registry = TRpElementRegistry::Instance();
    {
        TRpClassInfo c;
        c.ClassId = QStringLiteral("TFqrBarCode");
        c.Create = [] { return std::make_unique<TFqrBarCode>(); };
        c.Properties = BarCodeProperties({prop::Text("text", &TFqrBarCode::Text)});
        c.Emit = [](const TRpElement& e, const TRpEmitContext& ctx, TRpPage& page) {
            const auto& b = static_cast<const TFqrBarCode&>(e);
            EmitBarCode(b, b.Text, ctx, page);
        };
        c.InsertId = kInsertBarCode;
        c.Caption = QStringLiteral("Čárový kód");
        registry.Register(std::move(c));
    }
    {
        TRpClassInfo c;
        c.ClassId = QStringLiteral("TFqrDBBarCode");
        c.Create = [] { return std::make_unique<TFqrDBBarCode>(); };
        c.Properties = BarCodeProperties({prop::Text("dataSet", &TFqrDBBarCode::DataSet),
                                          prop::Text("dataField", &TFqrDBBarCode::DataField)});
        c.Emit = [](const TRpElement& e, const TRpEmitContext& ctx, TRpPage& page) {
            const auto& b = static_cast<const TFqrDBBarCode&>(e);
            // The text is worked out at each emit, so the same element shows the current record's
            // code every time its band is printed.
            EmitBarCode(b, DataText(b, ctx), ctx, page);
        };
        c.InsertId = kInsertDBBarCode;
        c.Caption = QStringLiteral("Čárový kód z pole");
        registry.Register(std::move(c));
    }
    {
        TRpClassInfo c;
        c.ClassId = QStringLiteral("TFqrRoundRectEx");
        c.Create = [] { return std::make_unique<TFqrRoundRectEx>(); };
        c.Properties = RpBoxProperties();
        // The defaults given in these properties repeat the initial values of TRpBrush, TRpPen and
        // TFqrRoundRectEx; change both together.
        c.Properties.push_back(ColorOf("brushColor", &TRpBrush::Color, nullptr, kRpWhite));
        c.Properties.push_back(ChoiceOf("brushStyle", &BrushStyleField, BrushStyleWords(), TRpBrushStyle::Solid));
        c.Properties.push_back(ColorOf("penColor", nullptr, &TRpPen::Color, kRpBlack));
        c.Properties.push_back(ChoiceOf("penStyle", &PenStyleField, PenStyleWords(), TRpPenStyle::Solid));
        c.Properties.push_back(ChoiceOf("penMode", &PenModeField, PenModeWords(), TRpPenMode::Copy));
        // Written out by hand because the width is nested in Pen. Only whole numbers from 1 to 100
        // are accepted; anything else returns false and leaves the width alone.
        c.Properties.push_back({"penWidth", TRpPropertyType::Int,
                                [](const TRpElement& e) { return QString::number(static_cast<const TFqrRoundRectEx&>(e).Pen.Width); },
                                [](TRpElement& e, const QString& v) {
                                    bool ok = false;
                                    const int w = v.toInt(&ok);
                                    if (!ok || w < 1 || w > 100)
                                        return false;
                                    static_cast<TFqrRoundRectEx&>(e).Pen.Width = w;
                                    return true;
                                },
                                QStringLiteral("1")});
        c.Properties.push_back(prop::Int("curve", &TFqrRoundRectEx::Curve, 20, 0, 1000));
        c.Properties.push_back(prop::Choice("style", &TFqrRoundRectEx::Style, StyleRectWords(), TStyleRect::srBothLine));
        Append(c.Properties, RpStateProperties());
        // Older templates store the enabled state as "Visible".
        c.ReadAliases.insert(QStringLiteral("Visible"), QStringLiteral("enabled"));
        c.Emit = EmitRoundRect;
        c.InsertId = kInsertRoundRectEx;
        c.Caption = QStringLiteral("Zaoblený obdélník");
        registry.Register(std::move(c));
    }
}

// The new element belongs to the band. The returned pointer is a plain view of it, valid for as
// long as the band keeps the element.
TRpElement* InsertAddonElement(int insertId, const QStringList& dataSets, TRpReport& report, TRpBand& band,
                               TRpLength left, TRpLength top)
{
    std::unique_ptr<TRpElement> e;
    switch (insertId) {
    case kInsertDBBarCode: {
        // Leaves before anything is created, so the band and the report stay as they were.
        if (dataSets.isEmpty())
            return nullptr;
        auto b = std::make_unique<TFqrDBBarCode>();
        b->DataSet = dataSets.first();
        e = std::move(b);
        break;
    }
    case kInsertBarCode: e = std::make_unique<TFqrBarCode>(); break;
    case kInsertRoundRectEx:
        e = std::make_unique<TFqrRoundRectEx>();
        // Replaces the 100 x 50 set by the constructor: an inserted rectangle starts out square.
        e->Width = RpPixels(100);
        e->Height = RpPixels(100);
        break;
    default: return nullptr;
    }
    e->Name = report.MakeUniqueName(QString(), e->ClassId());
    e->Left = left;
    e->Top = top;
    band.Elements.push_back(std::move(e));
    return band.Elements.back().get();
}

} // namespace orbela::reports
