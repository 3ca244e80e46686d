#pragma once
// The user's own colours of the colour chooser. They live in section
// "TUserDefBarvy" of the user's ini as the lines "ColorA=" … "ColorP=", each with
// six hex digits of the colour value in Windows order (0xBBGGRR), as the old
// colour dialog wrote them; they map onto the chooser's 16 custom colours.

#include "data/params/StringListIni.h"

#include <QtGlobal>
#include <array>
#include <functional>

namespace orbela::shell {

// Windows colour values (0x00BBGGRR).
using TCustomColors = std::array<quint32, 16>;

class TUserDefBarvy : public data::TStringListIni {
public:
    // storageFile: empty for the logged-in user's ini.
    explicit TUserDefBarvy(std::function<QString()> storageFile = {});

    // The 16 colours of the lines, by their letter; one without a line is white
    // (the chooser's own default).
    TCustomColors Colors() const;
    // The lines become the 16 colours, "ColorA=" to "ColorP=".
    void SetColors(const TCustomColors& colors);
};

// The colour chooser with the user's own custom colours (what the program's
// dialog service does around the platform's chooser): the list is read,
// chooser runs the dialog with those custom colours (which the user may change)
// and answers whether the user confirmed; then the chosen colour is in colour
// and the list takes the dialog's custom colours. Cancel leaves colour as it
// was. The list is written back at the end, changed or not.
bool PickColor(quint32& colour, const std::function<bool(quint32& colour, TCustomColors& custom)>& chooser,
               std::function<QString()> storageFile = {});

} // namespace orbela::shell
