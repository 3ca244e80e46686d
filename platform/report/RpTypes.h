#pragma once
// Basic types of the report engine: lengths, fonts, colours and band kinds. The
// engine is QtCore only: it draws into its own display list, never into QtGui types.

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace orbela::report {

// Lengths are integer hundredths of a millimetre, so pagination adds exactly.
using TRpLength = int;
inline constexpr TRpLength kRpMm = 100;
// The largest length a template may give: a metre (no paper is longer).
inline constexpr TRpLength kRpMaxLength = 100000;

// "12.5" -> 1250; false for text that is no finite number within ±kRpMaxLength.
bool RpParseLength(const QString& text, TRpLength& out);
// 1250 -> "12.5", 1800 -> "18", 1 -> "0.01".
QString RpLengthText(TRpLength v);

using TRpColor = uint32_t;   // ARGB
inline constexpr TRpColor kRpBlack = 0xFF000000u;
inline constexpr TRpColor kRpWhite = 0xFFFFFFFFu;
inline constexpr TRpColor kRpGrey = 0xFFC0C0C0u;

struct TRpFont {
    QString Family = QStringLiteral("Arial");
    double Size = 10;   // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    TRpColor Color = kRpBlack;
    bool operator==(const TRpFont&) const = default;
};

enum class TRpAlignment { Left, Center, Right };

enum class TRpBandKind {
    PageHeader, ColumnHeader, Child, GroupHeader, GroupFooter, Detail, SubDetail, Summary, PageFooter
};
QString RpBandKindName(TRpBandKind kind);                  // "pageHeader" …
bool RpBandKindFromName(const QString& name, TRpBandKind& out);

// A fault the report engine reports to the user (Czech message).
class ERpError : public std::runtime_error {
public:
    explicit ERpError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }
private:
    QString message_;
};

} // namespace orbela::report
