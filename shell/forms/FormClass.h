#pragma once
// The class names windows are known by. Window classes live in the namespaces
// of their folders ("orbela::agendas::TfmLPokladna"); the program's settings,
// the "StartUp" list, messages and restore by class name use the last part
// ("TfmLPokladna").

#include <QString>

class QMetaObject;
class QObject;

namespace orbela::shell {

// The class name without namespaces; "" for nullptr.
QString FormClassName(const QMetaObject* meta);
QString FormClassName(const QObject* object);

// Whether object is of the class named className or derives from it, by the
// class names without namespaces (QObject::inherits compares full names).
bool IsFormClass(const QObject* object, const QString& className);

} // namespace orbela::shell
