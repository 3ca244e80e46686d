#pragma once
// Errors raised by the utility routines. Each carries a Czech message that the
// program shows as it stands.

#include <QString>
#include <stdexcept>

namespace orbela::lib {

class EUtilsError : public std::runtime_error {
public:
    explicit EUtilsError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }
private:
    QString message_;
};

// A text that is not a valid date or number ("'31.2.2024' není platné datum").
class EConvertError : public EUtilsError {
public:
    using EUtilsError::EUtilsError;
};

// An argument outside its allowed range ("RoundEx, chybná hodnota Order").
class ERangeError : public EUtilsError {
public:
    using EUtilsError::EUtilsError;
};

// A broken internal invariant: a programming error, never a user error.
class EInternalError : public EUtilsError {
public:
    using EUtilsError::EUtilsError;
};

// A resource of the platform (a timer) that could not be had.
class EOutOfResources : public EUtilsError {
public:
    using EUtilsError::EUtilsError;
};

} // namespace orbela::lib
