/*
 * Builds the history window and keeps its widgets in line with one view state, `m_view`. User
 * actions that alter that state go through `change()`, which edits it, lets `settle()` apply the
 * follow-up reactions and then has `render()` push the result into the widgets. Changes of the app
 * state first refill the list model through `syncEntries()` and then take the same last two steps.
 * `m_watched` holds the values the previous settling ended with, against which the next one is
 * compared. While `render()` runs, `m_rendering` keeps the signals of the search field and the
 * list from being taken for user input.
 */
#include "views/history/HistoryView.h"

#include "views/FocusOrder.h"

#include "views/ViewBinding.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/artwork/BrandMark.h"
#include "views/brand/controls/BrandScrollBar.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/editor/PlainSymbolButton.h"
#include "views/history/HistoryDetail.h"
#include "views/history/HistoryListModel.h"
#include "views/history/HistoryPlaceholder.h"
#include "views/history/HistoryRowDelegate.h"
#include "views/history/SymbolMark.h"
#include "views/panel/PanelRules.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/state/AppState.h"
#include "text/Pasteboard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lorvane {

namespace {

/// A block of the window on a colour of the palette: the header and the sidebar on card fill.
class Ground : public QWidget
{
public:
    // Takes a function instead of a colour, so each paint asks for the shade of the scheme in
    // force at that moment and a theme change needs no more than a repaint.
    Ground(QWidget* parent, std::function<QColor(ColorScheme)> colour) : QWidget(parent), m_colour(std::move(colour)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_colour(Brand::schemeOf(this))); }

private:
    std::function<QColor(ColorScheme)> m_colour;
};

/// A hairline between the window's parts, across or upright.
class Divider : public QWidget
{
public:
    // Only the thickness is fixed, at 1; the layout that holds the divider stretches it the other
    // way.
    Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Brand::withOpacity(Brand::lineInk(Brand::schemeOf(this)), 0.13));
    }
};

/// The search field's rounded box: card fill inside a faint border.
class SearchBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = Brand::schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The pen is 1 wide and centred on the path, so the path is inset by half of that. The
        // left edge at 0.5 is then stroked from 0 to 1, inside the widget; without the inset, half
        // of the border would be clipped.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        painter.fillPath(shape, Brand::cardFill(scheme));
        painter.setPen(QPen(Brand::withOpacity(Brand::lineInk(scheme), 0.13), 1));
        painter.drawPath(shape);
    }
};

/// The list of results: painted rows of one height, with the list's padding below the last.
class HistoryList : public QListView
{
public:
    explicit HistoryList(QWidget* parent) : QListView(parent)
    {
        setFrameShape(QFrame::NoFrame);
        // Lets the view take one row's size for all of them. It holds only while the delegate
        // gives each row the same height.
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setMouseTracking(false);
        setAutoFillBackground(false);
        // Both the list and its viewport stay unfilled, so the sidebar's card fill shows between
        // and behind the rows.
        viewport()->setAutoFillBackground(false);
        setViewportMargins(0, 0, 0, 12);
        BrandScrollBar::apply(verticalScrollBar());
        FocusRing::follow(this);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The rows come first, so that the ring lies on top of them.
        QListView::paintEvent(event);
        // The keyboard's place in the list: the ring around the current entry (the list itself without one).
        if (!FocusRing::shown(this))
            return;
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        // `visualRect` answers in viewport coordinates, which is why the painter is opened on the
        // viewport. Without a current entry it gives an invalid rectangle, and the ring goes round
        // the whole viewport instead.
        const QRect current = visualRect(currentIndex());
        const QRect ring = current.isValid() ? HistoryRowDelegate::rowRect(current) : viewport()->rect();
        FocusRing::paint(painter, QRectF(ring), HistoryRowDelegate::kCornerRadius, Brand::schemeOf(this));
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QListView::focusInEvent(event);
        // The ring may enclose the whole viewport, so all of it is repainted when the focus comes
        // or goes, not just the current row.
        viewport()->update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QListView::focusOutEvent(event);
        viewport()->update();
    }
};

} // namespace

// The widgets are built with empty texts and filled afterwards. `buildSidebar()` creates the
// model, the delegate and the list, and `buildHeader()` the search field, so both have to run
// before `retranslate()`, `syncEntries()` and `render()`.
HistoryView::HistoryView(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("historyView"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Set before `retranslate()`, which reads the member and does not ask for the language itself.
    m_language = L10n::language();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new Divider(Qt::Horizontal, this));

    // Has to exist before the `buildPlaceholder()` calls below, which pass it as the parent.
    m_main = new QStackedWidget(this);
    m_signedIn = new QWidget(m_main);
    auto* row = new QHBoxLayout(m_signedIn);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildSidebar());
    row->addWidget(new Divider(Qt::Vertical, m_signedIn));
    m_pane = new QStackedWidget(m_signedIn);
    m_detail = new HistoryDetail(m_pane);
    m_noHistory = buildPlaceholder(HistoryRules::Content::noHistory);
    m_noMatches = buildPlaceholder(HistoryRules::Content::noMatches);
    m_pane->addWidget(m_detail);
    m_pane->addWidget(m_noHistory);
    m_pane->addWidget(m_noMatches);
    row->addWidget(m_pane, 1);
    m_signIn = buildPlaceholder(HistoryRules::Content::signIn);
    m_main->addWidget(m_signedIn);
    m_main->addWidget(m_signIn);
    column->addWidget(m_main, 1);

    column->addWidget(new Divider(Qt::Horizontal, this));
    column->addWidget(buildFooter());

    connect(m_detail, &HistoryDetail::showOriginalChosen, this,
            [this](bool original) { change([original](auto& view) { view.showOriginal = original; }); });
    connect(m_detail, &HistoryDetail::copyRequested, this, &HistoryView::copyShown);

    applyTheme();
    retranslate();
    syncEntries();
    m_model->setSearch(m_view.query, m_view.filter);
    // Takes the starting account and list as the baseline. The first `settle()` then reacts to
    // what has changed since, and not to the account and entries merely being there.
    m_watched = watched(m_view);
    render();

    // Any number of the state's changes in one turn of the event loop are shown once.
    follow(this,
           [this] {
               // The model comes first: `settle()` reads the listed ids from it and would
               // otherwise react to the old list.
               syncEntries();
               settle();
               render();
           })
        .on(&m_state, &AppState::accountChanged, &AppState::historyChanged, &AppState::busyChanged,
            &AppState::pendingChanged, &AppState::capturingChanged);
    // Only the theme is followed here; a new language is picked up by `changeEvent()` and by the
    // check in `render()`.
    follow(this, [this] { preferencesChanged(); }).onPreferences({Preferences::kTheme});
}

HistoryView::~HistoryView() = default;

QWidget* HistoryView::buildHeader()
{
    auto* header = new Ground(this, Brand::cardFill);
    header->setObjectName(QStringLiteral("historyHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 22, 24, 22);
    row->setSpacing(13);

    auto* mark = new BrandMark(header);
    mark->setFixedSize(39, 44);
    // The mark sits 4 points higher than the row's centre.
    auto* markBox = new QWidget(header);
    // The layout places the box and not the mark, so the mark keeps its offset inside the box when
    // the row is laid out again.
    markBox->setFixedSize(39, 44);
    mark->setParent(markBox);
    mark->move(0, -4);
    row->addWidget(markBox);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = new BrandLabel(QString(), Brand::font(24, QFont::DemiBold), Brand::lineInk, header);
    m_title->setObjectName(QStringLiteral("historyTitle"));
    m_subtitle = new BrandLabel(QString(), Brand::font(12), Brand::mutedInk, header);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles);
    row->addSpacing(16);
    row->addStretch(1);

    m_searchBox = new SearchBox(header);
    m_searchBox->setObjectName(QStringLiteral("historySearch"));
    m_searchBox->setFixedSize(kSearchWidth, kSearchHeight);
    auto* field = new QHBoxLayout(m_searchBox);
    field->setContentsMargins(11, 0, 11 - 6, 0);
    field->setSpacing(8);
    field->addWidget(new SymbolMark(QStringLiteral("magnifyingglass"), 14, Brand::mutedInk, m_searchBox));
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(QStringLiteral("historySearchField"));
    m_search->setFrame(false);
    m_search->setFont(Brand::font(13));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The field draws no ground or border of its own, because `SearchBox` paints both behind it.
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    field->addWidget(m_search, 1);
    m_clearSearch = new PlainSymbolButton(QStringLiteral("xmark.circle.fill"), 24, 14, m_searchBox);
    m_clearSearch->setObjectName(QStringLiteral("historyClearSearch"));
    m_clearSearch->setColour([](ColorScheme scheme) { return Brand::mutedInk(scheme); });
    // Tab reaches it after the field; a click still leaves the keyboard in the field.
    m_clearSearch->setFocusPolicy(Qt::TabFocus);
    field->addWidget(m_clearSearch);
    row->addWidget(m_searchBox);

    // The list follows every keystroke; there is no submit step.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // `render()` may set the field's text itself, which emits this signal too. Without the
        // check, that would start another `change()` and `render()` inside the running one.
        if (!m_rendering)
            change([text](auto& view) { view.query = text; });
    });
    // Only the view state is emptied here; `render()` then sees that the field differs from the
    // query and clears its text.
    connect(m_clearSearch, &QAbstractButton::clicked, this, [this] { change([](auto& view) { view.query.clear(); }); });
    return header;
}

QWidget* HistoryView::buildSidebar()
{
    auto* sidebar = new Ground(this, Brand::cardFill);
    sidebar->setObjectName(QStringLiteral("historySidebar"));
    sidebar->setFixedWidth(kSidebarWidth);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    std::vector<BrandChoice<HistoryFilter>> choices;
    // The labels are empty for now; `retranslate()` replaces the choices with translated ones.
    for (const HistoryFilter filter : allHistoryFilters)
        choices.push_back({filter, QString(), std::nullopt});
    m_filter = new BrandSegments<HistoryFilter>(QString(), HistoryFilter::all, choices, sidebar);
    m_filter->setObjectName(QStringLiteral("historyFilter"));
    connect(m_filter, &BrandSegmentsBar::chosen, this, [this] {
        const HistoryFilter chosen = m_filter->selection();
        change([chosen](auto& view) { view.filter = chosen; });
    });
    auto* filterBox = new QVBoxLayout;
    filterBox->setContentsMargins(12, 12, 12, 12);
    filterBox->addWidget(m_filter);
    column->addLayout(filterBox);

    auto* count = new QHBoxLayout;
    count->setContentsMargins(18, 0, 18, 10);
    m_countTitle = new BrandLabel(QString(), Brand::font(12, QFont::DemiBold), Brand::mutedInk, sidebar);
    m_count = new BrandLabel(QString(), Brand::font(12), Brand::mutedInk, sidebar);
    m_count->setTabularDigits(true);
    m_count->setObjectName(QStringLiteral("historyCount"));
    count->addWidget(m_countTitle);
    count->addStretch(1);
    count->addWidget(m_count);
    column->addLayout(count);

    m_model = new HistoryListModel(this);
    m_delegate = new HistoryRowDelegate(this);
    m_list = new HistoryList(sidebar);
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // A click, or the arrow keys, choose the row.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        // `render()` moves the current row itself, and clearing the list's selection reports an
        // invalid index. Neither is a choice by the user.
        if (m_rendering || !index.isValid())
            return;
        // The id is copied out before `change()`, which may filter the model anew and leave the
        // index pointing at another row.
        const QString id = index.data(HistoryListModel::IdRole).toString();
        change([id](auto& view) { view.selection = id; });
    });
    // Pressing the row that is already current emits no `currentChanged`. That matters when the
    // first entry is shown merely as the fallback: the press turns it into a real selection.
    // Pressing another row runs both handlers, and the second one sets the same id again.
    connect(m_list, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        const QString id = index.data(HistoryListModel::IdRole).toString();
        change([id](auto& view) { view.selection = id; });
    });
    column->addWidget(m_list, 1);
    return sidebar;
}

QWidget* HistoryView::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(7);
    row->addWidget(new SymbolMark(QStringLiteral("lock"), 11, Brand::mutedInk, footer));
    m_footer = new BrandLabel(QString(), Brand::font(11), Brand::mutedInk, footer);
    m_footer->setObjectName(QStringLiteral("historyFooter"));
    row->addWidget(m_footer);
    row->addStretch(1);
    return footer;
}

// The texts and the action come from `HistoryRules::placeholder`; the action picks the button, its
// object name and its click handler. The buttons get their titles later, from `retranslate()`, or
// from `render()` in the case of the sign-in button.
QWidget* HistoryView::buildPlaceholder(HistoryRules::Content content)
{
    const HistoryRules::Placeholder text = HistoryRules::placeholder(content);
    BrandActionButton* button = nullptr;
    switch (text.action) {
    case HistoryRules::PlaceholderAction::signIn:
        button = new BrandActionButton(QString(), true);
        button->setObjectName(QStringLiteral("historySignIn"));
        // A sign-in under way is not started twice: the button is disabled while busy.
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (!m_state.busy())
                m_state.login();
        });
        break;
    case HistoryRules::PlaceholderAction::newCheck:
        button = new BrandActionButton(QString(), true);
        button->setObjectName(QStringLiteral("historyNewCheck"));
        connect(button, &QAbstractButton::clicked, this, [this] { m_state.choose(ToolMode::ravizezu); });
        break;
    case HistoryRules::PlaceholderAction::clearFilters:
        button = new BrandActionButton(QString(), false);
        button->setObjectName(QStringLiteral("historyClearFilters"));
        connect(button, &QAbstractButton::clicked, this, [this] {
            // Both fields are cleared in one edit, so the list is settled and drawn once and never
            // passes through a half-cleared filter.
            change([](auto& view) {
                view.query.clear();
                view.filter = HistoryFilter::all;
            });
        });
        break;
    }
    // `m_main` is only the first parent. The constructor adds two of the panels to `m_pane`, and
    // the stack takes them over as its children.
    auto* placeholder = new HistoryPlaceholder(text.symbol, text.title, text.detail, button, m_main);
    placeholder->setObjectName(content == HistoryRules::Content::signIn      ? QStringLiteral("historySignedOut")
                               : content == HistoryRules::Content::noHistory ? QStringLiteral("historyEmpty")
                                                                             : QStringLiteral("historyNoMatches"));
    return placeholder;
}

// Refills the model and nothing else. The selection and the widgets still reflect the old list
// until the caller has brought `m_watched` up to date and called `render()`.
void HistoryView::syncEntries()
{
    if (!m_state.account()) {
        m_model->setEntries({});
        return;
    }
    // The age of the entries is judged at the moment of this call, so an entry that expires later
    // stays listed until the next one.
    m_model->setEntries(HistoryArchive::retained(m_state.history(), QDateTime::currentDateTimeUtc()));
}

// More than a getter: it applies the search and filter of `view` to the model, because the listed
// ids come from there. The model is left filtered by whichever state was asked about last.
HistoryRules::Watched HistoryView::watched(const HistoryRules::ViewState& view)
{
    m_model->setSearch(view.query, view.filter);
    HistoryRules::Watched values;
    values.listedIds = m_model->listedIds();
    if (const auto index = HistoryRules::shownIndex(values.listedIds, view.selection))
        values.shownId = values.listedIds.at(*index);
    values.showOriginal = view.showOriginal;
    // Stays empty while signed out, so signing in, signing out and switching accounts all count as
    // a change of account.
    if (m_state.account())
        values.accountId = m_state.account()->id;
    return values;
}

void HistoryView::settle()
{
    // Each round calls `watched()` on a trial state and so filters the model for it.
    m_view = HistoryRules::reacting(m_view, m_watched, [this](const auto& view) { return watched(view); });
    // Asks once more for the final state. This leaves the model filtered by the settled `m_view`,
    // even if the rounds ran out before the values came to rest, and records the baseline for the
    // next change.
    m_watched = watched(m_view);
}

// An edit sets just the fields the user touched; the consequences are worked out by `settle()`. If
// a typed query hides the selected entry, the selection moves to the first match, the result side
// comes back and the copy confirmation goes, all before anything is drawn.
void HistoryView::change(const std::function<void(HistoryRules::ViewState&)>& edit)
{
    edit(m_view);
    settle();
    render();
}

// Writes the whole view state into the widgets without altering `m_view`. It expects the model to
// be filtered already, so `settle()` or `watched()` has to come first.
void HistoryView::render()
{
    // Set until the last line. There is no early return in between, and one added later would have
    // to reset the flag, or the search field and the arrow keys would stop having any effect.
    m_rendering = true;
    const bool signedIn = m_state.account().has_value();
    const QString language = L10n::language();
    if (language != m_language) {
        m_language = language;
        retranslate();
    }
    restyle();

    // Disabling the box also disables the field and the clear button inside it.
    m_searchBox->setEnabled(signedIn);
    // `setText` moves the cursor to the end and drops the undo history. While the user types, the
    // texts already agree, so editing in the middle of a word is left undisturbed.
    if (m_search->text() != m_view.query)
        m_search->setText(m_view.query);
    m_clearSearch->setVisible(HistoryRules::clearSearchShown(m_view.query));
    m_filter->setSelection(m_view.filter);

    const QStringList& ids = m_model->listedIds();
    const auto shown = HistoryRules::shownIndex(ids, m_view.selection);
    m_count->setText(QLocale(m_language).toString(qlonglong(ids.size())));
    m_model->setShownId(shown ? std::optional(ids.at(*shown)) : std::nullopt);
    // The shown row is the list's current and selected row, so a screen reader hears it as selected and the
    // arrow keys move on from it.
    if (shown) {
        // A position in `ids` doubles as the row in the model, here and for `entryAt` below.
        const QModelIndex index = m_model->index(int(*shown));
        if (m_list->currentIndex() != index)
            m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        // Drops the current row as well as the selection, so the focus ring has no entry left to
        // go round.
        m_list->selectionModel()->clear();
    }

    // The last argument looks at the stored history and not at the filtered list. Three saved
    // entries with no match give `noMatches` and its button to clear the filters, not `noHistory`.
    m_content = HistoryRules::content(signedIn, shown.has_value(), m_state.history().empty());
    m_main->setCurrentWidget(signedIn ? m_signedIn : m_signIn);
    switch (m_content) {
    case HistoryRules::Content::detail:
        // `content()` answers `detail` only when `shown` has a value, so it can be dereferenced
        // here.
        m_detail->showEntry(m_model->entryAt(int(*shown)), m_view.showOriginal, m_view.copied, m_language);
        m_pane->setCurrentWidget(m_detail);
        break;
    case HistoryRules::Content::noHistory:
        m_pane->setCurrentWidget(m_noHistory);
        break;
    case HistoryRules::Content::noMatches:
    // While signed out, `m_main` shows the sign-in panel in place of the pane, so this page is not
    // seen.
    case HistoryRules::Content::signIn:
        m_pane->setCurrentWidget(m_noMatches);
        break;
    }

    // The panels are kept as plain widgets, but `buildPlaceholder()` makes each of them a
    // `HistoryPlaceholder`, which is what the casts rely on.
    auto* signIn = static_cast<HistoryPlaceholder*>(m_signIn)->action();
    signIn->setEnabled(!m_state.busy());
    static_cast<QAbstractButton*>(signIn)->setText(lorvane::tr(HistoryRules::signInTitle(m_state.busy())));
    // The title changes with the sign-in's progress, so the name a screen reader reads is renewed
    // along with it.
    signIn->setAccessibleName(static_cast<QAbstractButton*>(signIn)->text());
    static_cast<HistoryPlaceholder*>(m_noHistory)
        ->action()
        ->setEnabled(HistoryRules::newCheckEnabled(m_state.pending().has_value(), m_state.capturing()));
    orderFocus();
    m_rendering = false;
}

// Callers set `m_language` first and call `render()` afterwards or are inside it: the sign-in
// button's title depends on whether a sign-in is running and is written there.
void HistoryView::retranslate()
{
    setLocale(QLocale(m_language));
    m_delegate->setLanguage(m_language);
    m_title->setText(lorvane::tr(QStringLiteral("History")));
    m_subtitle->setText(lorvane::tr(QStringLiteral("Your recent checks and rewrites.")));
    m_search->setPlaceholderText(lorvane::tr(QStringLiteral("Search history")));
    m_search->setAccessibleName(lorvane::tr(QStringLiteral("Search history")));
    m_clearSearch->setHelp(lorvane::tr(QStringLiteral("Clear search")));
    m_filter->setTitle(lorvane::tr(QStringLiteral("History filter")));
    std::vector<BrandChoice<HistoryFilter>> choices;
    for (const HistoryFilter filter : allHistoryFilters) {
        const QString label = filter == HistoryFilter::all        ? QStringLiteral("All")
                              : filter == HistoryFilter::ravizezu ? QStringLiteral("Ravizezu")
                                                                  : QStringLiteral("Zezurezez");
        choices.push_back({filter, lorvane::tr(label), std::nullopt});
    }
    // The selected segment is not passed along; `render()` sets it again from `m_view.filter`.
    m_filter->setChoices(std::move(choices));
    m_countTitle->setText(lorvane::tr(QStringLiteral("Saved results")));
    m_list->setAccessibleName(lorvane::tr(QStringLiteral("Saved results")));
    m_footer->setText(lorvane::tr(QStringLiteral("Your last 100 results, encrypted on this Mac for up to 30 days.")));
    for (QWidget* placeholder : {m_noHistory, m_noMatches, m_signIn}) {
        auto* panel = static_cast<HistoryPlaceholder*>(placeholder);
        panel->retranslate();
        if (placeholder == m_noHistory)
            static_cast<QAbstractButton*>(panel->action())->setText(lorvane::tr(QStringLiteral("New check")));
        if (placeholder == m_noMatches)
            static_cast<QAbstractButton*>(panel->action())->setText(lorvane::tr(QStringLiteral("Clear filters")));
        panel->action()->setAccessibleName(static_cast<QAbstractButton*>(panel->action())->text());
    }
    // The delegate paints the rows in its own language setting, and no model data changed, so the
    // repaint is asked for here.
    m_list->viewport()->update();
    orderFocus();
}

void HistoryView::orderFocus()
{
    // Reading order: the search, the filter, the list, then the shown entry or placeholder.
    FocusOrder::chain({m_searchBox, m_filter, m_list, m_pane, m_signIn});
}

// Finds the entry in the same way as `render()` does, so the copied text is the side on screen,
// also when the first entry is shown without having been selected.
void HistoryView::copyShown()
{
    const QStringList& ids = m_model->listedIds();
    const auto shown = HistoryRules::shownIndex(ids, m_view.selection);
    if (!shown)
        return;
    Pasteboard::copy(HistoryRules::shownDocument(m_model->entryAt(int(*shown)), m_view.showOriginal));
    // `copied` is not among the watched values, so settling leaves it set. It is cleared once
    // another entry or the other side is shown, or the account changes.
    change([](auto& view) { view.copied = true; });
}

void HistoryView::preferencesChanged()
{
    applyTheme();
    render();
}

void HistoryView::applyTheme()
{
    // With no preferred scheme for the theme, the pin is removed, so an earlier light or dark
    // choice does not linger.
    if (const auto pinned = PanelRules::preferredScheme(Preferences::theme()))
        Brand::pinScheme(this, *pinned);
    else
        Brand::unpinScheme(this);
}

void HistoryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Entries age out while the window is away, and a selection is made the first time there is a list.
    syncEntries();
    settle();
    // Makes the fallback a real selection. With a and b listed and nothing chosen, a is shown and
    // now also selected; if n later arrives on top, a stays in view. Without this step the pane
    // would jump to n.
    m_view.selection = HistoryRules::selectionOnAppearance(m_view.selection, m_model->listedIds());
    // The selection was set without going through `change()`, so the baseline is taken again here.
    m_watched = watched(m_view);
    render();
    // The window opens ready to search, as the keyboard's first stop.
    if (m_main->currentWidget() == m_signedIn && m_search->isVisibleTo(this))
        FocusOrder::startAt(m_search);
}

void HistoryView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Stored first, so that `render()` finds no difference and does not translate everything a
        // second time. The `setLocale` call in `retranslate()` sends a locale change and not a
        // language change, so this does not loop.
        m_language = L10n::language();
        retranslate();
        render();
    }
    QWidget::changeEvent(event);
}

void HistoryView::restyle()
{
    // The search text is the one text Qt draws itself: it takes the scheme's colours through the palette.
    const ColorScheme scheme = Brand::schemeOf(this);
    QPalette colours = m_search->palette();
    colours.setColor(QPalette::Text, Brand::ink(scheme));
    colours.setColor(QPalette::PlaceholderText, Brand::mutedInk(scheme));
    colours.setColor(QPalette::Highlight, Brand::withOpacity(Brand::ink(scheme), 0.25));
    colours.setColor(QPalette::HighlightedText, Brand::ink(scheme));
    // `render()` comes through here each time, and setting a palette triggers a change event and a
    // repaint; an unchanged one is therefore skipped.
    if (colours != m_search->palette())
        m_search->setPalette(colours);
}

bool HistoryView::event(QEvent* event)
{
    // The scheme was pinned or released on this view.
    if (event->type() == QEvent::DynamicPropertyChange) {
        // The painted parts read the scheme when they draw and need only the update below, but the
        // search field keeps its palette until it is given a new one.
        restyle();
        update();
    }
    return QWidget::event(event);
}

void HistoryView::paintEvent(QPaintEvent*)
{
    // The ground for the parts that paint none themselves, such as the footer; the header and the
    // sidebar cover it with card fill.
    QPainter(this).fillRect(rect(), Brand::windowBackground(Brand::schemeOf(this)));
}

} // namespace lorvane
