#pragma once
// Windows without widgets, as shut-down sees them: a class name, a name
// ("fm" and the class name without "Tfm") and the settings of TRootForm.

#include "shell/forms/RootForm.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <vector>

namespace orbela::test {

class TFakeWindow : public shell::TRootForm {
public:
    explicit TFakeWindow(QString className) : className_(std::move(className)) {}
    QString Name() const override { return QStringLiteral("fm") + className_.mid(3); }
    QString ClassName() const override { return className_; }
    QRect FormGeometry() const override { return rect_; }
    void SetFormGeometry(const QRect& r) override { rect_ = r; }
    int FormWindowState() const override { return shell::wsNormal; }
    void SetFormWindowState(int) override {}

protected:
    QRect PlacingArea() const override { return QRect(0, 0, 800, 600); }
    std::optional<lib::TColor> MainRootFormColor() const override { return std::nullopt; }
    void PaintFormColor(lib::TColor) override {}

private:
    QString className_;
    QRect rect_{10, 20, 300, 200};
};

// Fake windows of the given classes, in this order.
class TFakeWindows {
public:
    explicit TFakeWindows(const QStringList& classes)
    {
        for (const QString& c : classes)
            windows_.push_back(std::make_unique<TFakeWindow>(c));
    }
    QList<shell::TRootForm*> List() const
    {
        QList<shell::TRootForm*> list;
        for (const auto& w : windows_)
            list << w.get();
        return list;
    }

private:
    std::vector<std::unique_ptr<TFakeWindow>> windows_;
};

} // namespace orbela::test
