#pragma once
// The consumption types "Typy spotřeb" ("KTypySP.DB"): the meters, their
// rates and the totals their readings keep.

#include "office/ui/OfficeCodeList.h"
#include "shell/ui/AgendaBases.h"

namespace orbela::office {

class TfmKTypySpotreb : public TOfficeCodeList<shell::TfmLAbs> {
    Q_OBJECT
public:
    explicit TfmKTypySpotreb(QWidget* parent = nullptr);
    void FormCreate() override;
};

} // namespace orbela::office
