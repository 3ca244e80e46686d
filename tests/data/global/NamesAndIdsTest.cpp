// Legal-form suffixes of firm names, firm folder names, user ids, and the logic of
// completion while typing.
#include "data/global/FirmNames.h"
#include "data/global/TextCompletion.h"
#include "data/global/UserIds.h"
#include "support/QtPrinters.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace orbela::data;

TEST(FirmNames, SplitPravniFormaCutsTheFirstMatchingSuffixAndTheCharacterBeforeIt)
{
    struct Case { const char* name; const char* base; const char* form; };
    const Case cases[] = {
        {"Novák a syn, s.r.o.", "Novák a syn,", "s.r.o."},
        {"ABC a.s.", "ABC", "a.s."},
        {"Stavby SPOL. S R.O.", "Stavby", "spol. s r.o."},  // compared lower-cased
        {"Kovo v. o. s.", "Kovo", "v. o. s."},
        {"Pekárna Novák", "Pekárna Novák", ""},
        {"a.s.", "", "a.s."},                                // nothing before the suffix
        {"", "", ""},
    };
    for (const auto& c : cases) {
        QString base, form;
        SplitPravniForma(QString::fromUtf8(c.name), base, form);
        EXPECT_EQ(base, QString::fromUtf8(c.base)) << c.name;
        EXPECT_EQ(form, QString::fromUtf8(c.form)) << c.name;
    }
}

TEST(FirmNames, AFolderNameIsOneFolderNameEveryFileSystemAndArchiveTakes)
{
    struct Case {
        const char* folder;
        bool ok;
    };
    const Case cases[] = {
        {"Firma A", true},      {"NOVAK", true},        {"firma.2024", true}, {"Pekárna Nováková", true},
        {"A&B (2) [x] 50%", true}, {".skryta", true},   {"", false},          {".", false},
        {"..", false},          {"a/b", false},         {"..\\x", false},     {"/abs", false},
        {"C:", false},          {"a:b", false},         {"a*b?", false},      {"a*b", false},
        {"a?b", false},         {"\"Firma\"", false},   {"<x>", false},       {"a|b", false},
        {"a\tb", false},        {"a\nb", false},
    };
    for (const Case& c : cases) {
        const QString folder = QString::fromUtf8(c.folder);
        EXPECT_EQ(IsFirmFolderName(folder), c.ok) << c.folder;
        const QString why = FirmFolderNameRefusal(folder);
        EXPECT_EQ(why.isEmpty(), c.ok) << c.folder;
        if (!c.ok) {
            EXPECT_TRUE(why.startsWith(QStringLiteral("Název složky firmy \"%1\" není platný.\n").arg(folder)))
                << why.toStdString();
        }
    }
    EXPECT_EQ(FirmFolderNameRefusal(".."), "Název složky firmy \"..\" není platný.\nSložka firmy se nesmí jmenovat \".\" ani \"..\".");

    // The characters the message lists are exactly those a name may not hold.
    const QString why = FirmFolderNameRefusal("a:b");
    const QString prefix = QStringLiteral("V názvu složky se nesmí vyskytovat žádný z následujících znaků ");
    ASSERT_TRUE(why.section('\n', 1).startsWith(prefix)) << why.toStdString();
    const QString listed = why.section('\n', 1, 1).mid(prefix.size()).remove(' ');
    EXPECT_EQ(listed, "/\\:*?\"<>|");
    for (char16_t c = 0x20; c < 0x7f; ++c) {
        const QString name = QStringLiteral("a") + QChar(c) + QStringLiteral("b");
        EXPECT_EQ(IsFirmFolderName(name), !listed.contains(QChar(c))) << name.toStdString();
    }
    // Control characters are refused, and the refusal says so.
    EXPECT_EQ(why.section('\n', 2), "ani řídicí znaky (tabulátor, konec řádku a jiné).");
    for (const char16_t c : {u'\t', u'\n', u'\x01', u'\x1f'})
        EXPECT_FALSE(IsFirmFolderName(QStringLiteral("a") + QChar(c) + QStringLiteral("b"))) << int(c);
}

TEST(UserIds, IncUIDAdvancesWithCarryAndSkipsBackslash)
{
    struct Case { const char* from; const char* to; };
    const Case cases[] = {
        {"Ab", "Ac"}, {"Az", "B0"}, {"zz", "00"}, {"A9", "A:"},
        {"A[", "A]"},          // "\" would be part of a file name
        {"[z", "]0"},          // the carry passes over "\" too
        {"Ša", "Šb"},          // a first character outside the range stays
        {"Šz", "Š0"},
        {"Aá", "Aá"},          // a second one outside the range: no change
    };
    for (const auto& c : cases) {
        QString uid = QString::fromUtf8(c.from);
        IncUID(uid);
        EXPECT_EQ(uid, QString::fromUtf8(c.to)) << c.from;
    }
}

TEST(UserIds, FreeUIDStartsFromTheNameAndReportsExhaustion)
{
    QSet<QString> taken;
    auto isTaken = [&](const QString& u) { return taken.contains(u); };
    EXPECT_EQ(FreeUID("Jan", isTaken), "Ja");
    EXPECT_EQ(FreeUID("J", isTaken), "J0");
    EXPECT_EQ(FreeUID("", isTaken), "01");
    taken << "Ja";
    EXPECT_EQ(FreeUID("Jan", isTaken), "Jb");

    // A second character that cannot advance goes on from "0".
    taken << QStringLiteral("Šá");
    EXPECT_EQ(FreeUID(QStringLiteral("Šárka"), isTaken), QStringLiteral("Š0"));

    // Every id of the cycle taken: no id, instead of handing out a used one.
    auto all = [](const QString& u) { return !u.isEmpty(); };
    EXPECT_EQ(FreeUID("Jan", all), QString());
    // Nothing taken but "/" in the name's start: never used as an id.
    EXPECT_EQ(FreeUID("A/", isTaken), "A0");
}

namespace {

// A data edit as completion sees it, with typing that replaces the selection.
class TFakeEdit : public ICompletionEdit {
public:
    QString text;
    int selStart = 0, selLength = 0, lastLen = 0;
    bool editing = true;

    QString Text() const override { return text; }
    void SetTextSelected(const QString& t, int start, int length) override
    {
        text = t;
        selStart = start;
        selLength = length;
    }
    int LastTextLen() const override { return lastLen; }
    void SetLastTextLen(int length) override { lastLen = length; }
    bool DataSetEditing() const override { return editing; }

    void Type(const QString& s, const TFindCompletion& find)
    {
        text = text.left(selLength ? selStart : text.size()) + s;
        selLength = 0;
        AutoCompleteText(this, find);
    }
    void Backspace(const TFindCompletion& find)
    {
        if (selLength)
            text = text.left(selStart);
        else
            text.chop(1);
        selLength = 0;
        AutoCompleteText(this, find);
    }
};

} // namespace

TEST(TextCompletion, TypingCompletesAndBackspaceDoesNotCompleteAgain)
{
    const QStringList texts{QStringLiteral("Kopírování"), QStringLiteral("Kontrola")};
    int searches = 0;
    TFindCompletion find = [&](QString& t) {
        ++searches;
        for (const auto& s : texts)
            if (s.startsWith(t)) {   // case-sensitive prefix
                t = s;
                return true;
            }
        return false;
    };
    TFakeEdit edit;
    edit.Type("K", find);
    edit.Type("o", find);
    EXPECT_EQ(edit.text, QStringLiteral("Kopírování"));
    EXPECT_EQ(edit.selStart, 2);
    EXPECT_EQ(edit.selLength, 8);  // "pírování" selected
    edit.Type("n", find);
    EXPECT_EQ(edit.text, QStringLiteral("Kontrola"));
    EXPECT_EQ(edit.selLength, 5);

    const int before = searches;
    edit.Backspace(find);          // removes the selection: no new completion
    EXPECT_EQ(edit.text, QStringLiteral("Kon"));
    EXPECT_EQ(edit.selLength, 0);
    EXPECT_EQ(searches, before);
    EXPECT_EQ(edit.lastLen, 3);

    // Pasting several characters, or typing outside edit state, completes nothing.
    edit.Type("tr", find);
    EXPECT_EQ(edit.text, QStringLiteral("Kontr"));
    edit.editing = false;
    edit.Type("o", find);
    EXPECT_EQ(edit.text, QStringLiteral("Kontro"));
    EXPECT_EQ(searches, before);

    // A lower-case start does not match an upper-case text.
    TFakeEdit lower;
    lower.Type("k", find);
    EXPECT_EQ(lower.text, "k");
    AutoCompleteText(nullptr, find);  // no edit: nothing
}
