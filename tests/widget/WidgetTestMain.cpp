/*
 * Runs the test objects in turn under one QApplication, which must exist before a widget is built,
 * and adds up their failures.
 */
#include "NextFullHourTest.h"
#include "PlantLookTest.h"
#include "PlantSceneTest.h"
#include "WidgetPositionTest.h"
#include "WidgetRemovalTest.h"

#include <QApplication>
#include <QTest>

// The widget's offscreen tests, one object per component, in one program.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    {
        NextFullHourTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        PlantLookTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        PlantSceneTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        WidgetPositionTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        WidgetRemovalTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    // An exit status keeps only its low eight bits, so a raw count of 256 would pass for success.
    return failures == 0 ? 0 : 1;
}
