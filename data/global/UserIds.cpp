#include "data/global/UserIds.h"

#include <QSet>

namespace orbela::data {

namespace {

bool Advance(QChar& c)
{
    const ushort u = c.unicode();
    if (u >= 48 && u <= 121) {
        c = QChar(ushort(u + 1));
        return false;
    }
    if (u == 'z') {
        c = QLatin1Char('0');
        return true; // carry
    }
    return false;
}

bool InRange(QChar c)
{
    return c.unicode() >= 48 && c.unicode() <= 122;
}

void IncOnce(QString& uid)
{
    if (uid.size() < 2 || !InRange(uid[1]))
        return;
    QChar second = uid[1];
    if (Advance(second)) {
        QChar first = uid[0];
        Advance(first);
        uid[0] = first;
    }
    uid[1] = second;
}

} // namespace

bool IsUsableUID(const QString& uid)
{
    return !uid.contains(QLatin1Char('/')) && !uid.contains(QLatin1Char('\\'));
}

void IncUID(QString& uid)
{
    // The cycle of ids holds at most 75 * 75 members, and most are usable.
    const QString start = uid;
    for (int i = 0; i < 75 * 75 + 1; ++i) {
        IncOnce(uid);
        if (uid == start || IsUsableUID(uid))
            return;
    }
}

QString FreeUID(const QString& name, const std::function<bool(const QString&)>& taken)
{
    const QString start = (name.left(2) + QStringLiteral("01")).left(2);
    QString uid = start;
    QSet<QString> seen;
    while (!IsUsableUID(uid) || taken(uid)) {
        seen.insert(uid);
        const QString before = uid;
        IncUID(uid);
        // A second character outside the range does not advance: go on from the
        // first character with "0" ("Šá" → "Š0" …).
        if (uid == before && uid.size() >= 2)
            uid = uid.left(1) + QLatin1Char('0');
        if (seen.contains(uid))
            return {};
    }
    return uid;
}

} // namespace orbela::data
