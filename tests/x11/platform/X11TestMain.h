#pragma once

#include "support/XvfbServer.h"

#include <QTest>
#include <QtGlobal>

namespace tandle::test {

// main() of a QtTest program that needs an X server: starts a private Xvfb, then the Qt
// application of type App (QCoreApplication, QGuiApplication or QApplication) on it.
template <typename App, typename TestObject> int runUnderXvfb(int argc, char** argv) {
    XvfbServer xvfb;
    if (!xvfb.running()) {
        qCritical("Xvfb did not start");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    App app(argc, argv);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace tandle::test
