#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace lorvane {

/// The check box half of the translate row.
class TranslateCheck : public QAbstractButton
{
public:
    explicit TranslateCheck(QWidget* parent);
    void setActive(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_active = false;
};

/// The half of the translate row that unfolds the language list: "Translate", the target's name under it and
/// a chevron pointing to where the list appears.
class LanguageButton : public QAbstractButton
{
public:
    explicit LanguageButton(QWidget* parent);
    void setTexts(const QString& heading, const QString& target, bool active);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr qreal kChevron = 11;
    QString m_target;
    bool m_active = false;
};

/// The translate row: the two buttons side by side on one highlight.
class TranslateRow : public QWidget
{
public:
    static constexpr qreal kHeight = 44;
    static constexpr qreal kCheckColumn = 38;

    explicit TranslateRow(QWidget* parent);
    void setActive(bool active);

    TranslateCheck* check;
    LanguageButton* language;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_active = false;
};

} // namespace lorvane
