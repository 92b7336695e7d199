#pragma once

#include "core/support/Signal.h"
#include "core/text/DetectedURL.h"
#include "tandle/links/WebMetadataCardLook.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;

namespace tandle {

class CapsulePill;
class ThemePalette;
class WebMetadataCache;
class Workspace;

// The preview of one web link: its domain and address, the site's icon, the page's title and
// main picture, and "Open" (Ctrl+O), which hands the link to the default browser. The large form
// is for a clipping that is the link alone, the one-row form for a link inside a longer text.
// Starts the fetch of its link when it comes into view and redraws whenever the cache's memory
// changes. Main thread.
class WebMetadataCardView : public QWidget {
    Q_OBJECT
public:
    WebMetadataCardView(WebMetadataCache& cache, Workspace& workspace, QWidget* parent = nullptr);
    ~WebMetadataCardView() override;

    // None empties the card. A new address on a visible card fetches again.
    void setLink(const std::optional<DetectedURL>& link, bool isPureURL);
    // The stored "appTheme" text, for the accent colour.
    void setAppTheme(const QString& storedTheme);
    // Hands the link to the browser, then calls onOpen.
    void openInBrowser();

    // Called after the link was handed to the browser, whatever came of it.
    std::function<void()> onOpen;
    // The form changed (a bare domain that is no website vanishes while shown).
    std::function<void()> onFormChanged;

    const WebMetadataCardLook& look() const { return look_; }
    std::optional<QUrl> url() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Parts;
    QWidget* makeLarge();
    QWidget* makeRow();
    void startFetch();
    void refresh();
    void paintParts(Parts& parts, const ThemePalette& colours, bool compact);

    WebMetadataCache& cache_;
    Workspace& workspace_;
    std::optional<DetectedURL> link_;
    bool isPureURL_ = false;
    QString appTheme_;
    WebMetadataCardLook look_;
    QStackedLayout* forms_;
    std::unique_ptr<Parts> large_;
    std::unique_ptr<Parts> row_;
    Connection tick_;
};

} // namespace tandle
