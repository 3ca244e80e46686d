// A duplicate key on post: one line in the check-messages dialog, the silent
// abort with the record in edit, the focus for the first field of the primary
// index; inside another post, the dialog only after that post's rollback.
#include "CumulationFixture.h"

#include "shell/common/KeyViolation.h"

using namespace orbela;
using namespace orbela::shell;
using namespace orbela::shell::test;

namespace {

// A control of one field that takes the focus.
class TFocusLink : public db::TDataLink {
public:
    explicit TFocusLink(QString name) : name_(std::move(name)) {}
    int focused = 0;
protected:
    // Answers true only for the field named at construction and counts it, so two links on one
    // source show which field was offered the focus.
    bool FocusControl(db::TField& field) override
    {
        if (field.FieldName() != name_)
            return false;
        ++focused;
        return true;
    }
private:
    QString name_;
};

// Records the check-messages dialogs and whether a transaction was open then.
class TRecordingDialogs final : public ui::IDialogService {
public:
    // Swaps itself in and keeps the service it replaces; the destructor puts that one back, so
    // later code does not reach a destroyed recorder.
    TRecordingDialogs() : previous_(ui::SetDialogService(this)) {}
    ~TRecordingDialogs() override { ui::SetDialogService(previous_); }
    bool SelectFolder(const QString&, QString&, bool) override { return false; }
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int ShowCheckMessages(const QString& caption, const QStringList& errors, const QStringList& warnings, int& index,
                          bool& isWarning) override
    {
        // The transaction state has to be read during the call: afterwards a rollback would hide
        // that the dialog had come up too early.
        shown.push_back({caption, errors, warnings, db::AnyTransactionOpen()});
        index = 0;
        isWarning = false;
        return ui::IDOK;
    }
    struct TShown {
        QString caption;
        QStringList errors, warnings;
        bool inTransaction;
    };
    std::vector<TShown> shown;
private:
    ui::IDialogService* previous_;
};

} // namespace

class KeyViolation : public CumulationFixture {
protected:
    void SetUp() override
    {
        CumulationFixture::SetUp();
        // The row to collide with goes in by SQL before mail opens. AddDuplicate repeats its
        // Stanice 01 and Klic 7 with another Vec, so the clash lies in the key.
        Sql("INSERT INTO " + From("Kposta") + "(Stanice, Klic, Typ, Vec) VALUES('01', 7, 'P', 'první')");
        mail->Open();
        // As the data modules bind it.
        mail->OnPostError = [](db::TDataSet& d, db::EDatabaseError& e, db::TDataAction& a) { KeyViolationHandler(d, e, a); };
        source.SetDataSet(mail);
        stanice.SetDataSource(&source);
        typ.SetDataSource(&source);
    }
    void AddDuplicate()
    {
        // Fills a new record only from browse. When an outer post runs its handler a second time,
        // mail is still in insert with the same values, and just the Post is repeated.
        if (mail->State() == db::TDataSetState::dsBrowse) {
            mail->Append();
            mail->FieldByName("Stanice").SetAsString("01");
            mail->FieldByName("Klic").SetAsInteger(7);
            mail->FieldByName("Vec").SetAsString("druhá");
        }
        mail->Post();
    }
    db::TDataSource source;
    // Members are destroyed in reverse order, so both links go before the source they hang on.
    TFocusLink typ{"Typ"}, stanice{"Stanice"};
    TRecordingDialogs dialogs;
};

TEST_F(KeyViolation, ADuplicateShowsOneLineKeepsTheRecordInEditAndFocusesTheFirstKeyField)
{
    // The caller gets EAbort in place of the engine's error, because the dialog has already told
    // the user the reason.
    EXPECT_THROW(AddDuplicate(), db::EAbort);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Nesrovnalosti - Pošta");
    EXPECT_EQ(dialogs.shown[0].errors, QStringList({KeyViolationText()}));
    EXPECT_TRUE(dialogs.shown[0].warnings.isEmpty());
    EXPECT_FALSE(dialogs.shown[0].inTransaction);
    EXPECT_EQ(mail->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(mail->FieldByName("Vec").AsString(), "druhá");
    EXPECT_EQ(stanice.focused, 1);  // the primary index "Stanice;Klic", not "Typ;Datum"
    EXPECT_EQ(typ.focused, 0);
    EXPECT_EQ(Count("Kposta"), 1);
    // Mended by the user, the record saves.
    mail->FieldByName("Klic").SetAsInteger(8);
    mail->Post();
    EXPECT_EQ(Count("Kposta"), 2);
}

TEST_F(KeyViolation, OtherErrorsAreLeftToTheCaller)
{
    mail->Edit();
    db::EDBEngineError locked(db::kErrLocked, "zamčeno");
    db::EDatabaseError plain("chyba");
    // One engine error with another code and one error that is no engine error: the handler must
    // leave the action of both as it was passed in. The cast gives both pointers one type, which
    // the braced list needs.
    for (db::EDatabaseError* e : {static_cast<db::EDatabaseError*>(&locked), &plain}) {
        db::TDataAction action = db::TDataAction::daFail;
        KeyViolationHandler(*mail, *e, action);
        EXPECT_EQ(action, db::TDataAction::daFail);
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(stanice.focused, 0);
}

TEST_F(KeyViolation, ANestedDuplicateShowsOnlyAfterTheOuterRollback)
{
    AddVehicle("A", 0);
    trips->Open();
    int runs = 0;
    trips->BeforePost = [&](db::TDataSet&) {
        ++runs;
        // This row belongs to the outer post's transaction; a Denik count of 0 at the end shows
        // that the inserts of both runs were rolled back.
        Sql("INSERT INTO " + From("Denik") + "(Text) VALUES('řádek')");
        AddDuplicate();
    };
    trips->Append();
    trips->FieldByName("Vozidlo").SetAsString("A");
    EXPECT_THROW(trips->Post(), db::EAbort);
    EXPECT_EQ(runs, 2);  // asked between the two runs
    // Two runs meet the duplicate but one dialog appears, so the second abort adds no dialog, and
    // the focus too is moved just once.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_FALSE(dialogs.shown[0].inTransaction);
    EXPECT_EQ(trips->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(mail->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(Count("Denik"), 0);
    EXPECT_EQ(Count("Kjizdy"), 0);
    EXPECT_EQ(stanice.focused, 1);
}
