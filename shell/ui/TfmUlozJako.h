#pragma once
// The save-as dialog of a view ("Pohled") or a record template ("Vzor"): the
// existing names in a list, the name to save under in an edit. Names compare
// ignoring case; the name is taken as typed. A protected name (a system view)
// cannot be overwritten; another existing name is overwritten only after the
// user agreed.

#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <QSet>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orbela::shell {

class TFormPohled;

class TfmUlozJako : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmUlozJako(QWidget* parent = nullptr);

    QLabel* laNazev;
    QLineEdit* edNazev;
    QLabel* laExistujici;
    QListWidget* lbExistujici;
    QPushButton* btUlozit;
    QPushButton* btStorno;

    // kind: "Pohled" or "Vzor". names: the existing names; protectedNames (a
    // part of them) cannot be overwritten. proposed goes into the edit and is
    // selected in the list when it is there. maxLength: the longest name the
    // store takes (0: no limit).
    void Init(const QString& kind, const QStringList& names, const QStringList& protectedNames,
              const QString& proposed, int maxLength = 0);
    QString Name() const;

    // "&Uložit" (IDOK) ends the dialog only for a name that may be saved
    // under; each refusal shows its box.
    void End(int result) override;

private:
    bool IsProtected(const QString& name) const;
    int IndexOf(const QString& name) const;
    void UpdateButtons();

    QString kind_;
    QStringList names_;
    QStringList protected_;
};

inline const QString kKindPohled = QStringLiteral("Pohled");
inline const QString kKindVzor = QStringLiteral("Vzor");

// The longest name of a view: "GZwP.DB"."Pohled" holds 40 characters.
inline constexpr int kPohledNameSize = 40;

// The save-as dialog of a view with the names of its window's views (system
// views protected) and the view's name proposed. On "&Uložit" the view takes
// the chosen name; a listed view of that name (its overwriting confirmed) is
// deleted first, and when it was the window's active view the window has none
// any more. True on "&Uložit".
bool SavePohledAs(TFormPohled& view);

// The save-as dialog of a record template; name returns the edited name, also
// on "&Storno". True on "&Uložit".
bool SaveVzorAs(QString& name, const QStringList& names);

} // namespace orbela::shell
