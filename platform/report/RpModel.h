#pragma once
// The report model: a report with its page, font and bands; bands hold elements.
// Bands and elements stack in their list order (the file order of a template).
//
// Element classes are described once in TRpElementRegistry (RpRegistry.h): the
// template reader and writer and the designer's property grid work over its
// property tables, so a class added by the program needs no code here.

#include "platform/report/RpTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orbela::report {

// An attribute the program does not know, kept as read so a save loses nothing.
struct TRpAttribute {
    QString Name;
    QString Value;
    bool operator==(const TRpAttribute&) const = default;
};

class TRpElement {
public:
    explicit TRpElement(QString classId) : classId_(std::move(classId)) {}
    virtual ~TRpElement() = default;
    const QString& ClassId() const { return classId_; }
    virtual std::unique_ptr<TRpElement> Clone() const = 0;

    QString Name;
    TRpLength Left = 0, Top = 0, Width = 0, Height = 0;
    bool Enabled = true;
    // The designer's protection of the element.
    bool BlockDelete = false, BlockMove = false, BlockResize = false, BlockEdit = false, BlockChange = false;
    std::vector<TRpAttribute> UnknownAttributes;
    // Comments written just before the element, and unknown tags inside it (verbatim XML).
    QStringList LeadingRaw;
    QStringList InnerRaw;

protected:
    TRpElement(const TRpElement&) = default;
private:
    QString classId_;
};

// What label, data text and expression share: the text's look and layout.
class TRpTextElement : public TRpElement {
public:
    using TRpElement::TRpElement;
    // Overrides of the report's font; unset ones follow the report.
    std::optional<QString> FontFamily;
    std::optional<double> FontSize;
    std::optional<bool> Bold, Italic, Underline;
    std::optional<TRpColor> Color;
    TRpAlignment Alignment = TRpAlignment::Left;
    bool AutoSize = false;      // the width fits the text, anchored by the alignment
    bool AutoStretch = false;   // the height grows to the wrapped lines
    bool WordWrap = false;
    QString Format;             // number mask ("#,##0.00")
    TRpFont EffectiveFont(const TRpFont& base) const;
protected:
    TRpTextElement(const TRpTextElement&) = default;
};

class TRpLabel : public TRpTextElement {
public:
    TRpLabel() : TRpTextElement(QStringLiteral("Label")) {}
    std::unique_ptr<TRpElement> Clone() const override { return std::unique_ptr<TRpElement>(new TRpLabel(*this)); }
    QString Caption;
};

class TRpDBText : public TRpTextElement {
public:
    TRpDBText() : TRpTextElement(QStringLiteral("DBText")) {}
    std::unique_ptr<TRpElement> Clone() const override { return std::unique_ptr<TRpElement>(new TRpDBText(*this)); }
    QString DataSet;
    QString DataField;
};

class TRpExpr : public TRpTextElement {
public:
    TRpExpr() : TRpTextElement(QStringLiteral("Expr")) {}
    std::unique_ptr<TRpElement> Clone() const override { return std::unique_ptr<TRpElement>(new TRpExpr(*this)); }
    QString Expression;
    bool ResetAfterPrint = false;   // aggregates start again after each print
};

enum class TRpShapeKind { Rectangle, HorizontalLine, VerticalLine, RoundRect };

class TRpShape : public TRpElement {
public:
    TRpShape() : TRpElement(QStringLiteral("Shape")) {}
    std::unique_ptr<TRpElement> Clone() const override { return std::unique_ptr<TRpElement>(new TRpShape(*this)); }
    TRpShapeKind Shape = TRpShapeKind::Rectangle;
    int PenWidth = 1;             // designer pixels (a 96-dpi pixel)
    TRpColor PenColor = kRpBlack;
    std::optional<TRpColor> BrushColor;   // none: not filled
};

class TRpImage : public TRpElement {
public:
    TRpImage() : TRpElement(QStringLiteral("Image")) {}
    std::unique_ptr<TRpElement> Clone() const override { return std::unique_ptr<TRpElement>(new TRpImage(*this)); }
    QByteArray Picture;     // the encoded picture (PNG, JPEG, BMP)
    bool Stretch = false;
    bool KeepAspect = false;
    bool Center = false;
};

// A tag the program does not know: kept verbatim and drawn as a grey box.
class TRpUnknownElement : public TRpElement {
public:
    explicit TRpUnknownElement(const QString& tag) : TRpElement(tag) {}
    std::unique_ptr<TRpElement> Clone() const override { return std::unique_ptr<TRpElement>(new TRpUnknownElement(*this)); }
    QString RawXml;
};

class TRpBand {
public:
    TRpBand(TRpBandKind kind, QString name) : Kind(kind), Name(std::move(name)) {}
    std::unique_ptr<TRpBand> Clone() const;

    TRpBandKind Kind;
    QString Name;
    TRpLength Height = 0;
    bool Enabled = true;
    QString Parent;       // child: the band it follows
    QString DataBand;     // group header: its detail or sub-detail band
    QString Expression;   // group header: the group key (empty: once per run)
    bool NewPage = false; // group header: each group on a new page
    QString Header;       // group footer: its group header
    QString DataSet;      // sub-detail: its dataset
    QString Master;       // sub-detail: the band it follows (empty: a report-level list)
    int Columns = 1;      // detail: labels across the page
    TRpLength ColumnGap = 0;
    std::vector<TRpAttribute> UnknownAttributes;
    QStringList LeadingRaw;    // comments and unknown tags before the band
    QStringList TrailingRaw;   // comments before its end tag

    std::vector<std::unique_ptr<TRpElement>> Elements;

    template <class T>
    T& Add(const QString& name)
    {
        auto e = std::make_unique<T>();
        e->Name = name;
        T& r = *e;
        Elements.push_back(std::move(e));
        return r;
    }
};

enum class TRpOrientation { Portrait, Landscape };

struct TRpPageSetup {
    QString Paper = QStringLiteral("A4");
    TRpOrientation Orientation = TRpOrientation::Portrait;
    TRpLength PaperWidth = 21000, PaperHeight = 29700;   // portrait size of the paper
    TRpLength LeftMargin = 1000, TopMargin = 1000, RightMargin = 1000, BottomMargin = 1000;
    // The page as printed (orientation applied).
    TRpLength Width() const { return Orientation == TRpOrientation::Portrait ? PaperWidth : PaperHeight; }
    TRpLength Height() const { return Orientation == TRpOrientation::Portrait ? PaperHeight : PaperWidth; }
};

// The portrait size of a named paper; false for an unknown name.
bool RpPaperSize(const QString& paper, TRpLength& width, TRpLength& height);

class TRpReport {
public:
    TRpReport();
    ~TRpReport();
    TRpReport(const TRpReport&) = delete;
    TRpReport& operator=(const TRpReport&) = delete;
    std::unique_ptr<TRpReport> Clone() const;

    QString Title;
    QString DataSet;
    bool PrintIfEmpty = false;
    bool SnapToGrid = false;
    TRpPageSetup Page;
    TRpFont Font;
    std::vector<TRpAttribute> UnknownAttributes;
    QStringList PrologRaw;     // comments before the root tag
    QStringList PageLeadingRaw, FontLeadingRaw;
    QStringList TrailingRaw;   // comments and unknown tags before the root's end tag

    std::vector<std::unique_ptr<TRpBand>> Bands;

    TRpBand& AddBand(TRpBandKind kind, const QString& name);
    // A band or element by name, ignoring case; nullptr when none.
    TRpBand* FindBand(const QString& name) const;
    TRpElement* FindComponent(const QString& name) const;
    template <class T> T* Find(const QString& name) const { return dynamic_cast<T*>(FindComponent(name)); }
    // The first detail band; nullptr when none.
    TRpBand* DetailBand() const;
    // `wanted` when no band or element has that name (ignoring case); else the
    // class name less its first letter ("TRpLabel" -> "RpLabel"), then with 2, 3, …
    // appended until free.
    QString MakeUniqueName(const QString& wanted, const QString& className) const;
};

// True for a name that may stand in an expression: a letter or '_' first, then
// letters, digits and '_'.
bool RpIsIdentifier(const QString& name);

} // namespace orbela::report
