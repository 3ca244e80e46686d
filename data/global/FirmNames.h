#pragma once
// Names and folders of firms: the legal-form suffix of a firm name, and the check
// that a firm's folder name is one folder of the firms' root.

#include <QString>

namespace orbela::data {

// The first legal-form suffix ("spol. s r.o.", "s.r.o.", "a.s." …) that ends the
// lower-cased name: legalForm is that suffix as listed (lower case) and baseName the
// name without it and without the one character before it. Without a known suffix
// baseName is the name and legalForm empty.
void SplitPravniForma(const QString& name, QString& baseName, QString& legalForm);

// Whether a firm's folder name is one path component that every file system,
// share and archive takes: not empty, not "." or "..", none of
// / \ : * ? " < > | nor a control character.
bool IsFirmFolderName(const QString& folder);
// Why IsFirmFolderName refuses a folder name, as the user is told: the name,
// then either that "." and ".." are no folder's names or the characters a
// folder name may not hold. Empty for a name it takes.
QString FirmFolderNameRefusal(const QString& folder);

} // namespace orbela::data
