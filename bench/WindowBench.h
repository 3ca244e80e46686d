#pragma once
// What the window benchmarks share: one firm of a size at a time (the program
// has one set of modules, which the windows find through the global module
// pointers), its windows and itself dropped while the application still
// exists, and the opening of a window as the figure measures it.

#include "shell/ui/TfmAbsDb.h"
#include "shell/ui/TfmAbsMdi.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMdiSubWindow>

#include <memory>

namespace orbela::bench {

template <class TFirm>
std::unique_ptr<TFirm>& CurrentFirm()
{
    static std::unique_ptr<TFirm> firm;
    return firm;
}

// The windows and the firm go.
template <class TFirm>
void DropFirm()
{
    for (shell::TfmAbsMdiData* w : shell::DataForms())
        w->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CurrentFirm<TFirm>().reset();
}

// The firm of the size (TFirm(rows)), made when another size or none stands.
template <class TFirm>
TFirm& OneFirm(int rows)
{
    static int size = 0;
    std::unique_ptr<TFirm>& firm = CurrentFirm<TFirm>();
    if (!firm || size != rows) {
        if (!firm)
            qAddPostRoutine(DropFirm<TFirm>);
        DropFirm<TFirm>();
        firm = std::make_unique<TFirm>(rows);
        size = rows;
    }
    return *firm;
}

// Create, show, paint with the status bar filled, close.
template <class T>
void OpenOnce()
{
    auto* w = shell::CreateForm<T>();
    w->SubWindow()->show();
    if (w->StatusBar1->Text(0).isEmpty())
        qFatal("the status bar shows no record count");
    benchmark::DoNotOptimize(w->SubWindow()->grab());
    w->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace orbela::bench
