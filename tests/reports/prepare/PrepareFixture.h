#pragma once
// A firm "ALFA" with the ledger module, definitions written into a report
// group of a temporary data root, a window that publishes an invoice table
// (with marks), scripted boxes and questions, and the prepared pages read back
// as text.

#include "ledger/codelists/CodeListsFixture.h"

#include "data/forms/FormRegistry.h"
#include "data/paths/Paths.h"
#include "lib/table/FTable.h"
#include "lib/table/MarkedRows.h"
#include "platform/db/Table.h"
#include "platform/report/ReportDesignerDialogCore.h"
#include "platform/report/RpEnvironment.h"
#include "platform/report/RpMeasurer.h"
#include "reports/defs/InstallReportsCore.h"
#include "reports/defs/ReportRec.h"
#include "reports/prepare/ReportAsk.h"
#include "reports/prepare/ReportPrepare.h"
#include "reports/prepare/ReportTables.h"
#include "shell/startup/MainOptions.h"

#include <QDir>
#include <QFile>

namespace orbela::test {

class PrepareFixture : public CodeListsFixture {
protected:
    static inline const QString kGroup = QStringLiteral("Test");

    void SetUp() override
    {
        CodeListsFixture::SetUp();
        Connect();
        reports::InstallReportsCore();
        report::RpSetSpoolDir(tmp.file("spool"));
        previousMeasurer = report::RpSetTextMeasurer(&measurer);
        reports::ReportAsk() = {};
        QDir().mkpath(data::ReportsDir() + "/" + kGroup + "/Predlohy");
        QDir().mkpath(data::ProcessWorkDir());
    }
    void TearDown() override
    {
        records.clear();
        window.reset();
        invoices.reset();
        reports::ReportAsk() = {};
        reports::SetReportDesignerDialog(nullptr);
        report::RpSetTextMeasurer(previousMeasurer);
        report::RpSetSpoolDir(QString());
        CodeListsFixture::TearDown();
    }

    // A definition of the test group; its record.
    reports::TReportRec& Definition(const QString& fileName, const QString& text)
    {
        QFile f(data::ReportsDir() + "/" + kGroup + "/" + fileName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        records.push_back(std::make_unique<reports::TReportRec>(kGroup, fileName));
        return *records.back();
    }
    // A template of the test group ("Predlohy").
    void Template(const QString& fileName, const QString& xml)
    {
        QFile f(data::ReportsDir() + "/" + kGroup + "/Predlohy/" + fileName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
    }

    // A delivered definition, copied with its group's templates into the data root.
    reports::TReportRec& Delivered(const QString& group, const QString& fileName)
    {
        const QString from = QStringLiteral(ORBELA_SOURCE_DIR "/reports/delivered/Sestavy/") + group;
        const QString to = data::ReportsDir() + "/" + group;
        QDir().mkpath(to + "/Predlohy");
        QFile::copy(from + "/" + fileName, to + "/" + fileName);
        for (const QString& t : QDir(from + "/Predlohy").entryList(QDir::Files))
            QFile::copy(from + "/Predlohy/" + t, to + "/Predlohy/" + t);
        records.push_back(std::make_unique<reports::TReportRec>(group, fileName));
        EXPECT_TRUE(QFile::exists(records.back()->GetPath())) << fileName.toStdString();
        return *records.back();
    }
    // The text items of an element over all pages as "x,y text".
    static QStringList Placed(const report::TRpPreparedReport& prepared, const QString& element)
    {
        auto& p = const_cast<report::TRpPreparedReport&>(prepared);
        QStringList out;
        for (int i = 0; i < p.PageCount(); ++i)
            for (const report::TRpItem& item : p.Page(i)->Items)
                if (item.Element == element && item.Kind == report::TRpItemKind::Text)
                    out << QStringLiteral("%1:%2,%3 %4")
                               .arg(i + 1)
                               .arg(report::RpLengthText(item.X), report::RpLengthText(item.Y), item.Text);
        return out;
    }

    // An address written behind the module's back.
    void Address(const QString& firma, const QString& nazev, const QString& titul = {},
                 const QString& krestni = {}, const QString& prijmeni = {}, const QString& za = {},
                 const QString& misto = {})
    {
        Other("INSERT INTO %1.LAdresy(Firma, Nazev, Titul, KrestniJmeno, Prijmeni, ZaPrijmenim, Misto)"
              " VALUES (?, ?, ?, ?, ?, ?, ?)",
              {firma, nazev, titul, krestni, prijmeni, za, misto});
    }
    // An issued invoice, or with agenda "PF" a received one.
    void Invoice(const QString& cislo, const QString& datum, double celkem, const QString& agenda = "VF")
    {
        Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, Agenda, Datum, Celkem) VALUES (?, ?, ?, ?, ?)",
              {agenda == "VF" ? "FV" : "FP", cislo, agenda, datum, celkem});
    }
    lib::TFTable& OpenAddresses()
    {
        auto& t = dmL->taAdresy();
        if (!t.Active())
            t.Open();
        t.Refresh();
        return t;
    }

    // The invoice window: its table "taFaktury" on "Lpz.DB", published.
    lib::TFTable& OpenInvoiceWindow()
    {
        invoices = std::make_unique<lib::TFTable>(*session);
        invoices->Name = "taFaktury";
        invoices->SetDatabase(&dmL->dbS());
        invoices->SetTableName("Lpz.DB");
        invoices->Open();
        data::TFormEntry entry;
        entry.ClassName = "TfmLFakVyd";
        entry.Tables = {{"taFaktury", invoices.get()}};
        window = std::make_unique<data::TFormPublication>(std::move(entry));
        return *invoices;
    }
    // Marks the records of the table whose field has one of the values.
    static void Mark(lib::TFTable& t, const QString& field, const QStringList& values)
    {
        for (t.First(); !t.Eof(); t.Next())
            if (values.contains(t.FieldByName(field).AsString()))
                t.MarkedRows().SetCurrentMarked(true);
    }

    // Runs the prepared report through the process's dialog; the text items
    // of a band kind ("detail", "subDetail", …; empty: all) as "element=text".
    QStringList Run(reports::TReportRec& rec, const QString& band = "detail")
    {
        const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
        if (!prepared)
            return {"<no report>"};
        QStringList out;
        for (int p = 0; p < prepared->PageCount(); ++p)
            for (const report::TRpItem& i : prepared->Page(p)->Items)
                if (i.Kind == report::TRpItemKind::Text && (band.isEmpty() || report::RpBandKindName(i.Band) == band))
                    out << i.Element + "=" + QString(i.Text).remove('\r').replace('\n', '|');
        return out;
    }
    // The values of a field over the whole dataset, in its order.
    static QStringList Column(db::TDataSet& ds, const QString& field)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(field).AsString();
        return out;
    }
    // A table's state as a report must leave it.
    static QString State(db::TDataSet& t)
    {
        return QStringLiteral("%1|%2|%3").arg(t.Filter()).arg(t.Filtered()).arg(t.ControlsDisabled());
    }

    report::TRpFixedMeasurer measurer;
    report::IRpTextMeasurer* previousMeasurer = nullptr;
    std::vector<std::unique_ptr<reports::TReportRec>> records;
    std::unique_ptr<lib::TFTable> invoices;
    std::unique_ptr<data::TFormPublication> window;
};

} // namespace orbela::test
