#pragma once
// The element registry: class id -> factory, property table, Emit, palette entry and
// read aliases. The template reader and writer and the designer's property grid
// are generic over it; the program registers its own classes at start-up.

#include "platform/report/RpModel.h"
#include "platform/report/RpPage.h"
#include "platform/report/RpValue.h"

#include <QHash>
#include <functional>
#include <optional>

namespace orbela::report {

enum class TRpPropertyType { Text, Bool, Length, Int, Double, Color, Choice };

// One property as a template attribute. Get gives its text (a null string when it
// is unset); Set takes a text and refuses (false) one that is no valid value.
struct TRpProperty {
    QString Name = {};
    TRpPropertyType Type = TRpPropertyType::Text;
    std::function<QString(const TRpElement&)> Get = {};
    std::function<bool(TRpElement&, const QString&)> Set = {};
    QString Default = {};      // not written when the value equals it …
    bool Always = false;       // … unless always written
    QStringList Choices = {};  // Choice: the words allowed
};

// Where and what an element draws, worked out by the generator.
struct TRpEmitContext {
    TRpLength X = 0, Y = 0, Width = 0, Height = 0;   // the element's box on the page
    TRpBandKind Band = TRpBandKind::Detail;
    int Instance = 0;
    TRpFont Font;
    // Text elements: the value, and its text wrapped into lines joined by '\n'.
    TRpValue Value;
    QString Text;
    TRpLength LineHeight = 0;
    TRpImagePool* Images = nullptr;
    // Evaluates a report expression in the band's context (fields, aggregates, page).
    std::function<TRpValue(const QString&)> Evaluate;
    // The item with the box and tags filled in.
    TRpItem MakeItem(TRpItemKind kind, const TRpElement& e) const;
    void FillItem(TRpItem& item, TRpItemKind kind, const TRpElement& e) const;   // the same, into an item made
    void FillItem(TRpItem& item, TRpItemKind kind, const QString& element) const;   // … tagged with that name
};

using TRpEmitFunction = std::function<void(const TRpElement&, const TRpEmitContext&, TRpPage&)>;

struct TRpClassInfo {
    QString ClassId;
    std::function<std::unique_ptr<TRpElement>()> Create;
    std::vector<TRpProperty> Properties;
    TRpEmitFunction Emit;
    // Palette entry of the designer.
    int InsertId = 0;
    QString Caption;
    QByteArray Icon;
    // Legacy attribute names read as a property (lower-case alias -> property).
    QHash<QString, QString> ReadAliases;

    const TRpProperty* FindProperty(const QString& name) const;   // ignoring case
};

class TRpElementRegistry {
public:
    static TRpElementRegistry& Instance();
    // False (and nothing changes) when the class id is already registered.
    bool Register(TRpClassInfo info);
    const TRpClassInfo* Find(const QString& classId) const;
    QStringList ClassIds() const;
private:
    TRpElementRegistry();
    std::vector<std::unique_ptr<TRpClassInfo>> classes_;
};

// Parts of the property tables, for program classes to reuse: the name and box
// (first), the look of a text element, and enabled with the Block* flags (last).
std::vector<TRpProperty> RpBoxProperties();
std::vector<TRpProperty> RpTextLookProperties();
std::vector<TRpProperty> RpStateProperties();
// The Emit of the text elements: one text item with the wrapped lines.
void RpEmitText(const TRpElement& e, const TRpEmitContext& ctx, TRpPage& page);
// The same for a context made for this one item: its text and font move into it.
void RpEmitTextOf(const TRpTextElement& e, TRpEmitContext&& ctx, TRpPage& page);
// The same with the element's name, mask and alignment given, and the item's value
// (ctx.Value.ToVariant(), and whether ctx.Value is a number: a number keeps the mask);
// ctx.Value is not read.
void RpEmitTextItem(const QString& name, const QString& format, TRpAlignment alignment, TRpEmitContext&& ctx,
                    QVariant value, bool number, TRpPage& page);
// True when the class's Emit is RpEmitText.
bool RpEmitsText(const TRpClassInfo& info);
// A designer pixel (a 96-dpi pixel) in hundredths of a mm.
TRpLength RpPixels(double pixels);

// Property makers over a member of an element class.
namespace prop {
bool ParseBool(const QString& text, bool& out);
QString BoolText(bool v);
QString ColorText(TRpColor c);
bool ParseColor(const QString& text, TRpColor& out);
QString DoubleText(double v);

template <class C>
TRpProperty Text(const QString& name, QString C::*m)
{
    return {name, TRpPropertyType::Text,
            [m](const TRpElement& e) { return static_cast<const C&>(e).*m; },
            [m](TRpElement& e, const QString& v) { static_cast<C&>(e).*m = v; return true; }};
}
template <class C>
TRpProperty Bool(const QString& name, bool C::*m, bool def = false)
{
    return {name, TRpPropertyType::Bool,
            [m](const TRpElement& e) { return BoolText(static_cast<const C&>(e).*m); },
            [m](TRpElement& e, const QString& v) { return ParseBool(v, static_cast<C&>(e).*m); },
            BoolText(def)};
}
template <class C>
TRpProperty OptBool(const QString& name, std::optional<bool> C::*m)
{
    return {name, TRpPropertyType::Bool,
            [m](const TRpElement& e) {
                const auto& o = static_cast<const C&>(e).*m;
                return o ? BoolText(*o) : QString();
            },
            [m](TRpElement& e, const QString& v) {
                bool b = false;
                if (!ParseBool(v, b))
                    return false;
                static_cast<C&>(e).*m = b;
                return true;
            }};
}
template <class C>
TRpProperty Length(const QString& name, TRpLength C::*m, bool nonNegative = false)
{
    return {name, TRpPropertyType::Length,
            [m](const TRpElement& e) { return RpLengthText(static_cast<const C&>(e).*m); },
            [m, nonNegative](TRpElement& e, const QString& v) {
                TRpLength l = 0;
                if (!RpParseLength(v, l) || (nonNegative && l < 0))
                    return false;
                static_cast<C&>(e).*m = l;
                return true;
            },
            QStringLiteral("0")};
}
template <class C>
TRpProperty Int(const QString& name, int C::*m, int def, int min, int max)
{
    return {name, TRpPropertyType::Int,
            [m](const TRpElement& e) { return QString::number(static_cast<const C&>(e).*m); },
            [m, min, max](TRpElement& e, const QString& v) {
                bool ok = false;
                const int i = v.toInt(&ok);
                if (!ok || i < min || i > max)
                    return false;
                static_cast<C&>(e).*m = i;
                return true;
            },
            QString::number(def)};
}
// An enumeration stored as one of its words (in the enumeration's order).
template <class C, class T>
TRpProperty Choice(const QString& name, T C::*m, QStringList words, T def)
{
    return {name, TRpPropertyType::Choice,
            [m, words](const TRpElement& e) { return words.value(int(static_cast<const C&>(e).*m)); },
            [m, words](TRpElement& e, const QString& v) {
                const int i = words.indexOf(v.trimmed());
                if (i < 0)
                    return false;
                static_cast<C&>(e).*m = T(i);
                return true;
            },
            words.value(int(def)), false, words};
}
} // namespace prop

} // namespace orbela::report
