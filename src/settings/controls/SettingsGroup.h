#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace lorvane {

class BrandLabel;

/// A titled box of settings rows, as the panes stack them: the title over a rounded box with a border, in
/// the colours of the scheme it is drawn in. The title is an English key, translated here and again on every
/// language change.
class SettingsGroup : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 9;
    static constexpr int kPadding = 18;
    static constexpr qreal kRadius = 12;
    static constexpr qreal kTitleSize = 13;
    static constexpr qreal kBorderOpacity = 0.08;
    static constexpr int kDividerSpace = 16;
    /// Between two rows that are links of one list.
    static constexpr int kLinkDividerSpace = 10;

    explicit SettingsGroup(const QString& titleKey, QWidget* parent = nullptr);

    /// Adds a row (or any widget) under the ones already in the box.
    void addRow(QWidget* row);
    /// Adds fixed space between rows.
    void addSpacing(int points);
    /// Adds a thin line between rows, with `space` above and below it.
    void addDivider(int space = kDividerSpace);
    /// Replaces the translated title key with a title made anew at every language change.
    void setTitle(std::function<QString()> title);
    /// The box's rows, for adding layouts of one's own.
    QVBoxLayout* rows() const { return m_rows; }

    QString titleKey() const { return m_titleKey; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QString m_titleKey;
    std::function<QString()> m_makeTitle;
    BrandLabel* m_title;
    QVBoxLayout* m_rows;
};

} // namespace lorvane
