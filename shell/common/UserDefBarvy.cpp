/*
 * Translates between text lines of an ini list and a fixed array of colours, and runs a chooser on
 * the result. The chosen colour and the custom colours are taken over together, once the chooser
 * has confirmed.
 */
#include "shell/common/UserDefBarvy.h"

namespace orbela::shell {

namespace {
constexpr quint32 kWhite = 0xFFFFFF;
}

TUserDefBarvy::TUserDefBarvy(std::function<QString()> storageFile)
    : data::TStringListIni(QStringLiteral("TUserDefBarvy"), std::move(storageFile))
{
}

TCustomColors TUserDefBarvy::Colors() const
{
    TCustomColors colors;
    colors.fill(kWhite);
    for (const QString& line : *this) {
        // "ColorA=FFFFFF": the letter gives the place, the digits the colour.
        const int eq = line.indexOf(QLatin1Char('='));
        const QString name = line.left(eq).trimmed();
        if (eq < 0 || name.size() != 6 || !name.startsWith(QLatin1String("Color"), Qt::CaseInsensitive))
            continue;
        // "ColorC=0000FF" gives place 2 and value 0xFF. A letter outside A to P or digits that
        // don't parse change nothing; of two valid lines with the same letter the later wins.
        const int place = name.at(5).toUpper().unicode() - 'A';
        bool ok = false;
        const quint32 value = line.mid(eq + 1).trimmed().toUInt(&ok, 16);
        if (ok && place >= 0 && place < int(colors.size()) && value <= 0xFFFFFF)
            colors[size_t(place)] = value;
    }
    return colors;
}

void TUserDefBarvy::SetColors(const TCustomColors& colors)
{
    // The list is rebuilt whole, so lines that name no colour are dropped too.
    clear();
    for (size_t i = 0; i < colors.size(); ++i)
        append(QStringLiteral("Color") + QChar(char16_t(u'A' + i)) + QLatin1Char('=') +
               QString::number(colors[i] & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0')).toUpper());
}

bool PickColor(quint32& colour, const std::function<bool(quint32& colour, TCustomColors& custom)>& chooser,
               std::function<QString()> storageFile)
{
    TUserDefBarvy list(std::move(storageFile));
    TCustomColors custom = list.Colors();
    // The chooser works on a copy, so a cancelled dialog can't alter the caller's colour.
    quint32 chosen = colour;
    if (!chooser(chosen, custom))
        return false;
    colour = chosen;
    list.SetColors(custom);
    return true;
}

} // namespace orbela::shell
