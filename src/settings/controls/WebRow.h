#pragma once

#include <QAbstractButton>
#include <QString>
#include <QUrl>

namespace lorvane {

/// A full-width link row of the settings panes: its title on the left and an outward arrow on the right; the
/// whole row, blank space included, takes the click. The title is an English key, translated here and again
/// on every language change.
class WebRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 32;
    static constexpr qreal kArrowSize = 10;

    /// A row that opens the service page at `path` (the origin itself for an empty path) in the browser.
    static WebRow* page(const QString& titleKey, const QString& path, QWidget* parent = nullptr);

    /// A row that does what its owner connects to `clicked`; `primaryArrow` draws the arrow in the text colour.
    WebRow(const QString& titleKey, bool primaryArrow, QWidget* parent = nullptr);

    /// The page a row made by `page` opens.
    QUrl target() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString m_titleKey;
    QString m_path;
    bool m_primaryArrow;
};

} // namespace lorvane
