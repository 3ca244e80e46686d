/*
 * Keeps one shared entry per class name: Register stores the creator, Create runs it to fill the
 * slot, and Instance and Form read the live window from there. The slot only observes its window,
 * so removing an entry closes nothing.
 */
#include "shell/forms/FormRegistry.h"

namespace orbela::shell {

void TFormRegistry::Register(const QString& className, TFormCreator creator)
{
    // Registering a name again replaces just the creator; a window already open stays known
    // through the kept slot.
    std::shared_ptr<TEntry>& entry = entries_[className];
    if (!entry)
        entry = std::make_shared<TEntry>();
    entry->Creator = std::move(creator);
}

void TFormRegistry::Unregister(const QString& className)
{
    entries_.remove(className);
}

bool TFormRegistry::IsRegistered(const QString& className) const
{
    const auto it = entries_.constFind(className);
    return it != entries_.cend() && (*it)->Creator;
}

QObject* TFormRegistry::Instance(const QString& className) const
{
    const auto it = entries_.constFind(className);
    return it == entries_.cend() ? nullptr : (*it)->Slot.data();
}

TRootForm* TFormRegistry::Form(const QString& className) const
{
    return dynamic_cast<TRootForm*>(Instance(className));
}

// Does not look for a live window, so callers ask Instance first.
QObject* TFormRegistry::Create(const QString& className)
{
    const auto it = entries_.constFind(className);
    if (it == entries_.cend() || !(*it)->Creator)
        return nullptr;
    // Held here: the creator may unregister the class meanwhile.
    const std::shared_ptr<TEntry> entry = *it;
    // A copy, so that a creator registering its own class again does not destroy the function
    // being run.
    const TFormCreator creator = entry->Creator;
    try {
        creator(entry->Slot);
    } catch (...) {
        delete entry->Slot.data(); // a creator that left a half-built window behind
        throw;
    }
    return entry->Slot.data();
}

void TFormRegistry::Clear()
{
    entries_.clear();
}

TFormRegistry& FormRegistry()
{
    static TFormRegistry registry;
    return registry;
}

} // namespace orbela::shell
