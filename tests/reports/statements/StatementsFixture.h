#pragma once
// A double-entry firm with a chart of 40 synthetic and analytic accounts of
// every type, and three statements beside the one a test writes ("T01"):
// "V01" with rows of "Spec" letters A and B and one without a letter, "V02" and the id
// "X'1". Rows are written and read back through the other station's
// connection; the statement is recalculated as the statement-formulas window
// does it (period 0, the statement id, the in-thousands setting).

#include "ledger/LedgerFixture.h"

#include "lib/table/FTable.h"
#include "reports/statements/Vykaz.h"

#include <QStringList>
#include <optional>
#include <string>

namespace orbela::test {

class StatementsFixture : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        if (HasFatalFailure())
            return;
        Connect("P");
        struct TAccount {
            const char* ucet;
            const char* typ;
            double psmd, psd, obratMD, obratD;
        };
        // The accounts the formulas read; the others only fill the chart.
        const TAccount accounts[] = {
            {"211", "A", 1000, 0, 500, 300},      {"311", "A", 12345678, 0, 1000, 400},
            {"311001", "A", 100, 0, 0, 0},        {"311002", "A", 200, 0, 0, 0},
            {"312", "A", 1000, 0, 0, 0},          {"313", "A", 2000, 0, 0, 0},
            {"314", "A", 4000, 0, 0, 0},          {"315", "A", 8000, 0, 0, 0},
            {"315001", "A", 300, 0, 0, 0},        {"315002", "A", 400, 0, 0, 0},
            {"316", "A", 16000, 0, 0, 0},         {"321", "P", 0, 5000, 1000, 3000},
            {"321001", "P", 0, 700, 0, 0},        {"395", "R", 0, 100, 20, 50},
            {"501", "N", 0, 0, 700, 0},           {"601", "V", 0, 0, 0, 900},
        };
        for (const TAccount& a : accounts)
            Other("INSERT INTO %1.Lrozvrh(Ucet, Nazev, TypUctu, PSMD, PSD, ObratMD, ObratD)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {a.ucet, QStringLiteral("Účet %1").arg(a.ucet), a.typ, a.psmd, a.psd, a.obratMD, a.obratD});
        for (const char* ucet : {"013", "021", "022", "031", "042", "052", "061", "081", "082", "111", "112", "121",
                                 "221", "231", "241", "331", "336", "341", "343", "401", "411", "431", "518", "521"})
            Other("INSERT INTO %1.Lrozvrh(Ucet, Nazev, TypUctu, PSMD, ObratMD) VALUES (?, 'Jiný účet', 'A', 1, 1)",
                  {ucet});
        // Hodnota of V01: RA5 1, RA6 2, RA7 4, RA10 8, RA11 16, RB7 100, RB8 200,
        // R12 32 (previous 64).
        Rows("V01", {{5, "A", "", 1}, {6, "A", "", 2}, {7, "A", "", 4}, {10, "A", "", 8}, {11, "A", "", 16},
                     {7, "B", "", 100}, {8, "B", "", 200}, {12, "", "", 32, 64}});
        Rows("V02", {{1, "", "", 1000}});
    }

    struct TRow {
        int radek;
        const char* specLetter;
        const char* vzorec;
        std::optional<double> hodnota = {};
        std::optional<double> minula = {};
    };
    // Replaces the statement's rows.
    void Rows(const QString& id, const std::vector<TRow>& rows)
    {
        Other("DELETE FROM %1.LAlgorit WHERE VykazId = ?", {id});
        for (const TRow& r : rows)
            Other("INSERT INTO %1.LAlgorit(Obdobi, VykazId, Radek, Spec, Vzorec, Hodnota, MinulaHodnota)"
                  " VALUES (0, ?, ?, ?, ?, ?, ?)",
                  {id, r.radek, r.specLetter, r.vzorec, r.hodnota ? QVariant(*r.hodnota) : QVariant(),
                   r.minula ? QVariant(*r.minula) : QVariant()});
    }
    // "Hodnota" of each row of the statement in key order, "-" for an empty one.
    std::string Values(const QString& id)
    {
        QStringList values;
        OtherDb();
        db::TStmt st(*other->session,
                     QStringLiteral("SELECT Hodnota FROM \"%1\".LAlgorit WHERE VykazId = ? ORDER BY Radek, Spec")
                         .arg(other->db->EnsureAttached()));
        st.Bind(1, id);
        while (st.Step())
            values << (st.IsNull(0) ? QStringLiteral("-") : QString::number(st.Double(0), 'f', 2));
        return values.join(QLatin1Char(' ')).toStdString();
    }
    // The bookmark of a stored row.
    db::TBookmark Bookmark(const QString& id, int radek, const QString& specLetter = QStringLiteral(""))
    {
        return QByteArray::number(
            OtherValue("SELECT _rid FROM %1.LAlgorit WHERE VykazId = ? AND Radek = ? AND Spec = ?", {id, radek, specLetter})
                .toLongLong());
    }

    struct TRecalc {
        bool ok = false;
        std::string warnings;
        db::TBookmark bookmark = "unchanged";
    };
    // RecalcVykaz as the statement-formulas window calls it; the box it shows
    // is answered.
    TRecalc Recalc(const QString& id, bool thousands = false, bool expectBox = false)
    {
        if (expectBox)
            boxes.Expect(ui::IDOK);
        TRecalc r;
        QStringList warnings;
        r.ok = reports::RecalcVykaz(0, id, thousands, warnings, r.bookmark);
        r.warnings = warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(boxes.Busy());
        EXPECT_FALSE(session->InTransaction());
        EXPECT_EQ(reports::CurrentStatement(), nullptr);
        return r;
    }
    // The text of the last box shown, or empty when none was shown since `before`.
    std::string BoxSince(size_t before) const
    {
        return boxes.Shown().size() > before ? boxes.Shown().back().text.toStdString() : std::string();
    }
};

} // namespace orbela::test
