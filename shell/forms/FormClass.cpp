/*
 * Derives short class names from Qt's meta objects and matches them along the inheritance chain.
 * Both overloads answer null with an empty name.
 */
#include "shell/forms/FormClass.h"

#include <QMetaObject>
#include <QObject>

namespace orbela::shell {

QString FormClassName(const QMetaObject* meta)
{
    if (!meta)
        return {};
    // Section -1 is the part after the last "::"; a name without namespaces comes back whole.
    return QString::fromLatin1(meta->className()).section(QStringLiteral("::"), -1);
}

QString FormClassName(const QObject* object)
{
    return object ? FormClassName(object->metaObject()) : QString();
}

bool IsFormClass(const QObject* object, const QString& className)
{
    if (!object)
        return false;
    // The walk starts at the object's own class and ends after QObject, whose superclass is null.
    for (const QMetaObject* m = object->metaObject(); m; m = m->superClass())
        if (FormClassName(m) == className)
            return true;
    return false;
}

} // namespace orbela::shell
