/*
 * Describes the kinds of report element at run time: an id, a maker, a table of properties read
 * and written as text, and a function that turns an element into page items. The registry's
 * constructor enters the built-in classes, and Register takes further ones under the same checks.
 * Property tables are joined from shared groups (box, text look, state) around each class's own
 * entries. For output, an emit function receives the element with a context holding its box, band
 * and text, and appends its item to the page.
 */
#include "platform/report/RpRegistry.h"

#include <cmath>

namespace orbela::report {

// --- property helpers --------------------------------------------------------------------------

namespace prop {

// Ignores case and surrounding blanks. Other text gives false and leaves out as it was, so a
// caller's default survives.
bool ParseBool(const QString& text, bool& out)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1")) {
        out = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("0")) {
        out = false;
        return true;
    }
    return false;
}

QString BoolText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

QString ColorText(TRpColor c)
{
    // An opaque colour drops its alpha: 0xFF00AA10 becomes "#00aa10", while 0x8000AA10 becomes
    // "#8000aa10". The zero padding matters, because ParseColor takes only six or eight digits.
    if ((c >> 24) == 0xFF)
        return QStringLiteral("#%1").arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    return QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0'));
}

// The reverse of ColorText. out is written only on success, so a setter may pass an element's own
// member and keep the old colour when the text is malformed.
bool ParseColor(const QString& text, TRpColor& out)
{
    if (!text.startsWith(QLatin1Char('#')) || (text.size() != 7 && text.size() != 9))
        return false;
    bool ok = false;
    const uint v = text.mid(1).toUInt(&ok, 16);
    if (!ok)
        return false;
    // Six digits carry no alpha and mean opaque: "#00aa10" gives 0xFF00AA10.
    out = text.size() == 7 ? (0xFF000000u | v) : v;
    return true;
}

// Up to ten significant digits without trailing zeros: 12.0 gives "12" and 8.25 gives "8.25".
QString DoubleText(double v) { return QString::number(v, 'g', 10); }

} // namespace prop

// Pixels at 96 to the inch become hundredths of a millimetre, 2540 to the inch: 96 gives 2540, and
// 10 gives 264.58, rounded to 265.
TRpLength RpPixels(double pixels) { return TRpLength(std::lround(pixels * 2540.0 / 96.0)); }

// Ignores case, unlike the registry's Find for class ids. The pointer goes into Properties, so it
// holds only while that vector is unchanged; an unknown name gives null.
const TRpProperty* TRpClassInfo::FindProperty(const QString& name) const
{
    for (const TRpProperty& p : Properties)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

namespace {

TRpProperty Always(TRpProperty p)
{
    p.Always = true;
    return p;
}

void Append(std::vector<TRpProperty>& to, std::vector<TRpProperty> more)
{
    for (auto& p : more)
        to.push_back(std::move(p));
}

} // namespace

// "name" must stay first: the Shape class inserts its "shape" property straight after it by
// position.
std::vector<TRpProperty> RpBoxProperties()
{
    return {Always(prop::Text("name", &TRpElement::Name)), Always(prop::Length("left", &TRpElement::Left)),
            Always(prop::Length("top", &TRpElement::Top)), Always(prop::Length("width", &TRpElement::Width, true)),
            Always(prop::Length("height", &TRpElement::Height, true))};
}

// The accessors cast to TRpTextElement without a check, so this group belongs only in the table of
// a class derived from it. Font family, size and colour are optional in the element, and an unset
// one reads as empty text.
std::vector<TRpProperty> RpTextLookProperties()
{
    using T = TRpTextElement;
    std::vector<TRpProperty> r;
    r.push_back(prop::Choice("alignment", &T::Alignment, {"left", "center", "right"}, TRpAlignment::Left));
    r.push_back({"fontFamily", TRpPropertyType::Text,
                 [](const TRpElement& e) { const auto& o = static_cast<const T&>(e).FontFamily; return o ? *o : QString(); },
                 [](TRpElement& e, const QString& v) { static_cast<T&>(e).FontFamily = v; return !v.isEmpty(); }});
    r.push_back({"fontSize", TRpPropertyType::Double,
                 [](const TRpElement& e) {
                     const auto& o = static_cast<const T&>(e).FontSize;
                     return o ? prop::DoubleText(*o) : QString();
                 },
                 [](TRpElement& e, const QString& v) {
                     bool ok = false;
                     const double d = v.toDouble(&ok);
                     if (!ok || !std::isfinite(d) || d <= 0 || d > 500)
                         return false;
                     static_cast<T&>(e).FontSize = d;
                     return true;
                 }});
    r.push_back(prop::OptBool("bold", &T::Bold));
    r.push_back(prop::OptBool("italic", &T::Italic));
    r.push_back(prop::OptBool("underline", &T::Underline));
    r.push_back({"color", TRpPropertyType::Color,
                 [](const TRpElement& e) { const auto& o = static_cast<const T&>(e).Color; return o ? prop::ColorText(*o) : QString(); },
                 [](TRpElement& e, const QString& v) {
                     TRpColor c = 0;
                     if (!prop::ParseColor(v, c))
                         return false;
                     static_cast<T&>(e).Color = c;
                     return true;
                 }});
    r.push_back(prop::Bool("autoSize", &T::AutoSize));
    r.push_back(prop::Bool("autoStretch", &T::AutoStretch));
    r.push_back(prop::Bool("wordWrap", &T::WordWrap));
    r.push_back(prop::Text("format", &T::Format));
    return r;
}

std::vector<TRpProperty> RpStateProperties()
{
    return {prop::Bool("enabled", &TRpElement::Enabled, true), prop::Bool("blockDelete", &TRpElement::BlockDelete),
            prop::Bool("blockMove", &TRpElement::BlockMove), prop::Bool("blockResize", &TRpElement::BlockResize),
            prop::Bool("blockEdit", &TRpElement::BlockEdit), prop::Bool("blockChange", &TRpElement::BlockChange)};
}

TRpItem TRpEmitContext::MakeItem(TRpItemKind kind, const TRpElement& e) const
{
    TRpItem i;
    FillItem(i, kind, e);
    return i;
}

void TRpEmitContext::FillItem(TRpItem& i, TRpItemKind kind, const TRpElement& e) const
{
    FillItem(i, kind, e.Name);
}

// Writes only the kind, box, band, instance and element name. The rest keeps what the item held,
// so callers pass a new item and then add what their kind needs.
void TRpEmitContext::FillItem(TRpItem& i, TRpItemKind kind, const QString& element) const
{
    i.Kind = kind;
    i.X = X;
    i.Y = Y;
    i.W = Width;
    i.H = Height;
    i.Band = Band;
    i.Instance = Instance;
    i.Element = element;
}

void RpEmitText(const TRpElement& e, const TRpEmitContext& ctx, TRpPage& page)
{
    if (const auto* t = dynamic_cast<const TRpTextElement*>(&e)) {
        // RpEmitTextOf moves the text and font out of its context, and this one is const and the
        // caller's, so it works on a copy.
        RpEmitTextOf(*t, TRpEmitContext(ctx), page);
        return;
    }
    // Tested before emplace_back, so an empty text leaves no blank item on the page. An element
    // that is not a TRpTextElement gets the item's default left alignment and no format.
    if (ctx.Text.isEmpty())
        return;
    TRpItem& i = page.Items.emplace_back();
    ctx.FillItem(i, TRpItemKind::Text, e);
    i.Text = ctx.Text;
    i.Value = ctx.Value.ToVariant();
    i.Font = ctx.Font;
    i.LineHeight = ctx.LineHeight;
}

void RpEmitTextOf(const TRpTextElement& e, TRpEmitContext&& ctx, TRpPage& page)
{
    if (ctx.Text.isEmpty())
        return;
    const bool number = ctx.Value.IsNumber();
    // std::move only casts here: both functions take the context by reference and nothing leaves
    // it until RpEmitTextItem runs, so ctx.Value can still be read in the same call.
    RpEmitTextItem(e.Name, e.Format, e.Alignment, std::move(ctx), ctx.Value.ToVariant(), number, page);
}

void RpEmitTextItem(const QString& name, const QString& format, TRpAlignment alignment, TRpEmitContext&& ctx,
                    QVariant value, bool number, TRpPage& page)
{
    if (ctx.Text.isEmpty())
        return;
    // Made in its place on the page: a text item carries many strings to move.
    TRpItem& i = page.Items.emplace_back();
    ctx.FillItem(i, TRpItemKind::Text, name);
    i.Text = std::move(ctx.Text);
    i.Value = std::move(value);
    i.Font = std::move(ctx.Font);
    i.Alignment = alignment;
    // Format is the mask of a number, so a text or date value leaves it empty even when the
    // element has one.
    if (number)
        i.Format = format;
    i.LineHeight = ctx.LineHeight;
}

// Tells whether a class emits through the plain RpEmitText. target gives null when Emit is empty
// or holds another kind of callable, such as a lambda; a function of the same signature, such as
// EmitShape, is told apart by its address.
bool RpEmitsText(const TRpClassInfo& info)
{
    using TFn = void (*)(const TRpElement&, const TRpEmitContext&, TRpPage&);
    const TFn* f = info.Emit.target<TFn>();
    return f && *f == static_cast<TFn>(&RpEmitText);
}

namespace {

void EmitShape(const TRpElement& e, const TRpEmitContext& ctx, TRpPage& page)
{
    const auto& s = static_cast<const TRpShape&>(e);
    TRpItem i = ctx.MakeItem(TRpItemKind::Rect, e);
    // The element's pen is in pixels and the item's in hundredths of a millimetre: 1 becomes 26.
    // Zero or less means no outline.
    i.PenWidth = s.PenWidth > 0 ? RpPixels(s.PenWidth) : 0;
    i.PenColor = s.PenColor;
    i.Filled = s.BrushColor.has_value();
    i.BrushColor = s.BrushColor.value_or(kRpWhite);
    switch (s.Shape) {
    case TRpShapeKind::HorizontalLine:
        i.Kind = TRpItemKind::Line;
        // A line item runs from (X, Y) to (X + W, Y + H), so a horizontal one sits at mid-height
        // with H at 0: a box at Y 1000, 500 high, gives Y 1250. The vertical case does the same
        // with X and W.
        i.Y = ctx.Y + ctx.Height / 2;
        i.H = 0;
        i.Filled = false;
        break;
    case TRpShapeKind::VerticalLine:
        i.Kind = TRpItemKind::Line;
        i.X = ctx.X + ctx.Width / 2;
        i.W = 0;
        i.Filled = false;
        break;
    case TRpShapeKind::RoundRect:
        i.Kind = TRpItemKind::RoundRect;
        // A quarter of the shorter side: a box of 4000 by 2000 gets a radius of 500.
        i.Radius = std::min(ctx.Width, ctx.Height) / 4;
        break;
    case TRpShapeKind::Rectangle:
        break;
    }
    page.Items.push_back(std::move(i));
}

void EmitImage(const TRpElement& e, const TRpEmitContext& ctx, TRpPage& page)
{
    const auto& img = static_cast<const TRpImage&>(e);
    if (img.Picture.isEmpty() || !ctx.Images)
        return;
    TRpItem i = ctx.MakeItem(TRpItemKind::Image, e);
    // The pool gives the same id for the same bytes, so a picture repeated on each page is stored
    // once.
    i.ImageId = ctx.Images->Add(img.Picture);
    // Only an image with Stretch on and KeepAspect off may be distorted to fill its box.
    i.KeepAspect = img.KeepAspect || !img.Stretch;
    page.Items.push_back(std::move(i));
}

// Builds the description of a text class. The property order is box, own, text look, last, state;
// the two lists let a class put its entries before or after the look group, as Expr does with
// "expression".
template <class T>
TRpClassInfo TextClass(const QString& id, std::vector<TRpProperty> own, std::vector<TRpProperty> last, int insertId,
                       const QString& caption)
{
    TRpClassInfo c;
    c.ClassId = id;
    c.Create = [] { return std::make_unique<T>(); };
    c.Properties = RpBoxProperties();
    Append(c.Properties, std::move(own));
    Append(c.Properties, RpTextLookProperties());
    Append(c.Properties, std::move(last));
    Append(c.Properties, RpStateProperties());
    c.Emit = RpEmitText;
    c.InsertId = insertId;
    c.Caption = caption;
    return c;
}

} // namespace

// Calls Register on itself and not through Instance(), whose static object is still being built at
// this point. The order here is the order ClassIds reports.
TRpElementRegistry::TRpElementRegistry()
{
    Register(TextClass<TRpLabel>("Label", {prop::Text("caption", &TRpLabel::Caption)}, {}, 1, QStringLiteral("Popis")));
    Register(TextClass<TRpDBText>("DBText", {prop::Text("dataSet", &TRpDBText::DataSet), prop::Text("dataField", &TRpDBText::DataField)},
                                  {}, 2, QStringLiteral("Datové pole")));
    Register(TextClass<TRpExpr>("Expr", {},
                                {prop::Bool("resetAfterPrint", &TRpExpr::ResetAfterPrint), prop::Text("expression", &TRpExpr::Expression)},
                                3, QStringLiteral("Výraz")));
    {
        TRpClassInfo c;
        c.ClassId = "Shape";
        c.Create = [] { return std::make_unique<TRpShape>(); };
        c.Properties = RpBoxProperties();
        // Goes in at position 1, right after "name" and before "left".
        c.Properties.insert(c.Properties.begin() + 1,
                            Always(prop::Choice("shape", &TRpShape::Shape, {"rect", "hline", "vline", "roundRect"}, TRpShapeKind::Rectangle)));
        c.Properties.push_back(prop::Int("penWidth", &TRpShape::PenWidth, 1, 0, 100));
        c.Properties.push_back({"penColor", TRpPropertyType::Color,
                                [](const TRpElement& e) { return prop::ColorText(static_cast<const TRpShape&>(e).PenColor); },
                                [](TRpElement& e, const QString& v) { return prop::ParseColor(v, static_cast<TRpShape&>(e).PenColor); },
                                prop::ColorText(kRpBlack)});
        // The brush is optional: unset, it reads as empty text and EmitShape draws the shape
        // unfilled.
        c.Properties.push_back({"brushColor", TRpPropertyType::Color,
                                [](const TRpElement& e) {
                                    const auto& o = static_cast<const TRpShape&>(e).BrushColor;
                                    return o ? prop::ColorText(*o) : QString();
                                },
                                [](TRpElement& e, const QString& v) {
                                    TRpColor col = 0;
                                    if (!prop::ParseColor(v, col))
                                        return false;
                                    static_cast<TRpShape&>(e).BrushColor = col;
                                    return true;
                                }});
        Append(c.Properties, RpStateProperties());
        c.Emit = EmitShape;
        c.InsertId = 4;
        c.Caption = QStringLiteral("Tvar");
        Register(std::move(c));
    }
    {
        TRpClassInfo c;
        c.ClassId = "Image";
        c.Create = [] { return std::make_unique<TRpImage>(); };
        c.Properties = RpBoxProperties();
        c.Properties.push_back(prop::Bool("stretch", &TRpImage::Stretch));
        c.Properties.push_back(prop::Bool("keepAspect", &TRpImage::KeepAspect));
        c.Properties.push_back(prop::Bool("center", &TRpImage::Center));
        Append(c.Properties, RpStateProperties());
        c.Emit = EmitImage;
        c.InsertId = 5;
        c.Caption = QStringLiteral("Obrázek");
        Register(std::move(c));
    }
}

// Built on the first call, so the built-in classes are there for code that runs during static
// initialisation, whatever the order of the source files.
TRpElementRegistry& TRpElementRegistry::Instance()
{
    static TRpElementRegistry r;
    return r;
}

// Refuses an empty id, a class without a maker and an id already taken, so the first registration
// of an id stands.
bool TRpElementRegistry::Register(TRpClassInfo info)
{
    if (info.ClassId.isEmpty() || !info.Create || Find(info.ClassId))
        return false;
    QHash<QString, QString> aliases;
    // Alias keys are kept in lower case, so a look-up must lower its name first. Keys that differ
    // only in case fall together into one entry.
    for (auto it = info.ReadAliases.cbegin(); it != info.ReadAliases.cend(); ++it)
        aliases.insert(it.key().toLower(), it.value());
    info.ReadAliases = aliases;
    // A class with nothing to draw gets an emitter that does nothing, so callers can invoke Emit
    // without testing it.
    if (!info.Emit)
        info.Emit = [](const TRpElement&, const TRpEmitContext&, TRpPage&) {};
    // Each description has its own allocation, so pointers given out by Find stay valid when a
    // later registration makes the vector grow.
    classes_.push_back(std::make_unique<TRpClassInfo>(std::move(info)));
    return true;
}

// Matches the id exactly, case included, and gives null for an unknown class.
const TRpClassInfo* TRpElementRegistry::Find(const QString& classId) const
{
    for (const auto& c : classes_)
        if (c->ClassId == classId)
            return c.get();
    return nullptr;
}

QStringList TRpElementRegistry::ClassIds() const
{
    QStringList r;
    for (const auto& c : classes_)
        r << c->ClassId;
    return r;
}

} // namespace orbela::report
