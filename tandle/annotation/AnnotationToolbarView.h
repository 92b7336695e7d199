#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/annotation/AnnotationDocument.h"
#include "core/support/Signal.h"
#include "tandle/look/Motion.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tandle {

// One plain button of the palette: no bezel, no keyboard focus, its face drawn by the toolbar.
// `lit` is the face's highlighted state (the active tool, the chosen swatch or weight, a flash).
class AnnotationToolbarButton final : public QAbstractButton {
public:
    using Face = std::function<void(QPainter&, const AnnotationToolbarButton&)>;
    AnnotationToolbarButton(QSize size, Face face, QWidget* parent = nullptr);

    void setLit(bool lit);
    bool isLit() const { return lit_; }
    // Makes changes of `lit` move along `curve`; `glow` then follows it.
    void animateLit(const MotionCurve& curve);
    // How lit the face is drawn now: 0 or 1 when still, in between (or past 1 for a spring)
    // while it moves.
    double glow() const { return glow_.value(); }
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize size_;
    Face face_;
    bool lit_ = false;
    MotionValue glow_{this, [this](double) { update(); }};
    std::optional<MotionCurve> litMotion_;
};

// The floating palette at the top of the annotation editor: tools, colour swatches, stroke
// weights, then undo, redo and reset. Every control acts on the document at once; the faces are
// taken from the document each time it publishes a change. It handles no keys.
class AnnotationToolbarView final : public QWidget {
public:
    AnnotationToolbarView(AnnotationDocument& document, std::vector<std::string> colors,
                          std::vector<double> strokeWeights, QWidget* parent = nullptr);
    ~AnnotationToolbarView() override;

    // The tools that have a button, in order (pixelate has none).
    static const std::vector<AnnotationTool>& buttonTools();
    // "Stroke 4pt": the weight with its fraction cut off.
    static QString strokeTooltip(double weight);

    AnnotationToolbarButton* toolButton(AnnotationTool tool) const;
    const std::vector<AnnotationToolbarButton*>& swatches() const { return swatches_; }
    const std::vector<AnnotationToolbarButton*>& weightDots() const { return dots_; }
    AnnotationToolbarButton* undoButton() const { return undo_; }
    AnnotationToolbarButton* redoButton() const { return redo_; }
    AnnotationToolbarButton* resetButton() const { return reset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildTools();
    void buildSwatches();
    void buildWeights();
    void buildHistory();
    void refresh();
    QColor accent() const;

    AnnotationDocument& document_;
    std::vector<std::string> colors_;
    std::vector<double> weights_;
    std::vector<AnnotationToolbarButton*> tools_;
    std::vector<AnnotationToolbarButton*> swatches_;
    std::vector<AnnotationToolbarButton*> dots_;
    AnnotationToolbarButton* undo_ = nullptr;
    AnnotationToolbarButton* redo_ = nullptr;
    AnnotationToolbarButton* reset_ = nullptr;
    std::vector<Connection> connections_;
};

} // namespace tandle
