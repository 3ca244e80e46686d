#pragma once
// Where Qt calls the program (an event, a signal, a timer, a queued call) no
// exception may leave: Qt's own frames in between are not written for one,
// and one that reaches Qt's event loop ends the program. The application
// class catches what leaves an event's delivery; what Qt calls outside it
// (a signal of the application itself) runs through RunFromQt. Both report
// the error here.

#include <QString>
#include <exception>
#include <functional>

namespace orbela::ui {

// The user's text of an error: the Czech message the program's errors carry.
QString ErrorText(const std::exception& e);

// Whether the error is the silent abort: an operation refused on purpose,
// which has said why, if at all.
bool IsSilentAbort(std::exception_ptr error) noexcept;

// Tells the user of an error that ended what Qt called: the silent abort ends
// quietly; any other error shows its message in a box, one at a time (an
// error met while such a box is open is only written to the log). Never
// throws.
void ReportError(std::exception_ptr error) noexcept;

// Marks an error as told to the user already (a window's construction shows
// its own box and raises the error again, so that its callers stop): the
// boxes of ReportError and the callers' own pass over it, and it goes only to
// the log.
void MarkReported(std::exception_ptr error) noexcept;
bool WasReported(std::exception_ptr error) noexcept;

// Runs code that Qt calls, reporting its error as above. Answers whether it
// ran without one.
bool RunFromQt(const std::function<void()>& f) noexcept;

// The caption of the boxes of ReportError (the program's title).
void SetErrorCaption(const QString& caption);

// Whether a box of ReportError is open now.
bool ErrorBoxOpen();

} // namespace orbela::ui
