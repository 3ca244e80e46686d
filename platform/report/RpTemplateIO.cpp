#include "platform/report/RpTemplateIO.h"

#include "platform/error/ErrorText.h"
#include "platform/file/SaveFile.h"
#include "platform/report/RpRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace orbela::report {

namespace {

constexpr int kWrapColumn = 110;

struct TFault {
    QString Reason;
    qint64 Line = 1, Column = 1;
};

class TReader {
public:
    TReader(const QString& text, QStringList* mends) : text_(text), x_(text), mends_(mends) {}

    std::unique_ptr<TRpReport> Run()
    {
        auto r = std::make_unique<TRpReport>();
        bool root = false;
        while (Next()) {
            if (x_.isComment()) {
                (root ? pending_ : r->PrologRaw) << Comment();
            } else if (x_.isStartElement()) {
                if (root)
                    Fail(QStringLiteral("za kořenovým prvkem je další prvek"));
                root = true;
                ReadReport(*r);
            } else if (x_.isCharacters() && !x_.isWhitespace()) {
                Fail(QStringLiteral("text mimo prvky"));
            }
        }
        if (!root)
            Fail(QStringLiteral("chybí prvek report"));
        MendNames(*r);
        return r;
    }

    [[noreturn]] void Fail(const QString& reason)
    {
        throw TFault{reason, x_.lineNumber() ? x_.lineNumber() : 1, x_.columnNumber() ? x_.columnNumber() : 1};
    }

private:
    // The next token; false at the end of the document. Faults of the XML itself,
    // DTDs and entity references end the reading.
    bool Next()
    {
        lastEnd_ = x_.characterOffset();
        x_.readNext();
        if (x_.hasError())
            Fail(error::XmlFault(x_));
        if (x_.isDTD())
            Fail(QStringLiteral("předloha nesmí obsahovat DTD"));
        if (x_.isEntityReference())
            Fail(QStringLiteral("předloha nesmí obsahovat entity"));
        if (x_.isStartElement() && ++depth_ > TRpTemplateIO::kMaxDepth)
            Fail(QStringLiteral("prvky jsou vnořeny hlouběji než do %1 úrovní").arg(TRpTemplateIO::kMaxDepth));
        if (x_.isEndElement())
            --depth_;
        return !x_.atEnd() && !x_.isEndDocument();
    }

    QString Comment() const { return QStringLiteral("<!--") + x_.text().toString() + QStringLiteral("-->"); }

    // The current start tag's whole subtree, verbatim.
    QString RawSubtree()
    {
        // The reader may have taken the tag's '<' with the token before it.
        const qint64 start = text_.indexOf(QLatin1Char('<'), std::max<qint64>(0, lastEnd_ - 1));
        const int until = depth_ - 1;
        while (depth_ > until) {
            if (!Next())
                Fail(QStringLiteral("neočekávaný konec souboru"));
        }
        return text_.mid(start, x_.characterOffset() - start);
    }

    // Children of the current element: calls onStart for each start tag (which must
    // consume it), collects comments into pending_; false once its end tag is read.
    template <class F>
    void Children(F onStart)
    {
        for (;;) {
            if (!Next())
                Fail(QStringLiteral("neočekávaný konec souboru"));
            if (x_.isEndElement())
                return;
            if (x_.isComment())
                pending_ << Comment();
            else if (x_.isStartElement())
                onStart();
            else if (x_.isCharacters() && !x_.isWhitespace())
                Fail(QStringLiteral("neočekávaný text"));
        }
    }

    QStringList TakePending()
    {
        QStringList p = pending_;
        pending_.clear();
        return p;
    }

    bool Bool(const QString& v, const QString& name)
    {
        bool b = false;
        if (!prop::ParseBool(v, b))
            Fail(QStringLiteral("neplatná hodnota %1 vlastnosti %2").arg(v.left(40), name));
        return b;
    }
    TRpLength Length(const QString& v, const QString& name, bool nonNegative = false)
    {
        TRpLength l = 0;
        if (!RpParseLength(v, l) || (nonNegative && l < 0))
            Fail(QStringLiteral("neplatná hodnota %1 vlastnosti %2").arg(v.left(40), name));
        return l;
    }

    void ReadReport(TRpReport& r)
    {
        if (x_.name() != QLatin1String("report"))
            Fail(QStringLiteral("kořenový prvek není report"));
        bool haveVersion = false;
        for (const QXmlStreamAttribute& a : x_.attributes()) {
            const QString n = a.name().toString(), v = a.value().toString();
            if (n == QLatin1String("version")) {
                bool ok = false;
                const int ver = v.toInt(&ok);
                if (!ok || ver < 1)
                    Fail(QStringLiteral("neplatná verze %1").arg(v.left(20)));
                if (ver > TRpTemplateIO::kVersion)
                    Fail(QStringLiteral("verze %1 je novější, než program umí číst").arg(ver));
                haveVersion = true;
            } else if (n == QLatin1String("title")) r.Title = v;
            else if (n == QLatin1String("dataSet")) r.DataSet = v;
            else if (n == QLatin1String("printIfEmpty")) r.PrintIfEmpty = Bool(v, n);
            else if (n == QLatin1String("snapToGrid")) r.SnapToGrid = Bool(v, n);
            else if (n == QLatin1String("units")) {
                if (v != QLatin1String("mm"))
                    Fail(QStringLiteral("nepodporované jednotky %1").arg(v.left(20)));
            } else
                r.UnknownAttributes.push_back({a.qualifiedName().toString(), v});
        }
        if (!haveVersion)
            Fail(QStringLiteral("chybí verze předlohy"));
        Children([&] {
            const auto tag = x_.name();
            if (tag == QLatin1String("page")) {
                r.PageLeadingRaw = TakePending();
                ReadPage(r.Page);
                SkipEmpty();
            } else if (tag == QLatin1String("font")) {
                r.FontLeadingRaw = TakePending();
                ReadFont(r.Font);
                SkipEmpty();
            } else if (tag == QLatin1String("band")) {
                ReadBand(r);
            } else {
                pending_ << RawSubtree();
            }
        });
        r.TrailingRaw = TakePending();
    }

    // The end of an element that has no children of its own.
    void SkipEmpty()
    {
        Children([&] { Fail(QStringLiteral("neočekávaný prvek %1").arg(x_.name().toString())); });
    }

    void ReadPage(TRpPageSetup& p)
    {
        TRpLength w = -1, h = -1;
        for (const QXmlStreamAttribute& a : x_.attributes()) {
            const QString n = a.name().toString(), v = a.value().toString();
            if (n == QLatin1String("paper")) {
                p.Paper = v;
                RpPaperSize(v, p.PaperWidth, p.PaperHeight);
            } else if (n == QLatin1String("width")) w = Length(v, n, true);
            else if (n == QLatin1String("height")) h = Length(v, n, true);
            else if (n == QLatin1String("orientation")) {
                if (v == QLatin1String("portrait")) p.Orientation = TRpOrientation::Portrait;
                else if (v == QLatin1String("landscape")) p.Orientation = TRpOrientation::Landscape;
                else Fail(QStringLiteral("neplatná hodnota %1 vlastnosti %2").arg(v.left(40), n));
            } else if (n == QLatin1String("left")) p.LeftMargin = Length(v, n);
            else if (n == QLatin1String("top")) p.TopMargin = Length(v, n);
            else if (n == QLatin1String("right")) p.RightMargin = Length(v, n);
            else if (n == QLatin1String("bottom")) p.BottomMargin = Length(v, n);
            else Fail(QStringLiteral("neznámá vlastnost stránky %1").arg(n.left(40)));
        }
        if (w >= 0) p.PaperWidth = w;
        if (h >= 0) p.PaperHeight = h;
        TRpLength kw = 0, kh = 0;
        if (!RpPaperSize(p.Paper, kw, kh) && (w <= 0 || h <= 0))
            Fail(QStringLiteral("neznámý papír %1 bez rozměrů").arg(p.Paper.left(40)));
    }

    void ReadFont(TRpFont& f)
    {
        for (const QXmlStreamAttribute& a : x_.attributes()) {
            const QString n = a.name().toString(), v = a.value().toString();
            if (n == QLatin1String("family")) f.Family = v;
            else if (n == QLatin1String("size")) {
                bool ok = false;
                f.Size = v.toDouble(&ok);
                if (!ok || !std::isfinite(f.Size) || f.Size <= 0 || f.Size > 500)
                    Fail(QStringLiteral("neplatná hodnota %1 vlastnosti %2").arg(v.left(40), n));
            } else if (n == QLatin1String("bold")) f.Bold = Bool(v, n);
            else if (n == QLatin1String("italic")) f.Italic = Bool(v, n);
            else if (n == QLatin1String("underline")) f.Underline = Bool(v, n);
            else if (n == QLatin1String("color")) {
                if (!prop::ParseColor(v, f.Color))
                    Fail(QStringLiteral("neplatná hodnota %1 vlastnosti %2").arg(v.left(40), n));
            } else if (n == QLatin1String("charset")) {
                // Code pages of old fonts mean nothing to Unicode text.
            } else
                Fail(QStringLiteral("neznámá vlastnost písma %1").arg(n.left(40)));
        }
    }

    void ReadBand(TRpReport& r)
    {
        TRpBandKind kind{};
        const QString kindName = x_.attributes().value(QLatin1String("kind")).toString();
        if (!RpBandKindFromName(kindName, kind))
            Fail(QStringLiteral("neznámý druh pásu %1").arg(kindName.left(40)));
        TRpBand& b = r.AddBand(kind, QString());
        b.LeadingRaw = TakePending();
        for (const QXmlStreamAttribute& a : x_.attributes()) {
            const QString n = a.name().toString(), v = a.value().toString();
            if (n == QLatin1String("kind")) continue;
            if (n == QLatin1String("name")) b.Name = v;
            else if (n == QLatin1String("height")) b.Height = Length(v, n, true);
            else if (n == QLatin1String("enabled")) b.Enabled = Bool(v, n);
            else if (n == QLatin1String("parent")) b.Parent = v;
            else if (n == QLatin1String("dataBand")) b.DataBand = v;
            else if (n == QLatin1String("header")) b.Header = v;
            else if (n == QLatin1String("dataSet")) b.DataSet = v;
            else if (n == QLatin1String("master")) b.Master = v;
            else if (n == QLatin1String("expression")) b.Expression = v;
            else if (n == QLatin1String("newPage")) b.NewPage = Bool(v, n);
            else if (n == QLatin1String("columns")) {
                bool ok = false;
                b.Columns = v.toInt(&ok);
                if (!ok || b.Columns < 1 || b.Columns > 100)
                    Fail(QStringLiteral("neplatná hodnota %1 vlastnosti %2").arg(v.left(40), n));
            } else if (n == QLatin1String("columnGap")) b.ColumnGap = Length(v, n, true);
            else b.UnknownAttributes.push_back({a.qualifiedName().toString(), v});
        }
        Children([&] { ReadElement(b); });
        b.TrailingRaw = TakePending();
    }

    void ReadElement(TRpBand& b)
    {
        const QString tag = x_.name().toString();
        const TRpClassInfo* info = TRpElementRegistry::Instance().Find(tag);
        if (!info) {
            auto u = std::make_unique<TRpUnknownElement>(tag);
            u->LeadingRaw = TakePending();
            // Its name and box, when it has them, for the grey box and FindComponent.
            const auto at = x_.attributes();
            u->Name = at.value(QLatin1String("name")).toString();
            for (auto [n, m] : {std::pair{"left", &TRpElement::Left}, std::pair{"top", &TRpElement::Top},
                                std::pair{"width", &TRpElement::Width}, std::pair{"height", &TRpElement::Height}}) {
                TRpLength l = 0;
                if (RpParseLength(at.value(QLatin1String(n)).toString(), l) && l >= 0)
                    (*u).*m = l;
            }
            u->RawXml = RawSubtree();
            b.Elements.push_back(std::move(u));
            return;
        }
        std::unique_ptr<TRpElement> e = info->Create();
        e->LeadingRaw = TakePending();
        for (const QXmlStreamAttribute& a : x_.attributes()) {
            const QString n = a.name().toString(), v = a.value().toString();
            const TRpProperty* p = info->FindProperty(n);
            if (!p) {
                const auto alias = info->ReadAliases.constFind(n.toLower());
                if (alias != info->ReadAliases.constEnd())
                    p = info->FindProperty(*alias);
            }
            if (p) {
                if (!p->Set(*e, v))
                    Fail(QStringLiteral("neplatná hodnota %1 vlastnosti %2").arg(v.left(40), n));
            } else if (n != QLatin1String("charset")) {
                e->UnknownAttributes.push_back({a.qualifiedName().toString(), v});
            }
        }
        auto* image = dynamic_cast<TRpImage*>(e.get());
        Children([&] {
            if (image && x_.name() == QLatin1String("picture")) {
                const QString data = x_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                --depth_;
                if (x_.hasError())
                    Fail(error::XmlFault(x_));
                // A picture that is not base64 reads as none.
                const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1().trimmed(),
                                                                    QByteArray::AbortOnBase64DecodingErrors);
                image->Picture = decoded ? *decoded : QByteArray();
            } else {
                e->InnerRaw << TakePending();
                e->InnerRaw << RawSubtree();
            }
        });
        e->InnerRaw << TakePending();
        b.Elements.push_back(std::move(e));
    }

    // Names must be unique identifiers (ignoring case): mend those that are not.
    void MendNames(TRpReport& r)
    {
        QSet<QString> seen;
        const auto mend = [&](QString& name, const QString& className) {
            const QString key = name.toLower();
            if (RpIsIdentifier(name) && !seen.contains(key)) {
                seen.insert(key);
                return;
            }
            const QString old = name;
            QString base = RpIsIdentifier(name) ? name : className.mid(1);
            QString n = base;
            for (int i = 2; seen.contains(n.toLower()); ++i)
                n = base + QString::number(i);
            name = n;
            seen.insert(n.toLower());
            if (mends_)
                mends_->append(QStringLiteral("Název „%1“ byl změněn na „%2“.").arg(old, n));
        };
        for (auto& b : r.Bands) {
            mend(b->Name, QStringLiteral("TRpBand"));
            for (auto& e : b->Elements)
                mend(e->Name, QStringLiteral("T") + e->ClassId());
        }
    }

    const QString& text_;
    QXmlStreamReader x_;
    QStringList* mends_;
    QStringList pending_;
    qint64 lastEnd_ = 0;
    int depth_ = 0;
};

// --- writer ---------------------------------------------------------------------------------

QString Escape(const QString& s)
{
    // Most values have nothing to escape: they are shared as they are.
    if (std::none_of(s.begin(), s.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return u == '&' || u == '<' || u == '>' || u == '"' || u == '\n' || u == '\r' || u == '\t';
        }))
        return s;
    QString r;
    r.reserve(s.size());
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&': r += QLatin1String("&amp;"); break;
        case '<': r += QLatin1String("&lt;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        case '"': r += QLatin1String("&quot;"); break;
        case '\n': r += QLatin1String("&#10;"); break;
        case '\r': r += QLatin1String("&#13;"); break;
        case '\t': r += QLatin1String("&#9;"); break;
        default: r += c;
        }
    }
    return r;
}

class TWriter {
public:
    QString out;

    void Raw(const QStringList& raw, int depth)
    {
        for (const QString& r : raw)
            out += Indent(depth) + r + QLatin1Char('\n');
    }

    // "<tag a="1" …" wrapped before an attribute that would pass the wrap column.
    // Written straight into out, counting the length of the line begun.
    void Open(int depth, const QString& tag, const std::vector<std::pair<QString, QString>>& attrs)
    {
        Spaces(depth * 2);
        out += QLatin1Char('<');
        out += tag;
        const qsizetype cont = depth * 2 + 1 + tag.size() + 1;
        qsizetype line = cont - 1;
        bool first = true;
        for (const auto& [n, v] : attrs) {
            const QString value = Escape(v);
            const qsizetype a = n.size() + 2 + value.size() + 1;
            if (!first && line + 1 + a > kWrapColumn) {
                out += QLatin1Char('\n');
                Spaces(cont);
                line = cont + a;
            } else {
                out += QLatin1Char(' ');
                line += 1 + a;
            }
            out += n;
            out += QLatin1String("=\"");
            out += value;
            out += QLatin1Char('"');
            first = false;
        }
    }

    void Spaces(qsizetype n)
    {
        for (qsizetype i = 0; i < n; ++i)
            out += QLatin1Char(' ');
    }

    static QString Indent(int depth) { return QString(depth * 2, QLatin1Char(' ')); }
};

void Add(std::vector<std::pair<QString, QString>>& a, const QString& n, const QString& v) { a.emplace_back(n, v); }

void WriteElement(TWriter& w, const TRpElement& e)
{
    w.Raw(e.LeadingRaw, 2);
    if (const auto* u = dynamic_cast<const TRpUnknownElement*>(&e)) {
        w.out += TWriter::Indent(2) + u->RawXml + QLatin1Char('\n');
        return;
    }
    const TRpClassInfo* info = TRpElementRegistry::Instance().Find(e.ClassId());
    std::vector<std::pair<QString, QString>> attrs;
    if (info)
        for (const TRpProperty& p : info->Properties) {
            const QString v = p.Get(e);
            if (!v.isNull() && (p.Always || v != p.Default))
                Add(attrs, p.Name, v);
        }
    for (const TRpAttribute& a : e.UnknownAttributes)
        Add(attrs, a.Name, a.Value);
    w.Open(2, e.ClassId(), attrs);
    const auto* image = dynamic_cast<const TRpImage*>(&e);
    const bool picture = image && !image->Picture.isEmpty();
    if (!picture && e.InnerRaw.isEmpty()) {
        w.out += QStringLiteral("/>\n");
        return;
    }
    w.out += QStringLiteral(">\n");
    if (picture)
        w.out += TWriter::Indent(3) + QStringLiteral("<picture>") + QString::fromLatin1(image->Picture.toBase64())
                 + QStringLiteral("</picture>\n");
    w.Raw(e.InnerRaw, 3);
    w.out += TWriter::Indent(2) + QStringLiteral("</") + e.ClassId() + QStringLiteral(">\n");
}

void WriteBand(TWriter& w, const TRpBand& b)
{
    w.Raw(b.LeadingRaw, 1);
    std::vector<std::pair<QString, QString>> a;
    Add(a, "kind", RpBandKindName(b.Kind));
    Add(a, "name", b.Name);
    switch (b.Kind) {
    case TRpBandKind::Child:
        Add(a, "parent", b.Parent);
        break;
    case TRpBandKind::GroupHeader:
        Add(a, "dataBand", b.DataBand);
        Add(a, "expression", b.Expression);
        Add(a, "newPage", prop::BoolText(b.NewPage));
        break;
    case TRpBandKind::GroupFooter:
        Add(a, "header", b.Header);
        break;
    case TRpBandKind::SubDetail:
        Add(a, "dataSet", b.DataSet);
        if (!b.Master.isEmpty())
            Add(a, "master", b.Master);
        break;
    case TRpBandKind::Detail:
        if (b.Columns != 1)
            Add(a, "columns", QString::number(b.Columns));
        if (b.ColumnGap != 0)
            Add(a, "columnGap", RpLengthText(b.ColumnGap));
        break;
    default:
        break;
    }
    Add(a, "height", RpLengthText(b.Height));
    if (!b.Enabled)
        Add(a, "enabled", prop::BoolText(false));
    for (const TRpAttribute& u : b.UnknownAttributes)
        Add(a, u.Name, u.Value);
    w.Open(1, QStringLiteral("band"), a);
    if (b.Elements.empty() && b.TrailingRaw.isEmpty()) {
        w.out += QStringLiteral("/>\n");
        return;
    }
    w.out += QStringLiteral(">\n");
    for (const auto& e : b.Elements)
        WriteElement(w, *e);
    w.Raw(b.TrailingRaw, 2);
    w.out += TWriter::Indent(1) + QStringLiteral("</band>\n");
}

} // namespace

std::unique_ptr<TRpReport> TRpTemplateIO::Parse(const QByteArray& data, const QString& fileName, QStringList* mends)
{
    const auto fail = [&](const TFault& f) {
        return ERpError(QStringLiteral("Předlohu sestavy %1 nelze načíst: %2 (řádek %3, sloupec %4).")
                            .arg(fileName, f.Reason)
                            .arg(f.Line)
                            .arg(f.Column));
    };
    if (data.size() > kMaxBytes)
        throw fail({QStringLiteral("soubor je větší než 8 MB")});
    const QString text = QString::fromUtf8(data);
    TReader reader(text, mends);
    try {
        return reader.Run();
    } catch (const TFault& f) {
        throw fail(f);
    }
}

std::unique_ptr<TRpReport> TRpTemplateIO::Read(const QString& path, QStringList* mends)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ERpError(QStringLiteral("Předlohu sestavy %1 nelze načíst: %2 (řádek %3, sloupec %4).")
                           .arg(path, error::FileFault(f))
                           .arg(0)
                           .arg(0));
    if (f.size() > kMaxBytes)
        throw ERpError(QStringLiteral("Předlohu sestavy %1 nelze načíst: %2 (řádek %3, sloupec %4).")
                           .arg(path, QStringLiteral("soubor je větší než 8 MB"))
                           .arg(1)
                           .arg(1));
    return Parse(f.read(kMaxBytes + 1), path, mends);
}

QByteArray TRpTemplateIO::Write(const TRpReport& r)
{
    TWriter w;
    w.out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    w.Raw(r.PrologRaw, 0);
    std::vector<std::pair<QString, QString>> a;
    Add(a, "version", QString::number(kVersion));
    if (!r.Title.isEmpty())
        Add(a, "title", r.Title);
    if (!r.DataSet.isEmpty())
        Add(a, "dataSet", r.DataSet);
    if (r.PrintIfEmpty)
        Add(a, "printIfEmpty", prop::BoolText(true));
    if (r.SnapToGrid)
        Add(a, "snapToGrid", prop::BoolText(true));
    Add(a, "units", QStringLiteral("mm"));
    for (const TRpAttribute& u : r.UnknownAttributes)
        Add(a, u.Name, u.Value);
    w.Open(0, QStringLiteral("report"), a);
    w.out += QStringLiteral(">\n");

    w.Raw(r.PageLeadingRaw, 1);
    a.clear();
    const TRpPageSetup& p = r.Page;
    Add(a, "paper", p.Paper);
    TRpLength kw = 0, kh = 0;
    if (!RpPaperSize(p.Paper, kw, kh) || kw != p.PaperWidth || kh != p.PaperHeight) {
        Add(a, "width", RpLengthText(p.PaperWidth));
        Add(a, "height", RpLengthText(p.PaperHeight));
    }
    Add(a, "orientation", p.Orientation == TRpOrientation::Portrait ? QStringLiteral("portrait") : QStringLiteral("landscape"));
    Add(a, "left", RpLengthText(p.LeftMargin));
    Add(a, "top", RpLengthText(p.TopMargin));
    Add(a, "right", RpLengthText(p.RightMargin));
    Add(a, "bottom", RpLengthText(p.BottomMargin));
    w.Open(1, QStringLiteral("page"), a);
    w.out += QStringLiteral("/>\n");

    w.Raw(r.FontLeadingRaw, 1);
    a.clear();
    Add(a, "family", r.Font.Family);
    Add(a, "size", prop::DoubleText(r.Font.Size));
    if (r.Font.Bold) Add(a, "bold", prop::BoolText(true));
    if (r.Font.Italic) Add(a, "italic", prop::BoolText(true));
    if (r.Font.Underline) Add(a, "underline", prop::BoolText(true));
    if (r.Font.Color != kRpBlack) Add(a, "color", prop::ColorText(r.Font.Color));
    w.Open(1, QStringLiteral("font"), a);
    w.out += QStringLiteral("/>\n");

    for (const auto& b : r.Bands)
        WriteBand(w, *b);
    w.Raw(r.TrailingRaw, 1);
    w.out += QStringLiteral("</report>\n");
    return w.out.toUtf8();
}

void TRpTemplateIO::Save(const TRpReport& report, const QString& path)
{
    QString why;
    if (!file::WriteFileReplacing(path, Write(report), &why))
        throw ERpError(QStringLiteral("Předlohu sestavy %1 nelze uložit: %2").arg(path, why));
}

void TRpTemplateIO::SaveScratch(const TRpReport& report, const QString& path)
{
    QString why;
    if (!file::WriteScratchFile(path, Write(report), &why))
        throw ERpError(QStringLiteral("Předlohu sestavy %1 nelze uložit: %2").arg(path, why));
}

} // namespace orbela::report
