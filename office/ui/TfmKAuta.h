#pragma once
// The vehicles "Seznam vozidel" ("Kauta.DB"): the log book's vehicles with the
// totals their trips keep.

#include "office/ui/OfficeCodeList.h"
#include "shell/ui/TfmAbsDb.h"

namespace orbela::office {

class TfmKAuta : public TOfficeCodeList<shell::TfmAbsDb> {
    Q_OBJECT
public:
    explicit TfmKAuta(QWidget* parent = nullptr);
};

} // namespace orbela::office
