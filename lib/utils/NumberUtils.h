#pragma once
// Small numeric helpers: minimum and maximum, logical implication and
// equivalence for the statement expressions, conversions of variants, number
// texts in the program's Czech form, integer parsing and the modulo-11 check
// of bank account numbers.

#include <QString>
#include <QVariant>

namespace orbela::lib {

int MinInteger(int A, int B);
int MaxInteger(int A, int B);
// On equality the first argument is returned (it matters for -0 and +0).
long double MinFloat(long double A, long double B);
long double MaxFloat(long double A, long double B);

bool BoolImp(bool A, bool B); // not A or B
bool BoolEqv(bool A, bool B); // A equals B

// Null or empty (invalid) variant.
bool VarIsBlank(const QVariant& V);
// 0, 0, empty text and false for a blank V; otherwise V converted, throwing
// EConvertError when V cannot be converted (a text that is no number, ...).
long double VarAsFloat(const QVariant& V);
int VarAsInteger(const QVariant& V);
QString VarAsString(const QVariant& V);
bool VarAsBoolean(const QVariant& V);

// The general text of a number: up to 15 significant digits, decimal comma,
// exponent form ("1E20", "1,5E-7") only for very large or small values.
QString FloatToStr(long double X);
// Fixed-point text with 18 significant digits and 13 decimals, decimal comma
// ("0,5000000000000").
QString FloatToFixedStr(long double X);
// Reads a number written with the decimal comma (optional sign and exponent,
// blanks around it allowed). Throws EConvertError "'%s' není platné číslo".
long double TextToFloat(const QString& Text);
bool TryTextToFloat(const QString& Text, long double& Value);

// The integer syntax of the program: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits; the value must fit 32 bits.
bool TryTextToInt(const QString& Text, int& Value);
// Throws EConvertError "'%s' není platné celé číslo".
int TextToInt(const QString& Text);
// The integer in Text, 0 when Text is no integer. Never throws.
int StrToIntZero(const QString& Text);
bool IsIntegerText(const QString& Text);

// True when the sum of each digit times its weight (1, 2, 4, 8, ... from the
// last digit to the first) is divisible by 11; false when any character is not
// a digit 0-9; true for an empty text. Never throws.
bool CheckModulo11(const QString& Digits);

} // namespace orbela::lib
