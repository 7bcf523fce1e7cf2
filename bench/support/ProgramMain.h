#pragma once
// The main of a bench that runs the whole program in its own process: the heap as the
// program's own main sets it, the offscreen platform, and a window title of its own in this run
// whatever else runs on the machine.

#include <unistd.h>

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include "platform/HeapPolicy.h"

namespace qv::bench {

// Before any thread: call first in main. `before` runs once the heap is set (a bench that pins
// the process to cores does it there, so every thread made later inherits it).
template <typename Before>
int runProgramBenchmarks(int argc, char** argv, const char* name, Before before) {
    platform::keepFreedMemoryForReuse();
    before();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QV_PRESENCE_SCOPE", QByteArray(name) + "-" + QByteArray::number(::getpid()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace qv::bench
