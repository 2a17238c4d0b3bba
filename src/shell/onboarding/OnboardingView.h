#pragma once

#include <QWidget>

class QStackedWidget;
class QTimer;

namespace lorvane {

class BrandActionButton;
class BrandLabel;
class OnboardingState;
class PermissionBadge;
class OnboardingPermissionRow;

/// The first-launch window's content: a header, then the access page (one row per permission, each with
/// its state and a button that explains what it depends on) until both permissions hold, then the welcome
/// page, whose button finishes onboarding. While shown it probes the permissions every second and whenever
/// the application becomes active, so a permission granted elsewhere shows without a click.
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kSize{680, 570};
    static constexpr int kCheckIntervalMs = 1000;

    explicit OnboardingView(OnboardingState& permissions, QWidget* parent = nullptr);
    ~OnboardingView() override;

    /// The welcome page is shown; else the access page.
    bool welcomeShown() const;

Q_SIGNALS:
    /// The user finished onboarding and it was recorded: the panel takes the window's place.
    void completed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeAccessPage();
    QWidget* makeWelcomePage();
    void refresh();
    void startUsing();

    OnboardingState& m_permissions;
    QTimer* m_check;
    QStackedWidget* m_pages;
    QWidget* m_accessPage;
    QWidget* m_welcomePage;

    BrandLabel* m_firstLaunch;
    BrandLabel* m_accessTitle;
    BrandLabel* m_accessIntro;
    OnboardingPermissionRow* m_screenRow;
    OnboardingPermissionRow* m_selectionRow;
    BrandLabel* m_privacyNote;
    BrandLabel* m_waiting;
    BrandActionButton* m_checkAgain;
    BrandActionButton* m_continue;

    PermissionBadge* m_welcomeBadge;
    BrandLabel* m_welcomeTitle;
    BrandLabel* m_welcomeText;
    QList<QPair<BrandLabel*, const char*>> m_hints;
    BrandLabel* m_ready;
    BrandActionButton* m_start;
};

} // namespace lorvane
