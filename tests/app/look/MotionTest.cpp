/*
 * Checks the motion helpers from three sides: curves sampled as plain functions of progress,
 * values moved along those curves over real time, and colours mixed by a progress that may pass 1.
 * The curve tests need no event loop, because valueAt answers directly for any progress. The
 * MotionValue tests do need it: animateTo only starts a motion, and the QTRY macros or qWait let
 * its ticks run. What a value shows is followed through the callback given to its constructor.
 */
#include "tandle/look/Motion.h"
#include "support/QtTestRegistry.h"

#include <QTest>

#include <vector>

using namespace tandle;

class MotionTest : public QObject {
    Q_OBJECT
private slots:
    // The second column is an index into the array of curves built in the test body, so rows and
    // array must keep the same order. Row 3, for instance, picks the spring with damping 0.6.
    void curvesStartAtZeroAndEndAtOne_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("which");
        QTest::newRow("ease in-out 0.15 s") << 0.15 << 0;
        QTest::newRow("ease out 0.18 s") << 0.18 << 1;
        QTest::newRow("spring 0.25 / 0.82") << 0.25 << 2;
        QTest::newRow("spring 0.22 / 0.6") << 0.22 << 3;
        QTest::newRow("critical spring") << 0.3 << 4;
    }
    void curvesStartAtZeroAndEndAtOne() {
        QFETCH(double, seconds);
        QFETCH(int, which);
        // All five curves are built from the row's duration and only one is used. The row with
        // index 4 gets damping 1.0, the case between springs that overshoot and springs that creep
        // home.
        const MotionCurve curves[] = {
            MotionCurve::easeInOut(seconds), MotionCurve::easeOut(seconds),
            MotionCurve::spring(seconds, 0.82), MotionCurve::spring(seconds, 0.6),
            MotionCurve::spring(seconds, 1.0)};
        const MotionCurve& c = curves[which];
        // Progress outside 0 to 1 is held at the ends: -1 gives 0 and 2 gives 1, exactly and not
        // just nearly.
        QCOMPARE(c.valueAt(0), 0.0);
        QCOMPARE(c.valueAt(-1), 0.0);
        QCOMPARE(c.valueAt(1), 1.0);
        QCOMPARE(c.valueAt(2), 1.0);
        // Just before the end the curve is already (almost) home: no jump at the last frame.
        QVERIFY(std::abs(c.valueAt(0.999) - 1.0) < 0.01);
    }

    void easesFollowTheirBezierShape() {
        const MotionCurve inOut = MotionCurve::easeInOut(0.2);
        QCOMPARE(inOut.seconds(), 0.2);
        // Symmetric about the middle, slow at both ends.
        QVERIFY(std::abs(inOut.valueAt(0.5) - 0.5) < 1e-4);
        QVERIFY(std::abs(inOut.valueAt(0.25) + inOut.valueAt(0.75) - 1.0) < 1e-4);
        QVERIFY(inOut.valueAt(0.1) < 0.1);
        QVERIFY(inOut.valueAt(0.9) > 0.9);
        // The ease-out runs ahead of linear time all the way, and never passes its target.
        const MotionCurve out = MotionCurve::easeOut(0.25);
        // Ninety-nine samples strictly between the ends, each compared with linear time and with
        // the sample before it. The ends are left out because there the curve equals linear time,
        // and the strict comparison would fail.
        double last = 0;
        for (int i = 1; i < 100; ++i) {
            const double v = out.valueAt(i / 100.0);
            QVERIFY(v > i / 100.0);
            QVERIFY(v >= last);
            QVERIFY(v <= 1.0);
            last = v;
        }
    }

    void qtsEasingCurveTracesTheSameEase() {
        for (const MotionCurve& c : {MotionCurve::easeInOut(0.22), MotionCurve::easeOut(0.18)}) {
            // The QEasingCurve is compared with its source at 21 points, 0.05 apart, and may
            // differ by less than 0.01. The sample's index is printed on failure.
            const QEasingCurve easing = easingCurveOf(c);
            for (int i = 0; i <= 20; ++i)
                QVERIFY2(std::abs(easing.valueForProgress(i / 20.0) - c.valueAt(i / 20.0)) < 0.01,
                         qPrintable(QString::number(i)));
        }
    }

    void anUnderdampedSpringOvershootsOnceAndSettles() {
        const MotionCurve bouncy = MotionCurve::spring(0.22, 0.6);
        const MotionCurve firm = MotionCurve::spring(0.25, 0.82);
        double peakBouncy = 0, peakFirm = 0;
        // A thousand steps find the peaks closely enough for these limits. The usual overshoot of
        // a damped step response, exp(-πd/√(1-d²)), is about 0.095 for damping 0.6 and about 0.011
        // for 0.82, so the first must pass 1.05 and the second stay below 1.02.
        for (int i = 0; i <= 1000; ++i) {
            peakBouncy = std::max(peakBouncy, bouncy.valueAt(i / 1000.0));
            peakFirm = std::max(peakFirm, firm.valueAt(i / 1000.0));
        }
        QVERIFY(peakBouncy > 1.05); // a visible bounce
        QVERIFY(peakFirm > 1.0 && peakFirm < 1.02);
        // A spring of the same response settles sooner the more it is damped.
        QVERIFY(MotionCurve::spring(0.25, 0.82).seconds() <
                MotionCurve::spring(0.25, 0.6).seconds());
        // A 0.25 s response settles within about a third of a second.
        QVERIFY(firm.seconds() > 0.25 && firm.seconds() < 0.45);
    }

    void aValueMovesToItsTargetFromWhereItIs() {
        QObject owner;
        std::vector<double> seen;
        MotionValue value(&owner, [&](double v) { seen.push_back(v); });
        value.animateTo(1.0, MotionCurve::easeInOut(0.15));
        QVERIFY(value.isRunning());
        QCOMPARE(value.target(), 1.0);
        QTRY_VERIFY(value.value() > 0.2);
        // Turned back midway, it starts from the value shown, not from either end.
        const double midway = value.value();
        // No event loop runs between reading midway and this call, so the samples kept from here
        // on belong to the way back alone.
        seen.clear();
        value.animateTo(0.0, MotionCurve::easeInOut(0.15));
        QTRY_COMPARE(value.value(), 0.0);
        QVERIFY(!value.isRunning());
        QVERIFY(!seen.empty());
        for (double v : seen)
            QVERIFY(v <= midway + 1e-9 && v >= 0.0);
    }

    void jumpingStopsTheMotionAndAppliesAtOnce() {
        QObject owner;
        // The start value -1 is one that no step of this test produces, so 0.25 can only have come
        // through the callback.
        double shown = -1;
        MotionValue value(
            &owner, [&](double v) { shown = v; }, 0.5);
        value.animateTo(1.0, MotionCurve::spring(0.25, 0.82));
        value.jumpTo(0.25);
        QCOMPARE(shown, 0.25);
        QVERIFY(!value.isRunning());
        // Lets the event loop run for a while within the spring's time. A tick left over from the
        // stopped motion would overwrite 0.25 here.
        QTest::qWait(50);
        QCOMPARE(shown, 0.25);
    }

    void aValueOutlivingItsOwnerStaysSafe() {
        auto owner = std::make_unique<QObject>();
        MotionValue value(owner.get(), [](double) {});
        value.animateTo(1.0, MotionCurve::easeOut(0.18));
        // Destroying the owner in mid-motion must also end the motion, though the MotionValue
        // itself lives on and is used again below.
        owner.reset();
        QVERIFY(!value.isRunning());
        value.animateTo(0.0, MotionCurve::easeOut(0.18)); // no animation left: applied at once
        QCOMPARE(value.value(), 0.0);
    }

    void colorsMixPerChannelAndClampTheSpringsOvershoot() {
        const QColor a(0, 0, 0, 0), b(200, 100, 50, 255);
        QCOMPARE(mixColors(a, b, 0), a);
        // Compared as 8-bit rgba, since QColor's own equality also looks at the finer stored
        // channel values.
        QCOMPARE(mixColors(a, b, 1).rgba(), b.rgba());
        // A spring can hand over a progress above 1. Unclamped, 1.3 would give a red of 260,
        // beyond the channel's range.
        QCOMPARE(mixColors(a, b, 1.3).rgba(), b.rgba());
        const QColor half = mixColors(a, b, 0.5);
        QCOMPARE(half.red(), 100);
        QCOMPARE(half.green(), 50);
        // Half of 255 is 127.5, which has to round up to 128.
        QCOMPARE(half.alpha(), 128);
    }
};

TANDLE_QTEST_MAIN(MotionTest);
#include "MotionTest.moc"
