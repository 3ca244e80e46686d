// Completion while typing on a real data edit over the texts table.
#include "../GlobalFixture.h"

#include "data/global/ui/DataEditCompletion.h"
#include "lib/ctrls/ui/FDBEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

using namespace orbela;
using namespace orbela::test;

namespace {

class TextCompletionDataEdit : public GlobalFixture {};

void TypeInto(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
}

TEST_F(TextCompletionDataEdit, OneTypedCharacterCompletesAndDeletingOrPastingCompletesNothing)
{
    auto& texty = dmG->Table("taTexty");
    QString probe = "x";
    dmG->FindTextCompletion(probe); // opens the texts table
    texty.ConfirmUsrPost = false;
    for (const char* t : {"Kontrola", "Kopírování"}) {
        texty.Append();
        texty.FieldByName("Text").SetAsString(QString::fromUtf8(t));
        texty.Post();
    }
    // A second dataset on the same table is what the user edits.
    lib::TFTable items(*session);
    items.SetDatabase(texty.Database());
    items.SetTableName(texty.TableName());
    items.ConfirmUsrPost = false;
    items.Open();
    db::TDataSource source(&items);
    QWidget form;
    auto* edit = new lib::TFDBEdit(&form);
    edit->SetDataSource(&source);
    edit->SetDataField("Text");
    QObject::connect(edit, &QLineEdit::textEdited, [edit] { data::AutoCompleteDataEdit(*edit); });
    form.resize(200, 40);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    items.Append();
    edit->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();

    TypeInto(edit, Qt::Key_K, "K");
    TypeInto(edit, Qt::Key_O, "o");
    TypeInto(edit, Qt::Key_P, "p");
    EXPECT_EQ(edit->text(), QStringLiteral("Kopírování"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("írování"));
    EXPECT_EQ(edit->cursorPosition(), int(edit->text().size()));

    // Backspace removes the completed part: nothing is completed again.
    TypeInto(edit, Qt::Key_Backspace, QString());
    EXPECT_EQ(edit->text(), "Kop");
    // Pasting several characters completes nothing either.
    edit->clear();
    edit->LastTextLen = 0;
    QApplication::clipboard()->setText("Kon");
    TypeInto(edit, Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "Kon");
    EXPECT_FALSE(edit->hasSelectedText());

    // The completed text is what the post writes.
    edit->clear();
    edit->LastTextLen = 0;
    TypeInto(edit, Qt::Key_K, "K");
    TypeInto(edit, Qt::Key_O, "o");
    TypeInto(edit, Qt::Key_N, "n");
    EXPECT_EQ(edit->text(), "Kontrola");
    items.Post();
    EXPECT_EQ(items.FieldByName("Text").AsString(), "Kontrola");
}

} // namespace
