/*
 * Keeps one process-wide list of what open windows publish, each entry under a number that later
 * withdraws it. Lookup by class name runs from the newest entry back, while listing and refreshing
 * run from the oldest on; names are compared ignoring case. The pointers handed out lead into the
 * list itself, so they must not be kept across a publication or withdrawal.
 */
#include "data/forms/FormRegistry.h"

namespace orbela::data {

namespace {

struct TPublished {
    int Handle = 0;
    TFormEntry Entry;
};

std::vector<TPublished>& Published()
{
    static std::vector<TPublished> list;
    return list;
}

int nextHandle = 1;

} // namespace

int PublishForm(TFormEntry entry)
{
    const int handle = nextHandle++;
    Published().push_back({handle, std::move(entry)});
    return handle;
}

// An unknown handle changes nothing, and erasing keeps the order of the rest.
void WithdrawForm(int handle)
{
    auto& list = Published();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->Handle == handle) {
            list.erase(it);
            return;
        }
}

const TFormEntry* FindForm(const QString& className)
{
    const auto& list = Published();
    // With two windows of one class the newer is found; once it is withdrawn, the older is found
    // again.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->Entry.ClassName.compare(className, Qt::CaseInsensitive) == 0)
            return &it->Entry;
    return nullptr;
}

std::vector<const TFormEntry*> PublishedForms()
{
    std::vector<const TFormEntry*> out;
    for (const auto& p : Published())
        out.push_back(&p.Entry);
    return out;
}

QString FormCaption(const QString& className)
{
    const TFormEntry* e = FindForm(className);
    return e && e->Caption ? e->Caption() : QString();
}

int RefreshForms(const QString& action)
{
    // A copy: an action may close a window (and withdraw its entry).
    std::vector<std::function<void()>> actions;
    for (const auto& p : Published())
        for (const auto& [name, fn] : p.Entry.Refresh)
            if (fn && name.compare(action, Qt::CaseInsensitive) == 0)
                actions.push_back(fn);
    for (const auto& fn : actions)
        fn();
    return int(actions.size());
}

} // namespace orbela::data
