#pragma once
// A part of a window built when it is first shown, or first asked for by a
// road that walks the window's controls: a page or panel the window does not
// show at its first paint costs no widgets until then.
//
// The part's controls take the same place in the window's tab order as if
// they had been built with the window (right after the part itself). After
// building, OnBuilt runs: the window gives the new controls what it gave the
// controls built with it (see TfmAbsDb::PartBuilt); then what the window
// set since for a control not built yet (Later) is set on it.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace orbela::shell {

class TLazyPart : public QWidget {
    Q_OBJECT
public:
    // build makes the part's contents (the part is their parent). The part
    // starts hidden.
    TLazyPart(QWidget* parent, const char* name, std::function<void(QWidget&)> build);

    // The part fills the frame (its parent, a group box with its title) and
    // shows with it: it is built when the frame is first shown.
    void FillFrame();

    bool IsBuilt() const { return !build_; }
    // Builds the contents now unless they are built.
    void Build();
    // Builds every part under the root still to build (a road about to walk
    // the root's controls).
    static void BuildAll(const QWidget& root);
    // A setting for the control of the name that the window does not have
    // (yet): every part of the window's (parts) still to build keeps it, the
    // last one of each key, and the part that builds the control applies it
    // then. False when no part is left to build.
    static bool Later(const QList<TLazyPart*>& parts, const QString& key, const QString& name,
                      const std::function<void(QWidget&)>& apply);

    std::function<void(QWidget&)> OnBuilt;

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TLater {
        QString Key, Name;
        std::function<void(QWidget&)> Apply;
    };
    std::function<void(QWidget&)> build_;
    QList<TLater> later_;
};

} // namespace orbela::shell
