#pragma once
// The fields companion of a data source as the saved views see it: an adapter
// over lib::TFFieldsInfo. A view may hold columns of fields the dataset no
// longer has; their flags and orders are skipped here, and a skipped first sort
// key still clears the companion's former keys, as the first key would have.

#include "shell/views/ViewWindow.h"

#include <QPointer>

namespace orbela::lib {
class TFFieldsInfo;
}

namespace orbela::shell {

class TViewFieldsInfo final : public IViewFieldsInfo {
public:
    explicit TViewFieldsInfo(lib::TFFieldsInfo& info);

    lib::TFFieldsInfo* Info() const;
    bool Active() const override;
    void GetDuplTab(const QString& fieldName, bool& duplicate, bool& tabelator) override;
    void ReadOrderFromIndex() override;
    void GetOrder(const QString& fieldName, int& dir, int& index) override;
    void SetOrder(const QString& fieldName, int dir, bool keepOthers) override;
    void ReOrderDataSet() override;
    void BatchSetDuplTab(const QString& fieldName, bool duplicate, bool tabelator) override;
    void BatchApply() override;

private:
    bool Knows(const QString& fieldName) const;

    QPointer<lib::TFFieldsInfo> info_;
    bool clearPending_ = false;
};

} // namespace orbela::shell
