#pragma once

#include <QWidget>

#include <optional>

namespace lorvane {

class BrandLabel;

/// The row of the settings-like panes: a title, an optional explanation under it that wraps over as many
/// lines as it needs, and a control at the right edge. Title and explanation are English keys, translated
/// here and again on every language change event.
class SettingsRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 40;

    /// The row takes `control` over. A control without an accessible name is named after the row's title.
    SettingsRow(const QString& titleKey, std::optional<QString> detailKey, QWidget* control, QWidget* parent = nullptr);

    QWidget* control() const { return m_control; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString m_titleKey;
    std::optional<QString> m_detailKey;
    QWidget* m_control;
    BrandLabel* m_title;
    BrandLabel* m_detail = nullptr;
    bool m_namesControl = false;
};

} // namespace lorvane
