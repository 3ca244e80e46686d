#pragma once
// Helpers of the firm administration over folders.

#include <QString>

namespace orbela::admin {

// outer is inner or one of its ancestors (both resolved).
bool FolderHolds(const QString& outer, const QString& inner);
// The first firm of the list (not exceptFirm) whose local or shared folder is
// folder, holds it or lies inside it; empty when none.
QString FirmOfFolder(const QString& folder, const QString& exceptFirm);

} // namespace orbela::admin
