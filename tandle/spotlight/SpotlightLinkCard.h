#pragma once

#include "core/support/Signal.h"
#include "core/text/DetectedURL.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace tandle {

class CapsulePill;
class LineLimitedLabel;
class Workspace;
class WebMetadataCache;
namespace card_parts {
class CardIcon;
class ElidedLabel;
class HeroImage;
} // namespace card_parts

// The link section's content in the spotlight's preview pane: a header row (the site's icon or
// the globe, the domain over the whole address, "Open"), the page's title in at most two lines
// or "Loading preview…" while the cache holds no record, and the page's main picture at most
// 180 high. Fetches its link when it comes on screen and follows every change of the cache's
// memory. It binds no keys: the panel's key map has none for links. Main thread.
class SpotlightLinkCard : public QWidget {
    Q_OBJECT
public:
    // `workspace` opens the link; the spotlight's own rule closes the panel after it.
    SpotlightLinkCard(WebMetadataCache& cache, Workspace& workspace, DetectedURL link,
                      QString appTheme, QWidget* parent = nullptr);
    ~SpotlightLinkCard() override;

    void open();

    QWidget& siteIcon() const;
    QLabel& domainLabel() const { return *domain_; }
    QLabel& addressLabel() const;
    QString address() const { return QString::fromStdString(link_.urlString); }
    QLabel& titleLabel() const;
    QWidget& loadingLine() const { return *loading_; }
    QWidget& mainImage() const;
    CapsulePill& openButton() const { return *open_; }
    bool showsGlobe() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    WebMetadataCache& cache_;
    Workspace& workspace_;
    DetectedURL link_;
    QString appTheme_;
    card_parts::CardIcon* icon_ = nullptr;
    QLabel* domain_ = nullptr;
    card_parts::ElidedLabel* address_ = nullptr;
    CapsulePill* open_ = nullptr;
    LineLimitedLabel* title_ = nullptr;
    QWidget* loading_ = nullptr;
    card_parts::HeroImage* image_ = nullptr;
    Connection tick_;
};

} // namespace tandle
