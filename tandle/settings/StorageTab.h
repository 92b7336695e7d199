#pragma once

#include "core/support/Signal.h"

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tandle {

class StorageDonutChart;
class StorageLegendRow;
class StorageModel;
struct StorageBreakdown;
struct StorageServices;
class UserDefaults;

// The Storage page: Storage Overview (the ring and its legend), Clean Up & Retention,
// Deletion Behavior and History & Data. It measures the history when it comes on screen and,
// while it is there, whenever the store publishes; the controls show the stored settings and
// write them at once.
class StorageTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* cleanUpFooter =
        "Automatically removes unstarred clipboard history older than the selected time. "
        "Starred and tagged items are kept.";
    static constexpr const char* deletionFooter =
        "When dragging out, items leave history after a drag is accepted. When removing a "
        "screenshot, the original file is moved to macOS Trash.";
    static constexpr const char* historyFooter =
        "Clear regular history while keeping starred and tagged items, or permanently remove "
        "everything including cached images and snippets.";

    StorageTab(StorageServices services, UserDefaults& defaults, QWidget* parent = nullptr);
    ~StorageTab() override;

    StorageModel& model() const { return *model_; }
    StorageDonutChart& chart() const { return *chart_; }
    QString entryCountText() const;
    const std::array<StorageLegendRow*, 3>& legend() const { return legend_; }
    QComboBox& cleanUpPicker() const { return *cleanUp_; }
    QPushButton& clearRegularButton() const { return *clearRegular_; }
    QPushButton& clearAllButton() const { return *clearAll_; }

    // Shows the current breakdown, settings and store.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addOverview();
    void addCleanUp();
    void addDeletion();
    void addHistory();
    void showSettings();
    void showStore();
    void showBreakdown(const StorageBreakdown& breakdown);
    QCheckBox* boundCheckBox(const QString& title, const char* key);

    std::unique_ptr<StorageModel> model_;
    QVBoxLayout* form_;
    StorageDonutChart* chart_ = nullptr;
    QLabel* entryCount_ = nullptr;
    std::array<StorageLegendRow*, 3> legend_{};
    QComboBox* cleanUp_ = nullptr;
    std::vector<QCheckBox*> toggles_;
    QPushButton* clearRegular_ = nullptr;
    QPushButton* clearAll_ = nullptr;
    Connection breakdownChanged_;
};

} // namespace tandle
