#pragma once

#include <QWidget>

#include <optional>

class QProgressBar;

namespace lorvane {

class BrandLabel;
class SettingsLabel;

/// One allowance of the account: its title, the amount used over the limit ("12,500 / 50,000", or "340 / ∞"
/// without a limit), and under them a bar of how much is used, only where there is a limit of at least 1.
class UsageRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 9;
    static constexpr int kBarHeight = 6;
    /// The bar's steps: fine enough that any share shows as it is.
    static constexpr int kBarSteps = 10'000;

    UsageRow(const QString& titleKey, QWidget* parent = nullptr);

    /// Shows `used` of `limit`, grouped in the interface language's way.
    void present(qint64 used, std::optional<qint64> limit);

    QString amountText() const;
    /// The bar, hidden while the row has none.
    QProgressBar* bar() const { return m_bar; }

private:
    SettingsLabel* m_title;
    BrandLabel* m_amount;
    QProgressBar* m_bar;
};

} // namespace lorvane
