/*
 * Stores colours in an ini file through the header's integer conversions; the default makes the
 * same trip and comes back unchanged.
 */
#include "lib/utils/Colors.h"
#include "platform/ini/IniFile.h"

namespace orbela::lib {

TColor ReadColor(const ini::TIniFile& ini, const QString& section, const QString& ident, TColor def)
{
    return IntToColor(ini.ReadInteger(section, ident, ColorToInt(def)));
}

void WriteColor(ini::TIniFile& ini, const QString& section, const QString& ident, TColor color)
{
    ini.WriteInteger(section, ident, ColorToInt(color));
}

} // namespace orbela::lib
