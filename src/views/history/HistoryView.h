#pragma once

#include "views/history/HistoryRules.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace lorvane {

class AppState;
class BrandActionButton;
class BrandLabel;
class HistoryDetail;
class HistoryListModel;
class HistoryRowDelegate;
class PlainSymbolButton;
template <typename ID> class BrandSegments;

/// The content of the history window: the header with the search field, the sidebar with the tool
/// filter, the count and the list of the account's retained results, the chosen result in the detail pane
/// or a placeholder, and the footer. Signed out it asks the user to sign in. It keeps its own search,
/// filter, selection, side and copy confirmation (never saved), follows the state, and calls the state's
/// operations for signing in and starting a new check.
class HistoryView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 800;
    static constexpr int kMinimumHeight = 520;
    static constexpr int kSidebarWidth = 300;
    static constexpr int kSearchWidth = 245;
    static constexpr int kSearchHeight = 36;

    explicit HistoryView(AppState& state, QWidget* parent = nullptr);
    ~HistoryView() override;

    const HistoryRules::ViewState& viewState() const { return m_view; }
    HistoryRules::Content content() const { return m_content; }
    HistoryListModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    HistoryDetail* detail() const { return m_detail; }
    QLineEdit* searchField() const { return m_search; }

    /// The "theme" and "uiLanguage" preferences changed: the scheme and every text follow at once.
    void preferencesChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildSidebar();
    QWidget* buildFooter();
    QWidget* buildPlaceholder(HistoryRules::Content content);

    /// Reads the state's history and account into the list.
    void syncEntries();
    /// Lists the entries for the current search, then lets the watchers react to what changed.
    void settle();
    /// Shows the view state.
    void render();
    void change(const std::function<void(HistoryRules::ViewState&)>& edit);
    HistoryRules::Watched watched(const HistoryRules::ViewState& view);
    void applyTheme();
    void restyle();
    void retranslate();
    /// Puts Tab's order into reading order again after controls were made anew.
    void orderFocus();
    void copyShown();

    AppState& m_state;
    HistoryRules::ViewState m_view;
    HistoryRules::Watched m_watched;
    HistoryRules::Content m_content = HistoryRules::Content::signIn;
    QString m_language;
    bool m_rendering = false;

    QLineEdit* m_search = nullptr;
    QWidget* m_searchBox = nullptr;
    PlainSymbolButton* m_clearSearch = nullptr;
    BrandLabel* m_title = nullptr;
    BrandLabel* m_subtitle = nullptr;
    QStackedWidget* m_main = nullptr;
    QWidget* m_signedIn = nullptr;
    BrandSegments<HistoryFilter>* m_filter = nullptr;
    BrandLabel* m_countTitle = nullptr;
    BrandLabel* m_count = nullptr;
    QListView* m_list = nullptr;
    HistoryListModel* m_model = nullptr;
    HistoryRowDelegate* m_delegate = nullptr;
    QStackedWidget* m_pane = nullptr;
    HistoryDetail* m_detail = nullptr;
    QWidget* m_noHistory = nullptr;
    QWidget* m_noMatches = nullptr;
    QWidget* m_signIn = nullptr;
    BrandLabel* m_footer = nullptr;
};

} // namespace lorvane
