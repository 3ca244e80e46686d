#pragma once
// The meter readings "Spotřeby" over "KSpotreb.DB": the tree of the
// consumption types ("KTypySP.DB"), the reading's panel with its rates and
// both tariffs' readings, and the grid. Typing a new reading, Enter goes from
// the type to the date and from the date to the end reading.

#include "office/ui/OfficeTreeWindow.h"

namespace orbela::office {

class TfmKSpotreby : public TOfficeTreeWindow {
    Q_OBJECT
public:
    explicit TfmKSpotreby(QWidget* parent = nullptr);

    void AfterDelete(db::TDataSet& dataSet) override;
    QString GetReportKey() const override { return QStringLiteral("Spotreby"); }
    // A reading from a template takes only its note and cost centre.
    void InsertFromText(const QString& text) override;
};

} // namespace orbela::office
