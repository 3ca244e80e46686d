// Two stations as real processes of this test program on one single-entry
// firm, each in random rounds on its own documents: new cash documents under
// the next numbers of one series and new items of one bank statement (some
// paying a receivable or a payable), their amounts edited, some deleted,
// every save tried again on a locked file or after the offer of the next
// number. Then every running total is what the rebuild gives, and no
// designation was reported to two users.
//
// ORBELA_STATIONS_ROUNDS (rounds per station) and ORBELA_STATIONS_SEEDS
// (comma-separated) run it longer than the default.
#include "ledger/rebuild/BooksStation.h"
#include "ledger/rebuild/RebuildFixture.h"

#include <QMap>
#include <QSet>
#include <cstdio>

using namespace orbela;
using namespace orbela::test;
using namespace orbela::test::books;

namespace {

class BooksStations : public RebuildFixture {
protected:
    static int Rounds()
    {
        const QByteArray given = qgetenv("ORBELA_STATIONS_ROUNDS");
        return given.isEmpty() ? 40 : given.toInt();
    }
    static QList<quint32> Seeds()
    {
        QList<quint32> seeds;
        for (const QString& s : QString::fromUtf8(qgetenv("ORBELA_STATIONS_SEEDS")).split(',', Qt::SkipEmptyParts))
            seeds << s.toUInt();
        return seeds.isEmpty() ? QList<quint32>{7} : seeds;
    }
};

TEST_F(BooksStations, TwoStationsSavingOnOneStatementAndOneCashSeriesKeepEveryTotalAndNumber)
{
    Open();
    NewStatement("b0001");
    const bool trace = qEnvironmentVariableIsSet("ORBELA_STATIONS_TRACE");
    // The designation each station was shown on each row it saved; the rows
    // it deleted since.
    QMap<qint64, QString> shown;
    QSet<qint64> deleted;
    for (const quint32 seed : Seeds()) {
        SCOPED_TRACE(seed);
        TBooksStation one, two;
        QString error;
        ASSERT_TRUE(one.Start("one", programDir, dataRoot, firmRoot, tmp.file("one.sqlite"), error)) << error.toStdString();
        ASSERT_TRUE(two.Start("two", programDir, dataRoot, firmRoot, tmp.file("two.sqlite"), error)) << error.toStdString();
        const QString rounds = QString::number(Rounds());
        one.Send(QStringLiteral("loop %1 %2 b 0001").arg(2 * seed).arg(rounds));
        two.Send(QStringLiteral("loop %1 %2 b 0001").arg(2 * seed + 1).arg(rounds));
        for (auto [station, name] : {std::pair{&one, "one"}, std::pair{&two, "two"}}) {
            for (QString line = station->Line(280000);; line = station->Line(280000)) {
                if (trace)
                    std::printf("%s %s\n", name, qPrintable(line));
                const qint64 rid = line.section(' ', 2, 2).toLongLong();
                if (line.startsWith("cash ")) {
                    EXPECT_FALSE(shown.contains(rid)) << rid;
                    shown[rid] = line.section(' ', 1, 1);
                } else if (line.startsWith("deleted ")) {
                    EXPECT_EQ(shown.value(rid).toStdString(), line.section(' ', 1, 1).toStdString());
                    deleted << rid;
                } else {
                    EXPECT_TRUE(line.startsWith("done")) << name << ": " << line.toStdString();
                    RecordProperty(QStringLiteral("station %1 seed %2").arg(name).arg(seed).toStdString(),
                                   line.toStdString());
                    break;
                }
            }
        }
    }
    // The rows stored are those the stations saved and kept, each under the
    // designation its station was shown: no two users were told one number.
    QStringList kept;
    for (auto it = shown.begin(); it != shown.end(); ++it)
        if (!deleted.contains(it.key()))
            kept << QStringLiteral("%1|%2").arg(it.key()).arg(it.value());
    EXPECT_EQ(Query("SELECT _rid, Doklad FROM " + ledger::StoredTableName(Pokl()) + " ORDER BY _rid").toStdString(),
              kept.join('\n').toStdString());
    // Every total, the statement's sums and the journal are what the rebuild gives.
    const std::string saved = Book();
    Maintenance();
    EXPECT_EQ(Book(), saved);
}

} // namespace
