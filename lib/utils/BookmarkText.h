#pragma once
// A printable form of record bookmarks, for ini files and the message table.

#include <QByteArray>
#include <QString>

namespace orbela::lib {

// Plain bytes (codes 32-34 and 37-255 except the digits) stand as the character
// of the same code; any other byte as its decimal code: one digit as itself,
// two digits after "$", three after "#". An empty bookmark is the empty text.
QString BookmarkToText(const QByteArray& Bookmark);

// The reverse. "NullBookmark" gives an empty bookmark; a character that cannot
// stand in the text (a control character, a code above 255, a code above 255
// after "#") makes the whole result empty. "$" or "#" without their digits
// throws EConvertError.
QByteArray TextToBookmark(const QString& Text);

} // namespace orbela::lib
