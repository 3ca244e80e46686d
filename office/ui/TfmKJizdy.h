#pragma once
// The vehicle log book "Kniha jízd" over the trips ("Kjizdy.DB"): the tree of
// the vehicles ("Kauta.DB"), the trip's panel and the grid. With a vehicle
// chosen the book shows its trips only, and a new trip belongs to it.

#include "office/ui/OfficeTreeWindow.h"

namespace orbela::office {

class TfmKJizdy : public TOfficeTreeWindow {
    Q_OBJECT
public:
    explicit TfmKJizdy(QWidget* parent = nullptr);

    QString GetReportKey() const override { return QStringLiteral("KnihaJizd"); }
    // A trip from a template: its readings, date, document number and fuel are
    // the new trip's own, never the template's.
    void InsertFromText(const QString& text) override;
};

} // namespace orbela::office
