#pragma once

#include "session/update/ReleaseInfo.h"
#include "session/update/UpdatePhase.h"

#include <QAbstractButton>
#include <QPointer>

#include <optional>

namespace lorvane {

class ActivitySpinner;
class AppState;
class BrandActionButton;
class BrandLabel;
class BrandPopup;
class ErrorLabel;
class SettingsModel;

/// The content of the update card's popover: the release, then what the installation is doing, its failure
/// with "Try again", the installer's refusal of the new version, which no new attempt gets past, or, where
/// this build cannot install a new version, how to get it.
class UpdatePopover : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 280;
    static constexpr int kPadding = 16;
    static constexpr int kSpacing = 10;

    explicit UpdatePopover(AppState& state, QWidget* parent = nullptr);

    /// Shows `phase` of the installation of `version`; the popover does so by itself as the state changes.
    /// `selfInstalls`: whether this build can install it (`AppUpdate::canInstall`).
    void present(const QString& version, const UpdatePhase& phase, bool selfInstalls = true);

private:
    void refresh();

    AppState& m_state;
    BrandLabel* m_title;
    QWidget* m_progress;
    BrandLabel* m_progressText;
    QWidget* m_failure;
    ErrorLabel* m_failureText;
    BrandActionButton* m_tryAgain;
    ErrorLabel* m_refusal;
    BrandLabel* m_manual;
};

/// The update card at the foot of the settings sidebar, shown while a newer release is known: the release's
/// version, a spinner while it downloads or installs, and a click that starts the installation and opens the
/// popover that follows it. After the installer refused the release, a click only shows why again; where this
/// build cannot install a new version, the card says one is available and a click shows how to get it.
class UpdateCard : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal kSymbolSize = 16;
    static constexpr int kSymbolFrame = 18;
    static constexpr int kSpacing = 10;
    static constexpr qreal kTitleSize = 13;
    static constexpr qreal kMinimumScale = 0.82;
    static constexpr int kPaddingX = 12;
    static constexpr int kPaddingY = 10;
    static constexpr qreal kRadius = 9;
    static constexpr qreal kDotSize = 8;

    UpdateCard(AppState& state, SettingsModel& model, QWidget* parent = nullptr);

    /// The popover while it is shown.
    BrandPopup* popover() const;
    /// Shows `phase` of the installation of `release`; the card does so by itself as the state changes.
    void present(const std::optional<ReleaseInfo>& release, const UpdatePhase& phase, bool selfInstalls = true);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void clickedCard();
    void presentPopover();

    AppState& m_state;
    SettingsModel& m_model;
    ActivitySpinner* m_spinner;
    QPointer<BrandPopup> m_popover;
    QString m_version;
};

} // namespace lorvane
