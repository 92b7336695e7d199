#include "tandle/shell/IdleSteps.h"
#include "support/QtTestRegistry.h"

#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

using namespace tandle;

class IdleStepsTest : public QObject {
    Q_OBJECT

private slots:
    // Each step runs on a turn of its own: what arrived during a step (a key, a clipboard
    // notice) is handled before the next one.
    void eventsWaitingRunBetweenTheSteps() {
        std::vector<std::string> ran;
        IdleSteps steps({[&ran] {
                             ran.push_back("first");
                             QTimer::singleShot(0, [&ran] { ran.push_back("key"); });
                         },
                         [&ran] { ran.push_back("second"); }},
                        {});
        steps.start();
        QVERIFY(ran.empty());
        QTRY_VERIFY(steps.finished());
        QCOMPARE(ran, (std::vector<std::string>{"first", "key", "second"}));
    }

    // A summon that built the panel meanwhile ends the steps: what is left is warm already.
    void stepsNoLongerWantedAreDropped() {
        std::vector<std::string> ran;
        bool wanted = true;
        IdleSteps steps({[&ran, &wanted] {
                             ran.push_back("first");
                             QTimer::singleShot(0, [&wanted] { wanted = false; });
                         },
                         [&ran] { ran.push_back("second"); }},
                        [&wanted] { return wanted; });
        steps.start();
        QTRY_VERIFY(!steps.running());
        QCOMPARE(ran, std::vector<std::string>{"first"});
        QVERIFY(!steps.finished());
    }
};

TANDLE_QTEST_MAIN(IdleStepsTest);
#include "IdleStepsTest.moc"
