#pragma once
// What the price-list window remembers of the items the user typed: the last
// value given to seven fields of "LCenik.DB", offered again for new items and
// kept in the window's ini section from one program run to the next. The
// keys are the window's own ("LastRada" holds the discount "Rabat").

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

namespace orbela::ini {
class TIniFile;
}

namespace orbela::agendas {

struct TCenikLastKey {
    const char* Field;
    const char* Key;
    bool Real;
};

class TCenikLastValues {
public:
    static const std::array<TCenikLastKey, 7>& Keys();

    // Whether the field (any case) is one of the seven.
    static bool Remembers(const QString& field);
    // The last value of the field: a text (empty at first) or a number (0 at
    // first); an invalid variant for a field not remembered.
    QVariant Value(const QString& field) const;
    // The field's new value becomes its last value; false (nothing kept) for a
    // field not remembered.
    bool Take(const QString& field, const QVariant& value);

    // Reals are written as the program writes numbers (decimal comma).
    void Read(const ini::TIniFile& ini, const QString& section);
    void Write(ini::TIniFile& ini, const QString& section) const;

private:
    static int IndexOf(const QString& field);
    std::array<QString, 7> texts_{};
    std::array<double, 7> reals_{};
};

// The captions of the detail tabs under the price list's item: the
// accounting page only for firms that post (not single-entry).
QStringList CenikDetailTabs(bool jednoduche);
// The page a detail tab shows; the tabs follow the pages in order.
inline constexpr int kCenikPageCount = 6;
inline constexpr int kCenikUctovaniPage = 5;

} // namespace orbela::agendas
