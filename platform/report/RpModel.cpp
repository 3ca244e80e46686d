/*
 * Turns lengths and band kinds into text and back, and copies and searches the report model. A
 * report's Clone calls each band's Clone, which calls each element's, so the copy owns bands and
 * elements of its own. Name lookups scan in list order and take the first match; MakeUniqueName
 * relies on them to find a free name.
 */
#include "platform/report/RpModel.h"

#include <QHash>
#include <cmath>

namespace orbela::report {

// Reads millimetres with a decimal point, whatever the locale: "12.5" gives 1250. On false, `out`
// is left as it was.
bool RpParseLength(const QString& text, TRpLength& out)
{
    bool ok = false;
    const double mm = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(mm) || std::fabs(mm) * kRpMm > kRpMaxLength)
        return false;
    out = TRpLength(std::llround(mm * kRpMm));
    return true;
}

QString RpLengthText(TRpLength v)
{
    // The sign is written apart because the whole part of -50 is 0 and would lose it: the result
    // is "-0.5".
    QString s = v < 0 ? QStringLiteral("-") : QString();
    const unsigned a = unsigned(v < 0 ? -v : v);
    s += QString::number(a / 100);
    const unsigned frac = a % 100;
    if (frac) {
        // Two digits with a leading zero keep 1205 as "12.05"; 1250 gives "12.50", then "12.5".
        s += QLatin1Char('.') + QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
        if (s.endsWith(QLatin1Char('0')))
            s.chop(1);
    }
    return s;
}

namespace {
// Indexed by the value of TRpBandKind in both directions, so the order must follow the enum.
const char* const kKindNames[] = {"pageHeader", "columnHeader", "child", "groupHeader", "groupFooter",
                                  "detail", "subDetail", "summary", "pageFooter"};
}

QString RpBandKindName(TRpBandKind kind) { return QString::fromLatin1(kKindNames[int(kind)]); }

bool RpBandKindFromName(const QString& name, TRpBandKind& out)
{
    for (int i = 0; i < int(std::size(kKindNames)); ++i)
        if (name == QLatin1String(kKindNames[i])) {
            out = TRpBandKind(i);
            return true;
        }
    return false;
}

TRpFont TRpTextElement::EffectiveFont(const TRpFont& base) const
{
    TRpFont f = base;
    if (FontFamily) f.Family = *FontFamily;
    if (FontSize) f.Size = *FontSize;
    // An override set to false counts too: it makes the text plain under a bold report font.
    if (Bold) f.Bold = *Bold;
    if (Italic) f.Italic = *Italic;
    if (Underline) f.Underline = *Underline;
    if (Color) f.Color = *Color;
    return f;
}

std::unique_ptr<TRpBand> TRpBand::Clone() const
{
    // Copied field by field, since the owned elements rule out a plain copy; a new field must be
    // added here or clones lose it. Parent, DataBand, Header and Master are names, so they need no
    // relinking in the copy.
    auto b = std::make_unique<TRpBand>(Kind, Name);
    b->Height = Height;
    b->Enabled = Enabled;
    b->Parent = Parent;
    b->DataBand = DataBand;
    b->Expression = Expression;
    b->NewPage = NewPage;
    b->Header = Header;
    b->DataSet = DataSet;
    b->Master = Master;
    b->Columns = Columns;
    b->ColumnGap = ColumnGap;
    b->UnknownAttributes = UnknownAttributes;
    b->LeadingRaw = LeadingRaw;
    b->TrailingRaw = TrailingRaw;
    for (const auto& e : Elements)
        b->Elements.push_back(e->Clone());
    return b;
}

bool RpPaperSize(const QString& paper, TRpLength& width, TRpLength& height)
{
    static const QHash<QString, std::pair<int, int>> sizes{
        {QStringLiteral("A3"), {29700, 42000}}, {QStringLiteral("A4"), {21000, 29700}},
        {QStringLiteral("A5"), {14800, 21000}}, {QStringLiteral("A6"), {10500, 14800}},
        {QStringLiteral("B5"), {17600, 25000}}, {QStringLiteral("Letter"), {21590, 27940}},
        {QStringLiteral("Legal"), {21590, 35560}}, {QStringLiteral("DL"), {11000, 22000}},
        {QStringLiteral("C5"), {16200, 22900}}, {QStringLiteral("C6"), {11400, 16200}}};
    const auto it = sizes.constFind(paper);
    // Names match by exact case; an unknown one leaves both sizes untouched.
    if (it == sizes.constEnd())
        return false;
    width = it->first;
    height = it->second;
    return true;
}

TRpReport::TRpReport() = default;
TRpReport::~TRpReport() = default;

std::unique_ptr<TRpReport> TRpReport::Clone() const
{
    // As with bands, a field added to the report has to be copied here.
    auto r = std::make_unique<TRpReport>();
    r->Title = Title;
    r->DataSet = DataSet;
    r->PrintIfEmpty = PrintIfEmpty;
    r->SnapToGrid = SnapToGrid;
    r->Page = Page;
    r->Font = Font;
    r->UnknownAttributes = UnknownAttributes;
    r->PrologRaw = PrologRaw;
    r->PageLeadingRaw = PageLeadingRaw;
    r->FontLeadingRaw = FontLeadingRaw;
    r->TrailingRaw = TrailingRaw;
    for (const auto& b : Bands)
        r->Bands.push_back(b->Clone());
    return r;
}

TRpBand& TRpReport::AddBand(TRpBandKind kind, const QString& name)
{
    Bands.push_back(std::make_unique<TRpBand>(kind, name));
    // The reference stays valid when more bands are added: the vector moves the pointers, not the
    // bands.
    return *Bands.back();
}

namespace {

// Names ignoring case: Qt folds them a character at a time, so names of other
// lengths never match and need no folding (a builder names every element it
// adds against all those before it).
bool SameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TRpBand* TRpReport::FindBand(const QString& name) const
{
    for (const auto& b : Bands)
        if (SameName(b->Name, name))
            return b.get();
    return nullptr;
}

TRpElement* TRpReport::FindComponent(const QString& name) const
{
    // Without this, an empty name would find the first unnamed element.
    if (name.isEmpty())
        return nullptr;
    for (const auto& b : Bands)
        for (const auto& e : b->Elements)
            if (SameName(e->Name, name))
                return e.get();
    return nullptr;
}

TRpBand* TRpReport::DetailBand() const
{
    // A disabled detail band is returned as well.
    for (const auto& b : Bands)
        if (b->Kind == TRpBandKind::Detail)
            return b.get();
    return nullptr;
}

QString TRpReport::MakeUniqueName(const QString& wanted, const QString& className) const
{
    const auto taken = [this](const QString& n) { return FindBand(n) || FindComponent(n); };
    // A valid wanted name stays the base even when taken: with "Total" in use the result is
    // "Total2". The class name serves only when the wanted one is empty or no identifier.
    const QString base = RpIsIdentifier(wanted) ? wanted : className.mid(1);
    if (!taken(base))
        return base;
    for (int i = 2;; ++i) {
        const QString n = base + QString::number(i);
        if (!taken(n))
            return n;
    }
}

bool RpIsIdentifier(const QString& name)
{
    // Letters are Unicode ones, so accented names pass; "2a" and an empty name do not.
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == QLatin1Char('_')))
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

} // namespace orbela::report
