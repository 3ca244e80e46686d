#pragma once
// Text measuring for layout. The core has no fonts: it asks an IRpTextMeasurer.
// The program installs the Qt one (TRpQtMeasurer) at start-up; core tests use the
// fixed one (2 mm a character, 4 mm a line).

#include "platform/report/RpTypes.h"

#include <QString>
#include <QStringList>

namespace orbela::report {

class IRpTextMeasurer {
public:
    virtual ~IRpTextMeasurer() = default;
    virtual TRpLength TextWidth(const QString& text, const TRpFont& font) = 0;
    virtual TRpLength LineHeight(const TRpFont& font) = 0;
};

class TRpFixedMeasurer : public IRpTextMeasurer {
public:
    TRpLength TextWidth(const QString& text, const TRpFont&) override { return TRpLength(text.size()) * 200; }
    TRpLength LineHeight(const TRpFont&) override { return 400; }
};

// The installed measurer (the fixed one until another is installed); returns the previous.
IRpTextMeasurer& RpTextMeasurer();
IRpTextMeasurer* RpSetTextMeasurer(IRpTextMeasurer* measurer);

// The text broken into lines of at most `width`: at line breaks, then (with wrap)
// at blanks and after hyphens; a word longer than a line is split.
QStringList RpWrapText(const QString& text, TRpLength width, bool wrap, const TRpFont& font, IRpTextMeasurer& m);

// The same lines joined by '\n', and how many there are. A text of one line that
// fits comes back as it is, with no list made for it.
struct TRpWrapped {
    QString Text;
    int Lines = 1;
};
TRpWrapped RpWrapJoined(QString text, TRpLength width, bool wrap, const TRpFont& font, IRpTextMeasurer& m);

} // namespace orbela::report
