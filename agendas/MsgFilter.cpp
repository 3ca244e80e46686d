/*
 * Builds the messages window's filter text together with the list of values it compares, and the
 * window's caption. MsgFilter collects conditions in a TBuilder, first the types, then the
 * window's class, then the table and bookmark, and joins them with "and". Text and values have to
 * stay in step, so a condition that is dropped must take its values with it.
 */
#include "agendas/MsgFilter.h"

#include <QStringList>

namespace orbela::agendas {

QString FilterLiteral(const QString& value)
{
    QString quoted = value;
    // A quote inside the value is doubled so that it does not end the literal: it's becomes
    // 'it''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

namespace {

// Collects the parts of a filter text and their values.
struct TBuilder {
    QStringList Parts;
    QVariantList Values;

    // Also records the value, so the calls must be made in the order in which the conditions stand
    // in the text.
    QString Equal(const char* field, const QVariant& value)
    {
        Values << value;
        const QString literal =
            value.typeId() == QMetaType::QString ? FilterLiteral(value.toString()) : value.toString();
        // Both places are filled in one call, so a "%2" inside a value is not taken for a place to
        // fill.
        return QStringLiteral("(%1=%2)").arg(QLatin1String(field), literal);
    }
    // The field equal to the value or empty (an empty value: empty only).
    QString EqualOrEmpty(const char* field, const QString& value)
    {
        if (value.isEmpty())
            return Equal(field, QString());
        // Built in its own statement because the order in which arguments are evaluated is not
        // fixed, and the value must be recorded before the empty one.
        const QString same = Equal(field, value);
        return QStringLiteral("(%1or%2)").arg(same, Equal(field, QString()));
    }
};

} // namespace

TMsgFilter MsgFilter(int mode, int typeMask, const TMsgFilterSource& source)
{
    TBuilder b;
    QStringList types;
    for (int typ = 0; typ < 3; ++typ)
        if (typeMask & (1 << typ))
            types << b.Equal("Typ", typ);
    if (types.isEmpty()) {
        // No type shown: no row passes.
        b.Values.clear();
        return {b.Equal("Typ", -1), b.Values};
    }
    // Mask 5 gives "((Typ=0)or(Typ=2))"; the outer brackets keep the "or" together when "and"
    // follows. All three types need no condition, so their values are dropped.
    if (types.size() < 3)
        b.Parts << (types.size() == 1 ? types.first() : QStringLiteral("(%1)").arg(types.join(QStringLiteral("or"))));
    else
        b.Values.clear();

    if (mode == mvForm || mode == mvRecord) {
        if (mode == mvRecord && !(source.HasForm && source.HasRecord)) {
            b.Values.clear();
            return {b.Equal("Typ", -1), b.Values};
        }
        if (source.HasForm)
            b.Parts << b.EqualOrEmpty("FormClass", source.FormClass);
        else
            b.Parts << b.Equal("FormClass", QString());
        if (mode == mvRecord) {
            b.Parts << b.EqualOrEmpty("TableName", source.TableName);
            b.Parts << b.Equal("Bookmark", source.Bookmark);
        }
    }
    // Every message with every type leaves no parts, which gives an empty text and no values.
    return {b.Parts.join(QStringLiteral("and")), b.Values};
}

QString MsgCaption(int mode, bool hasSourceForm, const QString& sourceCaption)
{
    const QString base = QStringLiteral("Hlášení");
    if (mode == mvAll)
        return base + QStringLiteral(" - všechny tabulky");
    if (!hasSourceForm)
        return base;
    QString caption = base + QStringLiteral(" - ") + sourceCaption;
    if (mode == mvRecord)
        caption += QStringLiteral("/aktuální záznam");
    return caption;
}

} // namespace orbela::agendas
