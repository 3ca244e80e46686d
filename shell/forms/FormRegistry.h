#pragma once
// The windows the program knows by class name. Every agenda window, code list
// and manager exists at most once: its entry holds the creator that builds it
// (the form factory's phased construction, also used where a window is
// reopened at start) and a slot that points at the live instance and clears
// itself when the window goes.
//
// A concrete window registers itself with its own library; until then its
// entry is missing, and the openers show nothing. The registry answers any
// registered name: code that takes class names from shared data (the field
// dictionary, stored messages, the "StartUp" list) goes through the fixed
// tables of the openers (Openers.h), never through a lookup here.

#include "shell/forms/RootForm.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace orbela::shell {

// Builds the window into slot: the slot is set as soon as the window exists
// (its construction may look for itself there), and a construction that
// throws leaves no window behind, so the slot clears itself.
using TFormCreator = std::function<void(QPointer<QObject>& slot)>;

class TFormRegistry {
public:
    void Register(const QString& className, TFormCreator creator);
    void Unregister(const QString& className);
    bool IsRegistered(const QString& className) const;
    // The live instance of the class (exact name), or nullptr.
    QObject* Instance(const QString& className) const;
    // The same as the program's window (nullptr when it is none).
    TRootForm* Form(const QString& className) const;
    // Runs the creator; answers the new instance (nullptr when the class is not
    // registered or the creator made nothing). An exception of the creator
    // passes to the caller with the slot empty.
    QObject* Create(const QString& className);
    // Forgets every entry (the program's end, tests).
    void Clear();

private:
    struct TEntry {
        TFormCreator Creator;
        QPointer<QObject> Slot;
    };
    // Entries stay where they are while a creator registers others.
    QHash<QString, std::shared_ptr<TEntry>> entries_;
};

TFormRegistry& FormRegistry();

// The window instance of a class as its own type: FormInstance<TfmLAdresy>("TfmLAdresy").
template <class T>
T* FormInstance(const QString& className)
{
    return qobject_cast<T*>(FormRegistry().Instance(className));
}

} // namespace orbela::shell
