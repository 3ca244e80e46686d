// The messages window: its settings, following the window the user works in
// (by keys), and going to a message's record — in the journal window, in a
// window with a header and items, and for records that are gone.

#include "AgendaWindowFixture.h"
#include "FakeDocuments.h"

#include "agendas/ui/TfmCDenik.h"
#include "agendas/ui/TfmLsysMsg.h"
#include "data/global/TableNames.h"
#include "lib/utils/BookmarkText.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/Openers.h"
#include "shell/forms/RootForm.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <sqlite3.h>

#include <cstdlib>
#include <functional>

namespace orbela::test {
namespace {

using agendas::TfmCDenik;
using agendas::TfmLsysMsg;

// The messages window that also reaches the stand-in of the bank statements,
// which the program's dispatch tables leave out.
class TfmTestMsg : public TfmLsysMsg {
    Q_OBJECT
public:
    // Answers for the bank statements itself: known tells the caller that the class can be
    // reached, and the form is taken from the registry once the opener has run. Any other class
    // name goes to the inherited dispatch unchanged.
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) override
    {
        if (className == "TfmLBanka") {
            known = true;
            wasOpen = shell::OpenLBanka();
            return shell::AsForm(shell::FormRegistry().Instance(className));
        }
        return TfmLsysMsg::OpenFormByClassName(className, wasOpen, known, open);
    }
};

// Gives the tests three journal rows (b0001, p0001 and p0002), a way to store messages that point
// at them, and readers for what the window lists, where the journal stands and which SQL a step
// runs. The window and the tests work on the same taMsg and taDenik tables, so a filter or a
// cursor set by one is seen by the other.
class MsgWindow : public AgendaWindowFixture {
protected:
    void SetUp() override
    {
        AgendaWindowFixture::SetUp();
        RegisterFakeDocuments();
        // Registered under the program's own class name and before a test opens the window, so
        // that the usual opener creates the test's subclass.
        shell::FormRegistry().Register("TfmLsysMsg", &shell::CreateFormInto<TfmTestMsg>);
        OpenFirm("J");
        JournalRow("b", "0001", "B", "TR", 70);
        JournalRow("p", "0001", "P", "TR", 100);
        JournalRow("p", "0002", "P", "NA", 40);
    }
    // A stored message, its text the label the tests find it by.
    void Message(const QString& formClass, const QString& table, const QString& bookmark, int typ,
                 const QString& label, const QString& field = {})
    {
        // The counter becomes the day of the time stamp, so each message is newer than the one
        // before: the first gets 2026-03-01, the second 2026-03-02. The pattern has room for one
        // digit, which allows nine messages in a test. The lists show the newest first, so a later
        // message stands above an earlier one.
        session->ExecSQL(QStringLiteral("INSERT INTO %1(FormClass, Bookmark, Kod, Zmeneno, FormCaption, Typ, Text,"
                                        " TableName, FieldName, Valid) VALUES (?, ?, 'W001', ?, '', ?, ?, ?, ?, 1)")
                             .arg(ledger::StoredTableName(sys->taMsg())),
                         {formClass, bookmark, QStringLiteral("2026-03-0%1 10:00:00.000").arg(++messages_), typ, label,
                          table, field});
        // The row went in by plain SQL, past the table object, which has to read again to see it.
        sys->taMsg().Refresh();
    }
    // The bookmark text of the journal row.
    QString RowBookmark(const QString& rada, const QString& cislo)
    {
        const qint64 rid = Scalar("SELECT _rid FROM " + ledger::StoredTableName(dmC->taDenik())
                                      + " WHERE DoklRada = ? AND DoklCislo = ?",
                                  {rada, cislo})
                               .toLongLong();
        // The bookmark is the row's _rid written as decimal digits and then turned into the text
        // form that a message stores.
        return lib::BookmarkToText(QByteArray::number(rid));
    }
    QString Journal() const { return data::TableFileName(dmC->taDenik()); }
    QString Current() const { return dmC->taDenik().FieldByName("Doklad").AsString(); }
    TfmLsysMsg* Messages()
    {
        shell::ELsysMsgOpen();
        // The lookup is a cast by type, so it gives null if the registry holds no such window; the
        // tests assert on it before use.
        return Window<TfmLsysMsg>("TfmLsysMsg");
    }
    // The texts the messages window lists.
    QStringList Listed() const
    {
        QStringList texts;
        lib::TFTable& t = sys->taMsg();
        // Reads through the shared table, so the window's current filter and order apply. Stops at
        // 100 rows.
        for (const db::TRow& r : t.ReadRows(nullptr, true, 100))
            t.WithRow(r, [&] { texts << t.FieldByName("Text").AsString(); });
        return texts;
    }
    QString Valid(const QString& label)
    {
        // Packs the row count and the validity into one text: "1:1" for a valid message, "1:0" for
        // one marked invalid, and "0:" for a deleted one, where max over no rows is null and
        // coalesce turns it into an empty text.
        return Scalar("SELECT count(*) || ':' || coalesce(max(Valid), '') FROM " + ledger::StoredTableName(sys->taMsg())
                          + " WHERE Text = ?",
                      {label})
            .toString();
    }
    // The statements run while the step runs.
    QStringList Statements(const std::function<void()>& step)
    {
        QStringList seen;
        // SQLite calls back as each statement starts and passes its text with the parameters still
        // as question marks, so the tests compare the shape of the SQL and not its values. The
        // context is the address of the local list.
        sqlite3_trace_v2(
            session->Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void*, void* sql) {
                static_cast<QStringList*>(context)->append(QString::fromUtf8(static_cast<const char*>(sql)));
                return 0;
            },
            &seen);
        step();
        // Runs the queued events while the trace is still on, so that reads and writes the step
        // has put off are recorded too.
        TKeyDriver::Settle();
        // The trace must end before the return, as the callback holds a pointer to a local. An
        // empty mask with no callback switches it off.
        sqlite3_trace_v2(session->Handle(), 0, nullptr, nullptr);
        return seen;
    }
    // The reads of the messages' rows (not their count) among the statements.
    QStringList MessageReads(const QStringList& statements) const
    {
        const QString table = ledger::StoredTableName(sys->taMsg());
        QStringList reads;
        // Counts are left out because they fetch no message row; the check ignores case, so COUNT(
        // is left out as well.
        for (const QString& text : statements)
            if (text.startsWith(QLatin1String("SELECT")) && text.contains(table)
                && !text.contains(QLatin1String("count("), Qt::CaseInsensitive))
                reads << text;
        return reads;
    }
    QStringList ReadsOfMessages(const std::function<void()>& step) { return MessageReads(Statements(step)); }
    int messages_ = 0;
};

TEST_F(MsgWindow, ItsModeTypesAndColoursAreKeptAndAColourThatIsNoNumberKeepsItsDefault)
{
    const QString section = shell::GetFormKey("fmLsysMsg");
    {
        // The settings have to be in the ini before the window opens, as the checks below expect
        // it to come up with them. The block ends the writer's life first.
        ini::TIniFile ini(data::UserIniFile());
        ini.WriteInteger(section, "MsgVM", 0);
        ini.WriteBool(section, "MsgSW", false);
        // A word where a number belongs: the error colour must come out as clRed, while the 255
        // written for clT is taken as it stands.
        ini.WriteString(section, "clE", "červená");
        ini.WriteInteger(section, "clT", 255);
    }
    Message("TfmCDenik", Journal(), RowBookmark("p", "0001"), 0, "chyba");
    Message("TfmCDenik", Journal(), RowBookmark("p", "0001"), 1, "varování");
    Message("", "", "", 2, "tip");
    TfmLsysMsg* m = Messages();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->MsgViewMode(), agendas::mvAll);
    EXPECT_EQ(m->TypeMask(), agendas::kMsgErrors | agendas::kMsgTips);
    EXPECT_EQ(m->windowTitle(), "Hlášení - všechny tabulky");
    EXPECT_EQ(m->MsgColor(shell::IMsgRowColors::mcError), lib::clRed);
    EXPECT_EQ(m->MsgColor(shell::IMsgRowColors::mcTip), 255u);
    // The warning is left out because MsgSW is false. The tip was stored last, so it comes first.
    EXPECT_EQ(Listed(), QStringList({"tip", "chyba"}));
    EXPECT_FALSE(m->miVarovani->isChecked());
    EXPECT_TRUE(m->miVsechnaHlaseni->isChecked());

    m->miVarovani->trigger();
    EXPECT_EQ(Listed(), QStringList({"tip", "varování", "chyba"}));
    m->miHlaseniZaznamu->trigger(); // no agenda window yet: nothing
    EXPECT_EQ(m->windowTitle(), "Hlášení");
    EXPECT_TRUE(Listed().isEmpty());
    m->Close();
    // Lets the closed window finish, its deferred deletion included, before the ini is read back.
    TKeyDriver::Settle();
    ini::TIniFile ini(data::UserIniFile());
    // The mode was 0 at the start; 2 is what the switch to the record's messages left, and the
    // warnings switched on above must have been stored with it.
    EXPECT_EQ(ini.ReadInteger(section, "MsgVM", -1), 2);
    EXPECT_TRUE(ini.ReadBool(section, "MsgSW", false));
}

TEST_F(MsgWindow, ItFollowsTheJournalsRecordAndTabInItsGridGoesThere)
{
    Message("TfmCDenik", Journal(), RowBookmark("p", "0001"), 1, "první");
    Message("TfmCDenik", Journal(), RowBookmark("p", "0002"), 1, "druhý");
    // Carries the same bookmark as the second message but another table's name, so it would show
    // up for p0002 if the window compared bookmarks alone.
    Message("TfmCDenik", "LPokl.DB", RowBookmark("p", "0002"), 1, "jiná tabulka");
    TfmLsysMsg* m = Messages();
    ASSERT_TRUE(m);
    shell::OpenCDenik();
    auto* w = Window<TfmCDenik>("TfmCDenik");
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(5)); // "p"
    keys->Focus("FDBGrid1");
    // Puts the journal on p0001, the first row of the series; the messages window follows once the
    // events have run.
    dmC->taDenik().First();
    TKeyDriver::Settle();
    EXPECT_EQ(m->windowTitle(), "Hlášení - Peněžní deník/aktuální záznam");
    EXPECT_EQ(Listed(), QStringList{"první"});
    // Following the record reads the messages of the new one once.
    const QStringList reads = ReadsOfMessages([&] { keys->Key(Qt::Key_Down); });
    EXPECT_EQ(reads.size(), 1) << reads.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Current(), "p0002");
    EXPECT_EQ(Listed(), QStringList{"druhý"});

    // Tab in the messages' grid: the journal comes forward on the record.
    keys->Key(Qt::Key_Up);
    EXPECT_EQ(Listed(), QStringList{"první"});
    // In the record mode the list holds the messages of p0001 alone, and Locate could not find
    // "druhý". The form's mode lists those of the other records too.
    m->SetMsgViewMode(agendas::mvForm);
    sys->taMsg().Locate("Text", "druhý");
    m->RestoreOrBringToFront();
    m->FDBGrid1->setFocus();
    TKeyDriver::Settle();
    keys->Key(Qt::Key_Tab);
    EXPECT_EQ(keys->Active(), w);
    EXPECT_EQ(Current(), "p0002");
}

TEST_F(MsgWindow, ItsFilterIsNoPartOfItsViewAndAClosingNeitherWritesNorReadsTheMessages)
{
    Message("TfmCDenik", Journal(), RowBookmark("p", "0001"), 1, "první");
    Message("TfmCDenik", Journal(), RowBookmark("p", "0002"), 1, "druhý");
    // What the close stores and reads beside the deletion of the messages of
    // the window's own class, which every data window makes at its close
    // (looking first whether there is any).
    const QString ownMessages = QStringLiteral("DELETE FROM %1 WHERE \"FormClass\" = ?")
                                    .arg(ledger::StoredTableName(sys->taMsg()));
    // The probe made before the deletion is a read of the message table, so it has to be taken out
    // of the reads by its text.
    const QString anyOwnMessage = QStringLiteral("SELECT 1 FROM %1 WHERE \"FormClass\" = ?")
                                      .arg(ledger::StoredTableName(sys->taMsg()));
    auto writes = [&](const QStringList& statements) {
        QStringList out;
        for (const QString& text : statements)
            if (!text.startsWith(ownMessages) && !text.startsWith(QLatin1String("SELECT"))
                && !text.startsWith(QLatin1String("PRAGMA"))
                && !text.startsWith(QLatin1String("BEGIN")) && !text.startsWith(QLatin1String("COMMIT"))
                && !text.startsWith(QLatin1String("ROLLBACK")))
                out << text;
        return out;
    };
    // All messages, of the types of the round; the filter changed after the
    // open as the user changes it.
    auto round = [&](int mask, const QStringList& listed, QStringList* statements) {
        TfmLsysMsg* m = nullptr;
        const QStringList opening = ReadsOfMessages([&] { m = Messages(); });
        ASSERT_TRUE(m);
        // Read under the window's filter only (the types the ini keeps), never
        // the whole table nor a filter the view stored.
        EXPECT_FALSE(opening.isEmpty());
        // Two shapes are accepted: a read narrowed by the message type, and a read of a single
        // record by its _rid.
        for (const QString& read : opening)
            EXPECT_TRUE(read.contains(QLatin1String("WHERE (\"Typ\" IS ?)"))
                        || read.contains(QLatin1String("WHERE \"_rid\" = ?")))
                << read.toStdString();
        m->SetMsgViewMode(agendas::mvAll);
        // Passing through all types first makes the next call a change of filter even when the
        // window opened with that mask already set.
        m->SetTypeMask(agendas::kMsgAllTypes);
        m->SetTypeMask(mask);
        EXPECT_EQ(Listed(), listed);
        if (statements)
            *statements = Statements([&] { m->Close(); });
        else
            m->Close();
        TKeyDriver::Settle();
        // Every message is there again for the program's other uses.
        EXPECT_TRUE(sys->taMsg().Filter().isEmpty());
        EXPECT_EQ(sys->taMsg().RecordCount(), 2);
    };
    // The first close may write the view, so its statements are not checked; the later rounds
    // start from a view already stored and must write nothing.
    round(agendas::kMsgErrors, {}, nullptr); // the window's view stored
    const int masks[] = {agendas::kMsgWarnings, agendas::kMsgTips, agendas::kMsgErrors | agendas::kMsgWarnings};
    for (int mask : masks) {
        SCOPED_TRACE(mask);
        QStringList statements;
        // Both messages are warnings (type 1), so a mask with the warnings bit lists the two,
        // newest first, and the tips mask lists none.
        round(mask, mask & agendas::kMsgWarnings ? QStringList{"druhý", "první"} : QStringList{}, &statements);
        EXPECT_TRUE(writes(statements).isEmpty()) << writes(statements).join(QLatin1Char('\n')).toStdString();
        QStringList reads = MessageReads(statements);
        reads.removeIf([&](const QString& read) { return read.startsWith(anyOwnMessage); });
        EXPECT_TRUE(reads.isEmpty()) << reads.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(MsgTypeIcons, TheKeptIconLooksAsTheIconDrawnInPlace)
{
    QFont font;
    font.setPixelSize(12);
    // Gives both ways of drawing the same white ground and the same font, so a difference can come
    // from the icon alone.
    auto drawn = [&](const std::function<void(QPainter&)>& draw) {
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        draw(p);
        return image;
    };
    QImage former;
    for (int typ : {0, 1, 2})
        for (int size : {14, 9}) {
            // Type and size in one number: type 2 at size 9 is traced as 209.
            SCOPED_TRACE(typ * 100 + size);
            const QImage inPlace =
                drawn([&](QPainter& p) { agendas::PaintMsgTypeIcon(p, QRect(1, 1, size, size), typ); });
            const QPixmap& kept = agendas::MsgTypeIcon(typ, size, font, 1.0);
            const QImage fromKept = drawn([&](QPainter& p) { p.drawPixmap(1, 1, kept); });
            // An equal cache key means that the same pixmap was handed out again; one drawn anew
            // would have a key of its own.
            EXPECT_EQ(agendas::MsgTypeIcon(typ, size, font, 1.0).cacheKey(), kept.cacheKey()); // drawn once
            int differing = 0;
            for (int y = 0; y < inPlace.height(); ++y)
                for (int x = 0; x < inPlace.width(); ++x) {
                    const QRgb a = inPlace.pixel(x, y), b = fromKept.pixel(x, y);
                    // A channel may differ by up to 2, which leaves room for rounding when the
                    // half-transparent edge pixels of the kept icon are blended.
                    if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2
                        || std::abs(qBlue(a) - qBlue(b)) > 2)
                        ++differing;
                }
            EXPECT_EQ(differing, 0);
            // A coloured mark, not the same for two types.
            EXPECT_NE(inPlace.pixel(1 + size / 2, 2), qRgb(255, 255, 255));
            // Compares one size with the type before it, so 0 with 1 and 1 with 2. For type 0 the
            // former image is still null and the check holds by itself.
            if (size == 14) {
                EXPECT_NE(inPlace, former);
                former = inPlace;
            }
        }
}

TEST_F(MsgWindow, GoingToAMessagesRecord)
{
    NewStatement("b0002");
    AddItem("TR", 10);
    AddItem("TR", 25);
    // Taken while the second item of b0002 is current. Another statement is added afterwards, so
    // reaching this item later means moving the header back from b0003.
    const qint64 itemRid = Items().CurrentRid();
    NewStatement("b0003");
    AddItem("TR", 5);
    Message("TfmCDenik", Journal(), RowBookmark("p", "0002"), 1, "v řadě");
    Message("TfmCDenik", Journal(), RowBookmark("b", "0001"), 1, "jiná řada", "Celkem");
    Message("TfmLBanka", "LBankap.DB", lib::BookmarkToText(QByteArray::number(itemRid)), 1, "položka");
    // No row has the _rid 99999 or 99998, so these two stand for records deleted since. Two are
    // needed because each answer to the question leaves its message in another state.
    Message("TfmCDenik", Journal(), lib::BookmarkToText("99999"), 1, "smazaný ano");
    Message("TfmCDenik", Journal(), lib::BookmarkToText("99998"), 1, "smazaný ne");
    Message("TfmNeznamy", Journal(), RowBookmark("p", "0001"), 1, "neznámá třída");
    Message("TfmCDenik", Journal(), "$", 1, "vadná záložka");
    Message("TfmCDenik", "XDenik.DB", RowBookmark("p", "0001"), 1, "neznámá tabulka");
    TfmLsysMsg* m = Messages();
    ASSERT_TRUE(m);
    // All messages are listed, so Locate can find each label whichever window or record is active.
    m->SetMsgViewMode(agendas::mvAll);
    shell::OpenCDenik();
    auto* journal = Window<TfmCDenik>("TfmCDenik");
    ASSERT_TRUE(Tree(journal).Select(5)); // "p"
    dmC->taDenik().First();

    struct Case {
        const char* label;
        int answer; // the question's answer, 0 for none
        QString active;
        // A function and not a value, since the place has to be read after the jump.
        std::function<QString()> where;
        QString expected;
        QString stored; // the message afterwards: count and validity
    };
    auto journalRow = [&] {
        // Document and tree series together: "p0002 p" is the record within the selected series,
        // "b0001 " the record with no series selected.
        return QStringLiteral("%1 %2").arg(Current(), Tree(journal).SelectedSeries());
    };
    // The cases run in this order and build on each other. "jiná řada" leaves the journal on b0001
    // with no series selected, and the cases after it that cannot reach a record expect to find it
    // still there.
    const Case cases[] = {
        {"v řadě", 0, "TfmCDenik", journalRow, "p0002 p", "1:1"},
        {"jiná řada", 0, "TfmCDenik", journalRow, "b0001 ", "1:1"},
        {"položka", 0, "TfmLBanka",
         [&] { return Banka().FieldByName("Doklad").AsString() + " " + QString::number(Items().CurrentRid()); },
         QStringLiteral("b0002 %1").arg(itemRid), "1:1"},
        {"smazaný ano", ui::IDYES, "TfmCDenik", journalRow, "b0001 ", "0:"},
        {"smazaný ne", ui::IDNO, "TfmCDenik", journalRow, "b0001 ", "1:0"},
        {"neznámá třída", 0, "TfmCDenik", journalRow, "b0001 ", "1:1"},
        {"vadná záložka", 0, "TfmCDenik", journalRow, "b0001 ", "1:1"},
        {"neznámá tabulka", 0, "TfmCDenik", journalRow, "b0001 ", "1:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(sys->taMsg().Locate("Text", c.label));
        // A question is announced for the two missing records alone. Yes deletes the message,
        // giving "0:", and No keeps it but marks it invalid, giving "1:0".
        if (c.answer)
            boxes.Expect(c.answer, "Záznam odpovídající hlášení nenalezen.", // No on Enter: kept
                         ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
        m->GoToMessage();
        TKeyDriver::Settle();
        EXPECT_EQ(keys->Active() ? keys->Active()->ClassName() : QString(), c.active);
        EXPECT_EQ(c.where(), c.expected);
        EXPECT_EQ(Valid(c.label), c.stored);
        // Brings the journal back to the front, so that each case starts with it active.
        if (c.active == "TfmCDenik")
            journal->RestoreOrBringToFront();
    }
    // The field of the message has the focus.
    ASSERT_TRUE(sys->taMsg().Locate("Text", "jiná řada"));
    m->GoToMessage();
    TKeyDriver::Settle();
    EXPECT_EQ(QApplication::focusWidget(), journal->findChild<QWidget*>("fedCelkem"));

    // A window with a record in edit is only brought forward.
    Tree(journal).Select(5);
    dmC->taDenik().First();
    // The record in edit is p0001 while the message points to p0002, so a jump that went through
    // would show in the current document.
    dmC->taDenik().Edit();
    ASSERT_TRUE(sys->taMsg().Locate("Text", "v řadě"));
    boxes.Expect(ui::IDOK, "Formulář obsahuje neuložený záznam.\nUkončete nejprve editaci.");
    m->GoToMessage();
    EXPECT_EQ(Current(), "p0001");
    EXPECT_EQ(dmC->taDenik().State(), db::TDataSetState::dsEdit);
    // Gives up the edit, so that the fixture can close the windows without an unsaved record.
    dmC->taDenik().Cancel();
}

} // namespace
} // namespace orbela::test

#include "MsgWindowTest.moc"
