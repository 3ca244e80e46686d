#pragma once
// TdmC: the single-entry books data module (instance dmC): the cash journal
// "Cdenik.DB" and the closing operations "CUzavop.DB" of CDATA/S. Its business
// rules build on it.

#include "data/modules/SharedLocalModule.h"

#include <memory>
#include <vector>

namespace orbela::data {
class TNotifyEvents;
}

namespace orbela::ledger {

class TdmC : public data::TdmAbsSL {
public:
    explicit TdmC(db::TSession& session);
    ~TdmC() override;

    QString ClassName() const override { return QStringLiteral("TdmC"); }
    void Create() override;
    QString GetDataSubDir() const override { return QStringLiteral("CDATA"); }
    void OpenTables() override;
    // The post-error handlers set on its tables stay as they are.
    void HookPostErrors() override {}

    // The change-notification hub of the journal ("taCdenik") or the closing
    // operations ("taCUzavop").
    data::TNotifyEvents& Notify(int index) const { return *notify_.at(size_t(index)); }

private:
    std::vector<std::unique_ptr<data::TNotifyEvents>> notify_;
};

inline TdmC* dmC = nullptr;

} // namespace orbela::ledger
