#pragma once

#include <QWidget>

namespace lorvane {

class BrandLabel;
class SymbolMark;

/// The centred panel the history window shows in place of the list or the detail: a symbol, a title, a
/// line of explanation and one action button below them.
class HistoryPlaceholder : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSymbolSize = 36;
    static constexpr int kDetailWidth = 300;

    /// `title` and `detail` are English keys, shown through `tr`; the placeholder takes `action` as a child.
    HistoryPlaceholder(const QString& symbol, const QString& title, const QString& detail, QWidget* action,
                       QWidget* parent = nullptr);

    /// Looks the title and the explanation up again in the interface language.
    void retranslate();

    QWidget* action() const { return m_action; }

private:
    QString m_titleKey;
    QString m_detailKey;
    BrandLabel* m_title;
    BrandLabel* m_detail;
    QWidget* m_action;
};

} // namespace lorvane
