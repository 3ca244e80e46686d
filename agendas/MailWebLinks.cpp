/*
 * Turns an address from the address book into a link and hands it to the desktop. OpenLink trims
 * the text, asks about an empty one, lets LinkAddress complete the scheme, checks the URL and only
 * then opens it; each way out before that answers false after telling the user or asking him.
 */
#include "agendas/MailWebLinks.h"

#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"

#include <QUrl>

namespace orbela::agendas {

namespace {

bool StartsWith(const QString& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

QString LinkAddress(TLinkKind kind, const QString& address)
{
    if (kind == TLinkKind::Email)
        return StartsWith(address, "mailto:") ? address : QStringLiteral("mailto:") + address;
    return StartsWith(address, "http://") || StartsWith(address, "https://") ? address
                                                                             : QStringLiteral("http://") + address;
}

bool OpenLink(TLinkKind kind, const QString& address, const QString& caption)
{
    const QString text = address.trimmed();
    if (text.isEmpty()) {
        const QString question = kind == TLinkKind::Email
                                     ? QStringLiteral("Adresa není zadána, chcete přesto poslat zprávu?")
                                     : QStringLiteral("Adresa není zadána, chcete přesto jít na Internet?");
        if (ui::MessageService().MessageBox(question, caption, ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
            return false;
    }
    const QString link = LinkAddress(kind, text);
    // Strict mode refuses malformed text instead of letting QUrl repair it, so the user hears of a
    // typing error.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        ui::MessageService().MessageBox(QStringLiteral("Adresa \"%1\" není platná.").arg(text), caption,
                                        ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }
    if (!ui::OpenUrl(url)) {
        ui::MessageService().MessageBox(QStringLiteral("Adresu \"%1\" se nepodařilo otevřít.").arg(link), caption,
                                        ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace orbela::agendas
