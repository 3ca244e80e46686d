#pragma once
// Single-byte code pages of older file formats (1250 Windows Central European,
// 852 DOS Latin 2), converted through the system's iconv.

#include <QByteArray>
#include <QString>

namespace orbela::text {

// Encodes s in the code page. Characters the code page cannot hold become '?';
// when unconvertible is given, each such character is appended to it once, in
// the order of first appearance. Throws std::invalid_argument for a code page
// other than 1250 and 852.
QByteArray FromUnicode(const QString& s, int codePage, QString* unconvertible = nullptr);

// Decodes bytes of the code page. A byte the code page leaves undefined becomes
// U+FFFD. Throws std::invalid_argument for a code page other than 1250 and 852.
QString ToUnicode(const QByteArray& bytes, int codePage);

} // namespace orbela::text
