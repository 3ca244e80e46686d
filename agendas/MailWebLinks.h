#pragma once
// The address book's e-mail and web links: the partner's "Email" or "WWW"
// opened by the desktop, through the dialog service's OpenUrl only (never a
// command line).
//
// An address without its scheme gets one in front: "mailto:" for an e-mail,
// "http://" for a web address. The scheme is recognised in any case, and a
// web address that already says "https://" is kept as it is.

#include <QString>

namespace orbela::agendas {

enum class TLinkKind { Email, Web };

// The address as it is handed to the desktop.
QString LinkAddress(TLinkKind kind, const QString& address);

// Opens the link. An empty address asks first (a Yes/No question captioned
// with caption) and anything but Yes stops. A text that makes no valid URL,
// and a link no program takes, give an error box. Answers whether it opened.
bool OpenLink(TLinkKind kind, const QString& address, const QString& caption);

} // namespace orbela::agendas
