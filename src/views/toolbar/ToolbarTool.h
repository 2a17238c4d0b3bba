#pragma once

#include "core/jobs/ToolMode.h"

#include <QAbstractButton>
#include <QString>

#include <optional>

class QTimer;

namespace lorvane {

/// A button of the floating toolbar: a symbol or a tool's glyph, optionally with a title, on a rounded
/// background that shows selection and hover. Drawn in design units (80 high) and scaled by the canvas
/// scale its host sets, so the toolbar can stretch it as it stretches the whole strip.
///
/// The title and help text are English keys, translated whenever the button is drawn; the help text is
/// also the tip and the accessible name. The object name is the symbol's name, or "tool.<raw value>" for a
/// tool's button. Clicks are reported through `clicked()`. A click never gives it the keyboard focus; Tab and
/// the arrow keys do, while its window holds the keyboard, and then Space or Enter runs it.
class ToolbarTool : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal kHeight = 80;
    static constexpr qreal kCornerRadius = 11;
    static constexpr qreal kTitleSize = 24;
    static constexpr qreal kTitleMinimumScale = 0.7;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kTitlePadding = 10;
    /// The opacity of the icon and title of a disabled button.
    static constexpr qreal kDisabledOpacity = 0.35;

    ToolbarTool(const QString& symbol, const std::optional<QString>& title, const QString& help,
                std::optional<ToolMode> tool, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const std::optional<QString>& title() const { return m_title; }
    const QString& help() const { return m_help; }
    std::optional<ToolMode> tool() const { return m_tool; }

    bool selected() const { return isChecked(); }
    void setSelected(bool selected);
    bool processing() const { return m_processing; }
    void setProcessing(bool processing);
    bool hovered() const { return m_hovered; }

    /// Pixels per design unit, across and down; 1 and 1 unless the host scales the button.
    void setCanvasScale(qreal horizontal, qreal vertical);

    /// The icon's frame in design units: 44 × 40 without a title, 40 × 36 with one.
    QSizeF iconFrame() const;
    /// The padding left and right of the content in design units: 10 with a title, 0 without.
    qreal contentPadding() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// How the title is drawn at the button's present size: its text in the interface language, cut short
    /// with an ellipsis when even the smallest size does not hold it, and its pixel size in design units.
    struct TitleFit
    {
        QString text;
        qreal size = 0;
        qreal width = 0;
    };
    /// The title as it is drawn now; empty for a button without a title.
    TitleFit titleFit() const;

Q_SIGNALS:
    /// The pointer has entered the button (not when it leaves).
    void hoverEntered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    /// The selection is the state's to change, not the click's.
    void nextCheckState() override {}

private:
    void retranslate();
    void updateSpinner();
    QSizeF designSize() const;
    void paintSpinner(QPainter& painter, const QRectF& frame) const;

    QString m_symbol;
    std::optional<QString> m_title;
    QString m_help;
    std::optional<ToolMode> m_tool;
    bool m_processing = false;
    bool m_hovered = false;
    qreal m_scaleX = 1;
    qreal m_scaleY = 1;
    int m_spinnerPhase = 0;
    QTimer* m_spinner = nullptr;
};

} // namespace lorvane
