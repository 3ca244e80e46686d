#pragma once
// The firm's options the agenda windows follow: whether it keeps cost
// centres, activities and jobs. All off without a firm record.

namespace orbela::agendas {

struct TFirmOptions {
    bool Strediska = false;
    bool Vykony = false;
    bool Zakazky = false;
};

TFirmOptions ReadFirmOptions();

} // namespace orbela::agendas
