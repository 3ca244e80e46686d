/*
 * The constructor does all the work: it fills a memory dataset, adds it to the resolver, then lays
 * out the report. Report and fields refer to the dataset and its columns by text, so those names
 * must agree throughout. The struct owns the dataset, and the resolver is given a plain pointer to
 * it.
 */
#pragma once
// A list report over a memory dataset for preview and print tests: a page
// header with the page number, a detail of 4 mm (67 rows an A4 page) with a
// text and an amount. 20,100 rows make 300 pages.

#include "platform/report/RpDataset.h"
#include "platform/report/RpModel.h"

#include <memory>

namespace orbela::test {

struct TRpLongReport {
    std::unique_ptr<report::TRpReport> Report = std::make_unique<report::TRpReport>();
    std::unique_ptr<report::TRpMemDataset> Data;
    report::TRpDatasetResolver Resolver;

    // Lengths are in hundredths of a millimetre: A4's 297 mm less two 10 mm margins and the 8 mm
    // header leaves 269 mm, room for 67 details of 4 mm. Changing a margin or band height can
    // change this count.
    static constexpr int kRowsPerPage = 67;

    explicit TRpLongReport(int rows = 300 * kRowsPerPage, const QString& title = QStringLiteral("Seznam dokladů"))
    {
        using namespace report;
        Data = std::make_unique<TRpMemDataset>(QStringLiteral("Doklady"), QStringList{"Text", "Castka"});
        // Numbering starts at 1, so the second row is "Doklad 2" with 21.0; a row count of zero
        // adds none.
        for (int i = 1; i <= rows; ++i)
            Data->AddRow({QStringLiteral("Doklad %1").arg(i), i * 10.5});
        Resolver.Add(Data.get());
        Report->Title = title;
        Report->DataSet = QStringLiteral("Doklady");
        Report->Page.LeftMargin = Report->Page.TopMargin = Report->Page.RightMargin = Report->Page.BottomMargin = 1000;
        TRpBand& header = Report->AddBand(TRpBandKind::PageHeader, QStringLiteral("ZahlaviStrany"));
        header.Height = 800;
        auto& page = header.Add<TRpExpr>(QStringLiteral("CisloStrany"));
        page.Expression = QStringLiteral("'Strana '+PAGENUMBER");
        page.Width = 4000;
        page.Height = 400;
        TRpBand& detail = Report->AddBand(TRpBandKind::Detail, QStringLiteral("Detail"));
        detail.Height = 400;
        auto& text = detail.Add<TRpDBText>(QStringLiteral("Text"));
        text.DataSet = QStringLiteral("Doklady");
        text.DataField = QStringLiteral("Text");
        text.Width = 6000;
        text.Height = 400;
        auto& amount = detail.Add<TRpDBText>(QStringLiteral("Castka"));
        amount.DataSet = QStringLiteral("Doklady");
        amount.DataField = QStringLiteral("Castka");
        amount.Left = 10000;
        amount.Width = 4000;
        amount.Height = 400;
        amount.Alignment = TRpAlignment::Right;
        amount.Format = QStringLiteral("#,##0.00");
    }
};

} // namespace orbela::test
