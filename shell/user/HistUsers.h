#pragma once
// The history of the names typed at logon. It lives in the system ini, not in
// a user's: it is one list per installation and is read before anybody is
// logged on.

#include "data/params/QParametr.h"

namespace orbela::shell {

class THistUsers : public data::TQParametrHist {
public:
    QString StorageFile() const override;
};

} // namespace orbela::shell
