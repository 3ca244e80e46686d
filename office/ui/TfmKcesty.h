#pragma once
// The repeated routes "Seznam cest" ("Kcesty.DB"), which fill a trip's
// places and distance.

#include "office/ui/OfficeCodeList.h"
#include "shell/ui/TfmAbsDb.h"

namespace orbela::office {

class TfmKcesty : public TOfficeCodeList<shell::TfmAbsDb> {
    Q_OBJECT
public:
    explicit TfmKcesty(QWidget* parent = nullptr);
};

} // namespace orbela::office
