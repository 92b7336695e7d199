/*
 * Renders the plant picture and compares single pixels with colours worked out from the look. The
 * helpers rebuild the expected background gradient and lay the glow over it, and small tolerances
 * absorb rounding and blur. Paired data functions run a test once with the day look and once with
 * the night look. The last two cases leave the bare scene for the view: one reads the look it
 * paints for an entry, the other drags its window with synthetic mouse events.
 */
#include "PlantSceneTest.h"

#include "widget/PlantScene.h"
#include "widget/PlantWidgetView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace tandle::widget;

namespace {

constexpr int side = PlantScene::side;

// Probe points of the 170 by 170 picture. The glow's centre is 85 above the content's bottom
// edge (154); the shadow's centre 21 above it.
const QPoint glowCentre(85, 69);
// These two lie about 45 pixels from the glow's centre, within its outer radius of 65.
const QPoint besideLeftLeaf(40, 69);
const QPoint besideRightLeaf(130, 69);
// This point and the two below it lie more than 65 pixels from the glow's centre, so their
// unshaded colour is the plain gradient.
const QPoint shadowBesidePot(50, 133);
const QPoint belowShadow(85, 143);
const QPoint farBelowShadow(85, 156);
const QPoint potBody(85, 120);
const QPoint leftLeaf(60, 57);

// Moves each channel in a straight line from a at t = 0 to b at t = 1. The result is opaque
// whatever the alpha of the inputs.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// The background at a pixel: a linear gradient along the diagonal from the top-left corner.
QColor background(const PlantLook& look, QPoint p) {
    // The half pixels address the pixel's centre. The top-left pixel gets 1/340, the bottom-right
    // one 339/340, and the top-right one 170/340, exactly one half.
    const double t = (p.x() + 0.5 + p.y() + 0.5) / (2.0 * side);
    return mix(look.backgroundStart, look.backgroundEnd, t);
}

// `colour` laid over `under` at its own opacity times `opacity`.
QColor over(const QColor& under, const QColor& colour, double opacity) {
    // The two opacities multiply: a colour with alpha 0.5 laid on at 0.5 moves the ground a
    // quarter of the way.
    return mix(under, colour, colour.alphaF() * opacity);
}

// The tolerance holds for each channel separately: at 2, a red of 102 matches 100, but 103 fails
// even if green and blue are equal. Alpha is not compared.
bool near(const QColor& actual, const QColor& expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QString describe(const QColor& actual, const QColor& expected) {
    return QStringLiteral("got %1, expected %2").arg(actual.name(), expected.name());
}

// Coordinates count the image's real pixels and ignore its device pixel ratio, which matters for
// the picture at double resolution.
QColor pixel(const QImage& image, QPoint p) {
    return image.pixelColor(p);
}

// Gives the data functions the same two rows, so the test bodies that follow can fetch one flag
// and turn it into a look.
void addLooks() {
    QTest::addColumn<bool>("day");
    QTest::newRow("day") << true;
    QTest::newRow("night") << false;
}

PlantLook lookOf(bool day) {
    return day ? PlantLook::day() : PlantLook::night();
}

} // namespace

void PlantSceneTest::plantPictureIsBundled() {
    QVERIFY(PlantScene().hasPlant());
}

void PlantSceneTest::backgroundRunsFromTopLeftToBottomRight_data() {
    addLooks();
}

void PlantSceneTest::backgroundRunsFromTopLeftToBottomRight() {
    QFETCH(bool, day);
    const PlantLook look = lookOf(day);
    const QImage image = PlantScene().render({side, side}, look);
    // The corners are not exactly the end colours, as the gradient is sampled at pixel centres;
    // the tolerance covers that small step.
    QVERIFY(near(pixel(image, {0, 0}), look.backgroundStart, 2));
    QVERIFY(near(pixel(image, {side - 1, side - 1}), look.backgroundEnd, 2));
    // The other two corners lie halfway along the gradient, out of the glow's reach.
    const QColor halfway = mix(look.backgroundStart, look.backgroundEnd, 0.5);
    QVERIFY2(near(pixel(image, {side - 1, 0}), halfway, 2),
             qPrintable(describe(pixel(image, {side - 1, 0}), halfway)));
    QVERIFY(near(pixel(image, {0, side - 1}), halfway, 2));
}

void PlantSceneTest::glowTintsTheBackgroundAroundThePlant_data() {
    addLooks();
}

void PlantSceneTest::glowTintsTheBackgroundAroundThePlant() {
    QFETCH(bool, day);
    const PlantLook look = lookOf(day);
    const QImage image = PlantScene().render({side, side}, look);
    for (const QPoint p : {besideLeftLeaf, besideRightLeaf}) {
        // The glow fades from full at radius 5 to clear at 65.
        const double r = std::hypot(p.x() + 0.5 - glowCentre.x(), p.y() + 0.5 - glowCentre.y());
        // For the left probe r is about 44.5, so the glow counts with 1 - 39.5 / 60, or about 0.34
        // of its own alpha.
        const QColor expected = over(background(look, p), look.glow, 1 - (r - 5) / 60);
        QVERIFY2(near(pixel(image, p), expected, 3),
                 qPrintable(describe(pixel(image, p), expected)));
        // Guards against a glow too faint to see: the check above would then pass on the bare
        // background.
        QVERIFY(!near(pixel(image, p), background(look, p), 3));
    }
}

void PlantSceneTest::shadowDarkensTheGroundBesideThePot_data() {
    addLooks();
}

void PlantSceneTest::shadowDarkensTheGroundBesideThePot() {
    QFETCH(bool, day);
    const PlantLook look = lookOf(day);
    const QImage image = PlantScene().render({side, side}, look);
    const QColor ground = background(look, shadowBesidePot);
    const QColor shaded = pixel(image, shadowBesidePot);
    // Inside the ellipse the blur leaves between half and all of the shadow's opacity.
    const double darkening = 1 - shaded.valueF() / ground.valueF();
    // A black shadow takes away a share of the brightness equal to its opacity: a fall from 0.8 to
    // 0.6 is a darkening of 0.25. The upper limit leaves five percent for rounding to whole colour
    // levels.
    QVERIFY2(darkening > look.shadowOpacity * 0.5 && darkening < look.shadowOpacity * 1.05,
             qPrintable(QStringLiteral("darkened by %1").arg(darkening)));
}

void PlantSceneTest::shadowIsSoftAtItsEdge() {
    const PlantLook look = PlantLook::day();
    const QImage image = PlantScene().render({side, side}, look);
    // Three pixels below the ellipse's edge the blurred shadow still shows, and fades out.
    const QColor ground = background(look, belowShadow);
    // A fall of two levels is asked for, so a rounding difference of one does not pass as shadow.
    QVERIFY2(pixel(image, belowShadow).value() <= ground.value() - 2,
             qPrintable(describe(pixel(image, belowShadow), ground)));
    // Thirteen pixels further down, the blur must have run out.
    QVERIFY(near(pixel(image, farBelowShadow), background(look, farBelowShadow), 1));
}

void PlantSceneTest::plantKeepsItsOwnColoursDayAndNight() {
    for (const PlantLook& look : {PlantLook::day(), PlantLook::night()}) {
        const QImage image = PlantScene().render({side, side}, look);
        // Both probes lie within the glow's radius, yet the same fixed colours are expected under
        // both looks. The plant must therefore cover the glow fully and take no tint from it.
        QVERIFY2(near(pixel(image, potBody), QColor(0xC8, 0x73, 0x4A), 2),
                 qPrintable(pixel(image, potBody).name()));
        QVERIFY2(near(pixel(image, leftLeaf), QColor(0x5E, 0x8F, 0x69), 2),
                 qPrintable(pixel(image, leftLeaf).name()));
    }
}

void PlantSceneTest::sceneScalesWithTheDevicePixelRatio() {
    // One scene draws both sizes, so anything it might keep from the first picture must not spoil
    // the second.
    const PlantScene scene;
    const QImage single = scene.render({side, side}, PlantLook::night());
    const QImage twice = scene.render({side, side}, PlantLook::night(), 2);
    QCOMPARE(twice.size(), QSize(2 * side, 2 * side));
    QCOMPARE(twice.devicePixelRatio(), 2.0);
    // Each probe shows the same colour at twice the resolution, blur and glow included.
    for (const QPoint p : {besideLeftLeaf, besideRightLeaf, shadowBesidePot, belowShadow, potBody,
                           leftLeaf, QPoint(side - 1, 0)}) {
        // Point (40, 69) covers columns 80 and 81 and rows 138 and 139 of the larger picture; this
        // picks the lower right of those four pixels.
        const QColor fine = pixel(twice, p * 2 + QPoint(1, 1));
        QVERIFY2(near(fine, pixel(single, p), 3), qPrintable(describe(fine, pixel(single, p))));
    }
}

void PlantSceneTest::viewPaintsTheLookOfItsEntry() {
    const QTimeZone zone(QByteArrayLiteral("Asia/Kolkata"));
    // The view asks for its zone through a callback. Both entries below would get the opposite
    // look in UTC: 19:30 in Kolkata is 14:00 UTC, and 06:00 is 00:30 UTC.
    PlantWidgetView view([&] { return zone; });
    QCOMPARE(view.size(), QSize(side, side));
    view.setEntry(
        {QDateTime::fromString(QStringLiteral("2024-06-12T19:30:00+05:30"), Qt::ISODate)});
    // The corner is out of the glow's reach and shows the start of the gradient, so one pixel
    // tells the two looks apart.
    QVERIFY(near(view.grab().toImage().pixelColor(0, 0), PlantLook::night().backgroundStart, 2));
    view.setEntry(
        {QDateTime::fromString(QStringLiteral("2024-06-12T06:00:00+05:30"), Qt::ISODate)});
    QVERIFY(near(view.grab().toImage().pixelColor(0, 0), PlantLook::day().backgroundStart, 2));
}

void PlantSceneTest::draggingMovesTheWindow() {
    PlantWidgetView view([] { return QTimeZone::utc(); });
    // Without a frame, the window's position is also that of its content, so the numbers below
    // need no allowance for a title bar.
    view.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    view.move(100, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy moved(&view, &PlantWidgetView::moved);

    // Delivers an event directly to the view. The local point is worked out afresh for each event,
    // because the window has moved since the one before.
    const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(view.mapFromGlobal(global)), QPointF(global),
                          Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    // The press lands 10 right of and 20 below the window's corner. Keeping that distance, the
    // pointer at (200, 170) puts the corner at (190, 150).
    send(QEvent::MouseButtonPress, {110, 120}, Qt::LeftButton);
    send(QEvent::MouseMove, {160, 150}, Qt::LeftButton);
    send(QEvent::MouseMove, {200, 170}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {200, 170}, Qt::NoButton);
    QCOMPARE(view.pos(), QPoint(190, 150));
    QVERIFY(!moved.isEmpty());
    // Only the last reported position is fixed; how many signals a drag sends is left open.
    QCOMPARE(moved.last().at(0).toPoint(), QPoint(190, 150));

    // After the release, moving the pointer leaves the window where it is.
    send(QEvent::MouseMove, {300, 300}, Qt::NoButton);
    QCOMPARE(view.pos(), QPoint(190, 150));
}
