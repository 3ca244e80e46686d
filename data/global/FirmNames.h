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

// Whether a firm's folder name is one path component: not empty, no "/" or "\",
// not "." or "..", no control characters.
bool IsFirmFolderName(const QString& folder);

} // namespace orbela::data
