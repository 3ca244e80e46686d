#pragma once
// The texts of filter operators and connectors, shared by the filter list, its
// condition grid, the saved filters and the search.

#include <QString>
#include <array>

namespace orbela::lib {

// Indexed by the operator of a condition. ">= " carries its blank wherever the
// text is used (operator lists, condition texts, stored filter histories).
inline const std::array<QString, 6> FilterOperators = {
    QStringLiteral("="),  QStringLiteral(">= "), QStringLiteral("<="),
    QStringLiteral(">"),  QStringLiteral("<"),   QStringLiteral("<>"),
};

// Indexed by the connector of a condition: 0 end, 1 and the next row, 2 or the
// next row, 3 end and negate everything before, 4 row not taking part.
inline const std::array<QString, 5> FilterConnectors = {
    QStringLiteral("."), QStringLiteral("&"), QStringLiteral("|"),
    QStringLiteral(".^"), QStringLiteral(" "),
};

} // namespace orbela::lib
