// The address book's e-mail and web links: what is handed to the desktop for
// each kind of address, the question before an empty one and the error box
// of a text that makes no link.

#include "agendas/MailWebLinks.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace orbela::test {
namespace {

using agendas::TLinkKind;

TEST(MailWebLinks, EachAddressOpensWithItsSchemeOrAfterTheQuestion)
{
    struct Case {
        const char* name;
        TLinkKind kind;
        QString address;
        int answer;      // the answer to the empty address's question; 0: no question
        bool error;      // an error box instead of the link
        QString opened;  // empty: nothing opened
    };
    const Case cases[] = {
        {"e-mail without its scheme", TLinkKind::Email, "a@b.cz", 0, false, "mailto:a@b.cz"},
        {"scheme in capitals kept", TLinkKind::Email, "MAILTO:a@b.cz", 0, false, "MAILTO:a@b.cz"},
        {"web address without its scheme", TLinkKind::Web, "www.x.cz", 0, false, "http://www.x.cz"},
        {"web scheme in capitals kept", TLinkKind::Web, "HTTP://X.CZ", 0, false, "HTTP://X.CZ"},
        {"secure web address kept", TLinkKind::Web, "https://x.cz", 0, false, "https://x.cz"},
        {"an e-mail address that names a web page", TLinkKind::Email, "http://x.cz", 0, false, "mailto:http://x.cz"},
        {"secure in capitals kept", TLinkKind::Web, "HTTPS://x.cz/a", 0, false, "HTTPS://x.cz/a"},
        {"empty e-mail, No", TLinkKind::Email, "", ui::IDNO, false, ""},
        {"empty e-mail, Yes", TLinkKind::Email, "", ui::IDYES, false, "mailto:"},
        {"empty web, No", TLinkKind::Web, "  ", ui::IDNO, false, ""},
        {"no valid link", TLinkKind::Web, "x y<z>.cz", 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TScriptedMessageService boxes;
        ui::TScriptedDialogService dialogs;
        if (c.answer)
            boxes.Expect(c.answer,
                         c.kind == TLinkKind::Email ? "chcete přesto poslat zprávu?" : "chcete přesto jít na Internet?",
                         ui::MB_YESNO | ui::MB_ICONQUESTION);
        if (c.error)
            boxes.Expect(ui::IDOK, "není platná");
        const bool opened = agendas::OpenLink(c.kind, c.address, QStringLiteral("Adresář"));
        EXPECT_EQ(opened, !c.opened.isEmpty());
        ASSERT_EQ(dialogs.OpenedUrls().size(), c.opened.isEmpty() ? 0u : 1u);
        if (!c.opened.isEmpty()) {
            // The desktop gets the address as a URL (its scheme and host in
            // lower case), with no scheme put in front of one it has.
            EXPECT_EQ(dialogs.OpenedUrls()[0], QUrl(c.opened)) << dialogs.OpenedUrls()[0].toString().toStdString();
        }
        if (c.answer) {
            EXPECT_EQ(boxes.Shown()[0].caption, "Adresář");
        }
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    }
}

TEST(MailWebLinks, ALinkNoProgramTakesIsAnError)
{
    ui::TScriptedMessageService boxes;
    ui::TScriptedDialogService dialogs;
    dialogs.SetOpenUrlResult(false);
    boxes.Expect(ui::IDOK, "nepodařilo otevřít");
    EXPECT_FALSE(agendas::OpenLink(TLinkKind::Web, "www.x.cz", "Adresář"));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

} // namespace
} // namespace orbela::test
