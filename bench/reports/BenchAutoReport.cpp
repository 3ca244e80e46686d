// The automatic report builder.
//
// BM_AutoReport/orbela: laying out and saving the template of a 20-column grid
// transcript (column fitting, page header, detail, sums) with the engine's fixed
// measurer; BM_AutoReport/raw: writing the same XML text with QXmlStreamWriter
// alone into a file of the same folder. Their ratio is the cost of laying out
// and of the model's writer over the bare text.

#include "reports/builder/AutoReport.h"

#include "BenchCommon.h"

#include "platform/report/RpMeasurer.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

using namespace orbela;

namespace {

// GridData and GridColumns both build the names Sloupec1 to Sloupec20 from this count, so each
// grid column has a dataset field of the same name.
constexpr int kColumns = 20;

// The dataset gets field names and descriptions but no rows here, so the builder has only labels,
// widths, formats and alignments to lay out.
std::unique_ptr<report::TRpMemDataset> GridData()
{
    QStringList names;
    for (int i = 1; i <= kColumns; ++i)
        names << QStringLiteral("Sloupec%1").arg(i);
    auto ds = std::make_unique<report::TRpMemDataset>(QStringLiteral("Opis"), names);
    for (int i = 0; i < kColumns; ++i) {
        report::TRpFieldInfo f;
        f.Name = names[i];
        f.Label = QStringLiteral("Sloupec %1").arg(i + 1);
        // Widths cycle from 4 to 9, so column fitting meets unequal columns: i = 0 gives 4, i = 5
        // gives 9 and i = 6 gives 4 again.
        f.Width = 4 + i % 6;
        // Every fourth column is numeric: i = 3, 7, 11, 15 and 19, that is Sloupec4 to Sloupec20
        // in steps of four.
        if (i % 4 == 3) {
            f.Type = QMetaType::Double;
            f.Format = QStringLiteral("#,##0.00");
            f.Alignment = report::TRpAlignment::Right;
        }
        ds->SetFieldInfo(i, f);
    }
    return ds;
}

std::vector<reports::TGridColumn> GridColumns()
{
    std::vector<reports::TGridColumn> c;
    for (int i = 1; i <= kColumns; ++i)
        c.push_back({QStringLiteral("Sloupec%1").arg(i), 1.0});
    return c;
}

// The folder is made on the first call and kept, so both benchmarks write to the same place and
// the ratio doesn't depend on the disk used.
const QString& Folder()
{
    static const QString f = BenchRunFolder(QStringLiteral("autoreport"));
    return f;
}

void BM_AutoReport(benchmark::State& state)
{
    report::TRpFixedMeasurer m;
    // The setter stores a pointer to a local object, so the previous measurer has to be put back
    // before this function returns.
    report::IRpTextMeasurer* previous = report::RpSetTextMeasurer(&m);
    const auto ds = GridData();
    const auto columns = GridColumns();
    const QString path = Folder() + QStringLiteral("/_1.qr2");
    for (auto _ : state)
        reports::BuildGridReport(path, *ds, columns, QStringLiteral("Opis"), QStringLiteral("Všechny záznamy"));
    report::RpSetTextMeasurer(previous);
}

// The saved template as reader tokens, to be written again as they are.
struct TToken {
    QXmlStreamReader::TokenType Type;
    QString Name;
    QXmlStreamAttributes Attributes;
    QString Text;
};

// The template is built and read into memory once, before the timed loop, so an iteration pays
// only for opening the file, writing the tokens and closing it.
void BM_AutoReport_raw(benchmark::State& state)
{
    report::TRpFixedMeasurer m;
    report::IRpTextMeasurer* previous = report::RpSetTextMeasurer(&m);
    const QString source = Folder() + QStringLiteral("/_source.qr2");
    reports::BuildGridReport(source, *GridData(), GridColumns(), QStringLiteral("Opis"),
                             QStringLiteral("Všechny záznamy"));
    report::RpSetTextMeasurer(previous);
    std::vector<TToken> tokens;
    {
        QFile f(source);
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the template was not written");
            return;
        }
        QXmlStreamReader r(&f);
        // atEnd also turns true after a parse error, so a damaged file ends the loop instead of
        // hanging it.
        while (!r.atEnd()) {
            const auto t = r.readNext();
            // Character data is passed over, including the line breaks and indents between
            // elements; setAutoFormatting makes new ones on writing. The document start and end
            // are left out too, because the timed loop writes its own.
            if (t == QXmlStreamReader::StartElement || t == QXmlStreamReader::EndElement
                || t == QXmlStreamReader::Comment)
                tokens.push_back({t, r.name().toString(), r.attributes(), r.text().toString()});
        }
    }
    const QString path = Folder() + QStringLiteral("/_2.qr2");
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            break;
        // The writer refers to the file, so it is declared after it and destroyed before it.
        QXmlStreamWriter w(&f);
        w.setAutoFormatting(true);
        w.writeStartDocument();
        for (const TToken& t : tokens) {
            if (t.Type == QXmlStreamReader::StartElement) {
                w.writeStartElement(t.Name);
                w.writeAttributes(t.Attributes);
            } else if (t.Type == QXmlStreamReader::EndElement) {
                w.writeEndElement();
            } else {
                w.writeComment(t.Text);
            }
        }
        w.writeEndDocument();
        // Flushing hands the buffered text to the system inside the timed part, so the writing
        // itself is counted.
        f.flush();
    }
}

} // namespace

BENCHMARK(BM_AutoReport)->Name("BM_AutoReport/orbela")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoReport_raw)->Name("BM_AutoReport/raw")->Unit(benchmark::kMicrosecond);
