#include "data/params/QParametr.h"
#include "data/params/StringListIni.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

// Readable texts in failure messages.
#include "support/QtPrinters.h"

using namespace orbela::data;
using orbela::ini::TIniFile;

namespace {

// Settings as the program declares them: a class per setting, overriding only
// what differs.
class TQpFolder : public TQParametrHist {};
class TQpPlain : public TQParametr {};
class TQpCount : public TQParametr {
public:
    QVariant DefaultValue() const override { return 42; }
};
class TQpFailing : public TQParametr {
public:
    bool Apply() override { throw std::runtime_error("Složka neexistuje"); }
};
class TQpApplied : public TQParametr {
public:
    bool Apply() override { return true; }
};

QString Write(const QString& file, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    f.write(text);
    return file;
}

class Params : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Before a session is open the shared folder is the program folder:
        // both roots stay inside the test's own folder.
        InitPaths(tmp.file("bin"), tmp.file("root"));
        SetLoggedInUserId("01");
    }
    void TearDown() override
    {
        SetLoggedInUserId("");
        FinalizePaths();
    }
    QStringList Keys(const QString& section) const { return TIniFile(UserIniFile()).ReadSection(section); }
    QString Read(const QString& section, const QString& key) const
    {
        return TIniFile(UserIniFile()).ReadString(section, key, "<missing>");
    }
    orbela::test::TempDir tmp;
};

QStringList Values(int from, int to) // "v<from>" … "v<to>"
{
    QStringList l;
    for (int i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i)
        l << QStringLiteral("v%1").arg(i);
    return l;
}

TEST_F(Params, HistoryKeepsTheMostRecentFirstWithinItsCapacity)
{
    TQpFolder p;
    EXPECT_EQ(p.Capacity(), 7);
    for (const QString& v : Values(1, 7))
        p.SetValue(v);
    ASSERT_EQ(p.History(), Values(7, 1));

    // An eighth new value goes first and the oldest goes.
    p.SetValue("v8");
    EXPECT_EQ(p.History(), Values(8, 2));
    EXPECT_EQ(p.GetValue().toString(), "v8");

    // A value already there moves to the top; nothing is dropped.
    EXPECT_FALSE(p.AddHistory("v4"));
    EXPECT_EQ(p.History(), (QStringList{"v4", "v8", "v7", "v6", "v5", "v3", "v2"}));

    // The comparison is exact: another case is another value.
    EXPECT_TRUE(p.AddHistory("V4"));
    EXPECT_EQ(p.History().first(), "V4");
    EXPECT_EQ(p.History().size(), 7);
}

TEST_F(Params, LoweredCapacityIsKeptByTheNextAdditionAndStore)
{
    TQpFolder p;
    for (const QString& v : Values(1, 5))
        p.SetValue(v);
    p.SetCapacity(2);
    EXPECT_EQ(p.History().size(), 5); // not cut at once
    ASSERT_TRUE(p.Store());
    EXPECT_EQ(Read("Params.TQpFolder", "Cnt"), "2");
    EXPECT_EQ(Keys("Params.TQpFolder"), (QStringList{"Val", "Cnt", "0", "1"}));

    p.SetValue("v6");
    EXPECT_EQ(p.History(), (QStringList{"v6", "v5"}));

    p.SetCapacity(0); // no history at all, and no fault
    p.SetValue("v7");
    EXPECT_TRUE(p.History().isEmpty());
    p.SetCapacity(-3);
    p.SetValue("v8");
    EXPECT_TRUE(p.History().isEmpty());
    ASSERT_TRUE(p.Store());
    EXPECT_EQ(Read("Params.TQpFolder", "Cnt"), "0");
    EXPECT_EQ(Read("Params.TQpFolder", "Val"), "v8");
}

TEST_F(Params, StoreAndRestoreRoundTripThroughTheUsersIni)
{
    {
        TQpFolder p;
        p.SetValue("/data/b");
        p.SetValue("/data/a");
        ASSERT_TRUE(p.Store());
    }
    EXPECT_EQ(UserIniFile(), tmp.path() + "/bin/OrbelaUsr01.ini");
    EXPECT_EQ(Keys("Params.TQpFolder"), (QStringList{"Val", "Cnt", "0", "1"}));
    EXPECT_EQ(Read("Params.TQpFolder", "Val"), "/data/a");
    EXPECT_EQ(Read("Params.TQpFolder", "0"), "/data/a");
    EXPECT_EQ(Read("Params.TQpFolder", "1"), "/data/b");

    TQpFolder q;
    q.Restore();
    EXPECT_EQ(q.GetValue().toString(), "/data/a");
    EXPECT_EQ(q.History(), (QStringList{"/data/a", "/data/b"}));

    // The file is the ini of the user logged in at the moment.
    SetLoggedInUserId("02");
    TQpFolder other;
    other.Restore();
    EXPECT_TRUE(other.History().isEmpty());
    EXPECT_EQ(other.GetValue().toString(), "");
}

TEST_F(Params, RestoreReadsAtMostCapacityLinesAndSkipsEmptyOnes)
{
    Write(UserIniFile(), "[Params.TQpFolder]\nVal=cur\nCnt=9\n0=a\n1=\n2=b\n3=c\n4=d\n5=e\n6=f\n7=g\n8=h\n");
    TQpFolder p;
    p.SetValue("before");
    p.Restore();
    EXPECT_EQ(p.GetValue().toString(), "cur");
    // "cur" itself is not in the stored history, and the entry its SetValue
    // made is gone with the reload.
    EXPECT_EQ(p.History(), (QStringList{"a", "b", "c", "d", "e", "f"}));

    Write(UserIniFile(), "[params.tqpfolder]\nval=x\ncnt=abc\n0=a\n");
    p.Restore();
    EXPECT_EQ(p.GetValue().toString(), "x"); // section and keys ignore case
    EXPECT_TRUE(p.History().isEmpty());      // an unreadable count reads as none
}

TEST_F(Params, StoreErasesWhatALongerEarlierHistoryLeft)
{
    Write(UserIniFile(), "[Other]\nk=1\n[Params.TQpFolder]\nVal=old\nCnt=7\n0=a\n1=b\n2=c\n3=d\n4=e\n5=f\n6=g\nStale=1\n");
    TQpFolder p;
    p.SetValue("n1");
    p.SetValue("n2");
    ASSERT_TRUE(p.Store());
    EXPECT_EQ(Keys("Params.TQpFolder"), (QStringList{"Val", "Cnt", "0", "1"}));
    EXPECT_EQ(Read("Params.TQpFolder", "Cnt"), "2");
    EXPECT_EQ(Read("Other", "k"), "1"); // other sections stay
}

TEST_F(Params, UnsetValueReadsTheDefaultAndNullIsAValueOfItsOwn)
{
    TQpCount count;
    EXPECT_FALSE(count.IsAssigned());
    EXPECT_EQ(count.GetValue(), QVariant(42));
    EXPECT_EQ(count.DefaultAsString(), "42");
    count.SetValue(QVariant()); // Null set on purpose
    EXPECT_TRUE(count.IsAssigned());
    EXPECT_TRUE(count.GetValue().isNull());

    // No ini entry: the default's text; for a Null default an empty text.
    TQpCount restored;
    restored.Restore();
    EXPECT_EQ(restored.GetValue().toString(), "42");
    TQpPlain plain;
    EXPECT_TRUE(plain.GetValue().isNull());
    EXPECT_EQ(plain.DefaultAsString(), "");
    plain.Restore();
    EXPECT_TRUE(plain.IsAssigned());
    EXPECT_EQ(plain.GetValue(), QVariant(QString("")));

    // A plain setting writes only its value, as text.
    plain.SetValue(1.5);
    ASSERT_TRUE(plain.Store());
    EXPECT_EQ(Keys("Params.TQpPlain"), QStringList{"Val"});
    EXPECT_EQ(Read("Params.TQpPlain", "Val"), "1,5");
}

TEST_F(Params, NameAndSectionComeFromTheClass)
{
    TQpFolder p;
    EXPECT_EQ(p.ParamName(), "TQpFolder");
    EXPECT_EQ(p.StorageSection(), "Params.TQpFolder");
    EXPECT_EQ(p.StorageFile(), UserIniFile());
    TQParametr base;
    EXPECT_EQ(base.ParamName(), "TQParametr");
    EXPECT_FALSE(base.Apply());
}

TEST_F(Params, SafeApplyShowsTheFailureAndAnswersFalse)
{
    orbela::sys::SetApplicationTitle("Orbela 2000");
    orbela::ui::TScriptedMessageService script;
    script.Expect(orbela::ui::IDOK, "", orbela::ui::MB_OK | orbela::ui::MB_ICONHAND);
    TQpFailing failing;
    EXPECT_FALSE(failing.SafeApply());
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "TQpFailing.Apply: Složka neexistuje");
    EXPECT_EQ(script.Shown()[0].caption, "Orbela 2000");

    TQpApplied applied;
    EXPECT_TRUE(applied.SafeApply()); // no box
    TQpPlain plain;
    EXPECT_FALSE(plain.SafeApply());
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
}

// A list of user-defined colours, as the colour dialog keeps them.
class TUserColors : public TStringListIni {
public:
    TUserColors() : TStringListIni("TUserColors") {}
};

TEST_F(Params, StringListIsReadWhenCreatedAndWrittenWhenFreed)
{
    Write(UserIniFile(), "[TUserColors]\nCnt=4\n0=ColorA=FF\n1=\n2=ColorC=00\n3=x\n4=beyond\n9=stale\n");
    {
        TUserColors colors;
        EXPECT_EQ(colors, (QStringList{"ColorA=FF", "", "ColorC=00", "x"})); // empty lines too
        ASSERT_FALSE(colors.isEmpty());
        colors.removeLast();
        colors.Restore(); // a second read replaces, never doubles
        EXPECT_EQ(colors.size(), 4);
        colors.removeLast();
    }
    EXPECT_EQ(Keys("TUserColors"), (QStringList{"Cnt", "0", "1", "2"}));
    TUserColors again;
    EXPECT_EQ(again, (QStringList{"ColorA=FF", "", "ColorC=00"}));
}

TEST_F(Params, StringListWithADamagedCountReadsOnlyTheLinesThere)
{
    Write(UserIniFile(), "[TUserColors]\nCnt=2000000000\n0=a\n2=c\n");
    TUserColors colors;
    EXPECT_EQ(colors, (QStringList{"a", "", "c"}));
}

TEST_F(Params, StringListInAFileOfItsOwn)
{
    const QString file = tmp.file("own.ini");
    {
        TStringListIni list("Seznam", [file] { return file; });
        list << "one" << "two";
    }
    EXPECT_EQ(TIniFile(file).ReadSectionValues("Seznam"), (QStringList{"Cnt=2", "0=one", "1=two"}));
    EXPECT_FALSE(QFile::exists(UserIniFile()));
}

} // namespace
