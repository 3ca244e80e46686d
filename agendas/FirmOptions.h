#pragma once
// The firm's options the agenda windows follow: whether it keeps cost
// centres, activities and jobs, whether it keeps documents in foreign
// currencies and converts them by ratio, and its own currency. All off (and
// no currency) without a firm record.

#include <QString>

namespace orbela::agendas {

struct TFirmOptions {
    bool Strediska = false;
    bool Vykony = false;
    bool Zakazky = false;
    bool PouzitCiziMeny = false;
    bool PrepMenyPomerem = false;
    QString Mena;
};

TFirmOptions ReadFirmOptions();

} // namespace orbela::agendas
