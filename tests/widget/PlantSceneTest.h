#pragma once

#include <QObject>

// Pixel probes of the rendered day and night pictures, and the window that shows them.
class PlantSceneTest : public QObject {
    Q_OBJECT
private slots:
    void plantPictureIsBundled();
    void backgroundRunsFromTopLeftToBottomRight_data();
    void backgroundRunsFromTopLeftToBottomRight();
    void glowTintsTheBackgroundAroundThePlant_data();
    void glowTintsTheBackgroundAroundThePlant();
    void shadowDarkensTheGroundBesideThePot_data();
    void shadowDarkensTheGroundBesideThePot();
    void shadowIsSoftAtItsEdge();
    void plantKeepsItsOwnColoursDayAndNight();
    void sceneScalesWithTheDevicePixelRatio();
    void viewPaintsTheLookOfItsEntry();
    void draggingMovesTheWindow();
};
