#pragma once
// Letters with diacritics: the accent cycle of the keyboard map's accent key
// and the base letters that the statement expressions accept in identifiers.

#include <QChar>
#include <array>

namespace orbela::lib {

// The next letter of Ch's accent cycle (A, Á, Â, Ä, Ă, Ą, back to A; ...);
// every other character is returned unchanged.
QChar NextAccentVariant(QChar Ch);

// Indexed by a code-page-1250 character code minus 128: the letter without its
// diacritic for the Czech and Slovak letters, 0 for every other code.
extern const std::array<char, 128> BaseLetters;

// The same for a character: its base letter, or a null QChar when Ch is not
// one of the Czech and Slovak letters of the table.
QChar BaseLetterOf(QChar Ch);

} // namespace orbela::lib
