#pragma once

#include "core/SettingsPane.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace lorvane {

class AppState;

/// One row of the settings sidebar: the pane's symbol and title, filled while its pane is the one shown.
/// A click selects the pane in the state.
class SidebarRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal kSymbolSize = 16;
    static constexpr qreal kSymbolFrame = 23;
    static constexpr qreal kSpacing = 11;
    static constexpr qreal kTitleSize = 13;
    static constexpr qreal kMinimumScale = 0.82;
    static constexpr int kPaddingX = 12;
    static constexpr int kPaddingY = 11;
    static constexpr qreal kRadius = 9;
    static constexpr qreal kSelectedFillOpacity = 0.1;

    SidebarRow(SettingsPane pane, QWidget* parent = nullptr);

    SettingsPane pane() const { return m_pane; }
    /// Whether the row's pane is the one shown.
    bool selected() const { return isChecked(); }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void nextCheckState() override {}

private:
    void retranslate();

    SettingsPane m_pane;
};

/// The settings window's sidebar: the brand header, a row per available pane, the update card while a new
/// release is known, and the link to the service's web site at the foot.
class SettingsSidebar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 208;

    explicit SettingsSidebar(AppState& state, QWidget* parent = nullptr);

    /// Places the update card between the pane list and the link at the foot.
    void setUpdateCard(QWidget* card);
    /// Lists the given panes, in this order, with `shown` selected.
    void show(const std::vector<SettingsPane>& panes, SettingsPane shown);
    const std::vector<SidebarRow*>& rows() const { return m_rows; }
    /// Puts Tab's order into reading order: the pane list, then `pane`, then the update card and the link.
    void orderFocus(QWidget* pane);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState& m_state;
    QVBoxLayout* m_list;
    QVBoxLayout* m_cardSlot;
    QWidget* m_card = nullptr;
    QWidget* m_siteLink;
    std::vector<SidebarRow*> m_rows;
};

} // namespace lorvane
