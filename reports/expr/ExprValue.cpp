/*
 * Builds the tagged values that expressions compute with and converts them between kinds. Each
 * factory starts from an empty TExprValue and sets Kind together with the field that belongs to
 * it, so Kind must be looked at before a field is read. The number conversions switch on Kind,
 * send texts through ReadNumberText and return nullopt where there is no number.
 */
#include "reports/expr/ExprValue.h"

#include "lib/utils/Rounding.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace orbela::reports {

TExprValue TExprValue::Integer(std::int32_t v)
{
    TExprValue r;
    r.Kind = TValueKind::vkInteger;
    r.Int = v;
    return r;
}

TExprValue TExprValue::FromInt64(std::int64_t v)
{
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return Integer(std::int32_t(v));
    // A double holds whole numbers exactly up to 2^53; larger ones can lose their last digits
    // here.
    return Float(double(v));
}

TExprValue TExprValue::Float(double v)
{
    TExprValue r;
    // Infinity or NaN leaves r as constructed, which is the empty value.
    if (!std::isfinite(v))
        return r;
    r.Kind = TValueKind::vkReal;
    r.Real = v;
    return r;
}

TExprValue TExprValue::DateTime(lib::TDateTime v)
{
    TExprValue r;
    r.Kind = TValueKind::vkDateTime;
    r.Real = v;
    return r;
}

TExprValue TExprValue::String(const QString& v)
{
    TExprValue r;
    r.Kind = TValueKind::vkString;
    r.Str = v;
    return r;
}

TExprValue TExprValue::Boolean(bool v)
{
    TExprValue r;
    r.Kind = TValueKind::vkBoolean;
    r.Bool = v;
    return r;
}

TExprValue ReadNumberText(const QString& text)
{
    const std::string s = text.trimmed().toStdString();
    if (s.empty())
        return {};
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over: +5 reads as
    // 5.
    if (*first == '+')
        ++first;
    std::int32_t i = 0;
    auto r = std::from_chars(first, last, i);
    // Both tests matter: 12.5 stops at the point and 3000000000 does not fit 32 bits, so both go
    // on to the real reading below.
    if (r.ec == std::errc() && r.ptr == last)
        return TExprValue::Integer(i);
    double d = 0;
    auto rd = std::from_chars(first, last, d, std::chars_format::general);
    if (rd.ec == std::errc() && rd.ptr == last)
        return TExprValue::Float(d);
    return {};
}

std::optional<double> ValueAsFloat(const TExprValue& v)
{
    switch (v.Kind) {
    case TValueKind::vkInteger:
        return double(v.Int);
    case TValueKind::vkReal:
    case TValueKind::vkDateTime:
        return v.Real;
    case TValueKind::vkBoolean:
        return v.Bool ? 1.0 : 0.0;
    case TValueKind::vkString: {
        const TExprValue n = ReadNumberText(v.Str);
        if (n.IsEmpty())
            return std::nullopt;
        // Recurses once at most, since ReadNumberText gives an integer, a real or empty, but no
        // text.
        return ValueAsFloat(n);
    }
    case TValueKind::vkEmpty:
        break;
    }
    return std::nullopt;
}

std::optional<std::int64_t> ValueAsInt64(const TExprValue& v)
{
    switch (v.Kind) {
    case TValueKind::vkInteger:
        return v.Int;
    case TValueKind::vkBoolean:
        return v.Bool ? 1 : 0;
    case TValueKind::vkReal:
    case TValueKind::vkDateTime: {
        const long double r = lib::RoundInt(v.Real);
        // Written as a negation so that NaN fails too; the bound lies just under 2^63, which keeps
        // the cast below defined.
        if (!(std::fabs(r) < 9.2e18L))
            return std::nullopt;
        return std::int64_t(r);
    }
    case TValueKind::vkString: {
        const TExprValue n = ReadNumberText(v.Str);
        if (n.IsEmpty())
            return std::nullopt;
        return ValueAsInt64(n);
    }
    case TValueKind::vkEmpty:
        break;
    }
    return std::nullopt;
}

std::optional<bool> ValueAsBoolean(const TExprValue& v)
{
    // ValueAsFloat has no number for the empty value, so it must be answered here first.
    if (v.Kind == TValueKind::vkEmpty)
        return false;
    if (v.Kind == TValueKind::vkBoolean)
        return v.Bool;
    const std::optional<double> d = ValueAsFloat(v);
    if (!d)
        return std::nullopt;
    return *d != 0;
}

QString ValueAsText(const TExprValue& v)
{
    switch (v.Kind) {
    case TValueKind::vkInteger:
        return QString::number(v.Int);
    case TValueKind::vkReal:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written 0.3.
        return QString::number(v.Real, 'g', 15);
    case TValueKind::vkDateTime:
        return lib::DateToStr(v.Real);
    case TValueKind::vkString:
        return v.Str;
    case TValueKind::vkBoolean:
        return v.Bool ? QStringLiteral("True") : QStringLiteral("False");
    case TValueKind::vkEmpty:
        break;
    }
    return {};
}

} // namespace orbela::reports
