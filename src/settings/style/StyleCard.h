#pragma once

#include "settings/style/StyleShapes.h"

#include "core/style/StyleProfile.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lorvane {

class ActivitySpinner;
class BrandActionButton;
class BrandLabel;

/// The card of one style guide on the "My style" page: its language and state, how much writing it was
/// built from, what the service found in that writing, and the actions its state allows. The card only
/// shows the guide and reports clicks; the page runs the actions.
///
/// A card is updated in place as the page's poll brings a new version of its guide: its buttons stay the
/// same widgets (a confirmation hangs on the delete button), and the quotes stay open once the user opened
/// them.
class StyleCard : public StyleShapes::Box
{
    Q_OBJECT

public:
    static constexpr int kPadding = 18;
    static constexpr int kSpacing = 14;
    static constexpr qreal kRadius = 12;

    explicit StyleCard(const StyleProfile& profile, QWidget* parent = nullptr);

    const StyleProfile& profile() const { return m_profile; }
    /// Shows another version of the guide; what did not change stays as it is.
    void setProfile(const StyleProfile& profile);

    QPushButton* deleteButton() const;
    /// Whether the user opened the quotes.
    bool quotesOpen() const { return m_quotesOpen; }
    void setQuotesOpen(bool open);

Q_SIGNALS:
    /// "This sounds like me".
    void approveClicked();
    /// "Open Zezurezez".
    void openClicked();
    /// "Delete this style".
    void deleteClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    /// Texts, visibility and buttons from the guide, in the interface language.
    void refresh();
    /// The sections of the description, built anew when the description changed.
    void rebuildDescription();
    QWidget* sectionList(const QString& titleKey, const QStringList& rows);
    QWidget* quotes(const std::vector<QString>& quotes);

    StyleProfile m_profile;
    bool m_quotesOpen = false;
    BrandLabel* m_badge;
    QWidget* m_badgeBox;
    BrandLabel* m_title;
    BrandLabel* m_counts;
    QWidget* m_buildingRow;
    BrandLabel* m_buildingText;
    BrandLabel* m_error;
    QWidget* m_description = nullptr;
    QVBoxLayout* m_column;
    BrandActionButton* m_approve;
    BrandActionButton* m_open;
    BrandActionButton* m_delete;
    QPointer<QWidget> m_quotesBody;
    QPointer<StyleShapes::Symbol> m_quotesChevron;
};

} // namespace lorvane
