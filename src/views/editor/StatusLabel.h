#pragma once

#include <QWidget>

namespace lorvane {

/// A plain-text message on at most a given number of lines, the last one cut with an ellipsis where the
/// text goes on. It yields its width to its neighbours and shows the whole text as its help text.
class StatusLabel : public QWidget
{
    Q_OBJECT

public:
    explicit StatusLabel(int maximumLines, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    /// Shown as it is: never read as rich text.
    void setText(const QString& text);
    /// The lines as drawn at the label's width, the last one elided.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesFor(int width) const;
    /// Whether the whole text fits the lines at `width`, broken between words only.
    bool fitsWhole(int width) const;

    int m_maximumLines;
    QString m_text;
};

} // namespace lorvane
