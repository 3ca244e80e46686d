/*
 * Holds one last value for each field of a fixed table and carries these values to and from an ini
 * section. A row's position in the table ties everything together: the same index picks the field
 * name, the ini key and the slot in the text or number array, with the row's Real flag saying
 * which array counts. Single values go through IndexOf, while Read and Write walk the whole table.
 */
#include "agendas/CenikLastValues.h"

#include "lib/utils/NumberUtils.h"
#include "platform/ini/IniFile.h"

namespace orbela::agendas {

const std::array<TCenikLastKey, 7>& TCenikLastValues::Keys()
{
    static const std::array<TCenikLastKey, 7> keys{{
        {"TypPolozky", "LastTypPolozky", false},
        {"Jednotka", "LastJednotka", false},
        {"SazbaDPHn", "LastDPHn", false},
        {"SazbaDPHp", "LastDPHp", false},
        {"Marze", "LastMarze", true},
        {"Prirazka", "LastPrirazka", true},
        {"Rabat", "LastRada", true},
    }};
    return keys;
}

int TCenikLastValues::IndexOf(const QString& field)
{
    const auto& keys = Keys();
    for (int i = 0; i < int(keys.size()); ++i)
        if (field.compare(QLatin1String(keys[i].Field), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TCenikLastValues::Remembers(const QString& field)
{
    return IndexOf(field) >= 0;
}

QVariant TCenikLastValues::Value(const QString& field) const
{
    const int i = IndexOf(field);
    if (i < 0)
        return {};
    return Keys()[i].Real ? QVariant(reals_[i]) : QVariant(texts_[i]);
}

// A null value is kept as 0.0 or an empty text and still returns true, so clearing a field
// replaces what was remembered before.
bool TCenikLastValues::Take(const QString& field, const QVariant& value)
{
    const int i = IndexOf(field);
    if (i < 0)
        return false;
    if (Keys()[i].Real)
        reals_[i] = value.isNull() ? 0.0 : double(lib::VarAsFloat(value));
    else
        texts_[i] = value.isNull() ? QString() : value.toString();
    return true;
}

// Overwrites every slot in use, with the same defaults a new object starts with.
void TCenikLastValues::Read(const ini::TIniFile& ini, const QString& section)
{
    const auto& keys = Keys();
    for (int i = 0; i < int(keys.size()); ++i) {
        const QString key = QLatin1String(keys[i].Key);
        if (keys[i].Real)
            reals_[i] = ini.ReadFloat(section, key, 0.0);
        else
            texts_[i] = ini.ReadString(section, key, QString());
    }
}

void TCenikLastValues::Write(ini::TIniFile& ini, const QString& section) const
{
    const auto& keys = Keys();
    for (int i = 0; i < int(keys.size()); ++i) {
        const QString key = QLatin1String(keys[i].Key);
        // Numbers go out as text through FloatToStr, and Read takes them back with ReadFloat, so
        // the two formats must stay in step.
        ini.WriteString(section, key, keys[i].Real ? lib::FloatToStr(reals_[i]) : texts_[i]);
    }
}

QStringList CenikDetailTabs(bool jednoduche)
{
    QStringList tabs{QStringLiteral("C&eny"), QStringLiteral("B&alení"), QStringLiteral("&Množ"),
                     QStringLiteral("&PS"), QStringLiteral("&Obr")};
    // The accounting tab comes last, at index 5 like kCenikUctovaniPage, so leaving it out shifts
    // no other tab.
    if (!jednoduche)
        tabs << QStringLiteral("&Účt");
    return tabs;
}

} // namespace orbela::agendas
