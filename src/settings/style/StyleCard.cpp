/*
 * Shows one style profile as a card: a header with language, status and counts, a row for work in
 * progress, an error line, the description and the action buttons. The constructor builds the
 * fixed widgets without text, and `refresh()` fills and shows or hides them from the card's own
 * copy of the profile. The description has a varying set of sections, so `rebuildDescription()`
 * throws it away and builds it anew. `setProfile()` and a language change lead back into these two
 * methods. Whether the quotes are open is kept in `m_quotesOpen`, outside the rebuilt widgets, so
 * it outlasts them. Presses on the buttons leave the card as its own signals.
 */
#include "settings/style/StyleCard.h"

#include "settings/controls/SettingsLabel.h"
#include "settings/style/StylePageRules.h"

#include "core/Localization.h"
#include "core/document/ServiceText.h"
#include "views/Accessibility.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"
#include "views/progress/ActivitySpinner.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace lorvane {

namespace {

constexpr qreal kBadgeSize = 11;
constexpr qreal kCardTitleSize = 14;
constexpr qreal kSummarySize = 16;
constexpr qreal kHeadingSize = 11;
constexpr qreal kDisclosureSize = 13;

// Gives the error colour as a function of the scheme, the same form as `StyleShapes::ink` and
// `StyleShapes::muted`, so that it can be handed to `StyleShapes::text`.
QColor red(ColorScheme scheme)
{
    return Brand::red(scheme);
}

/// A section heading: small, semibold, muted.
BrandLabel* heading(const QString& key, QWidget* parent)
{
    // The key is translated once, here. The label doesn't keep the key, so a heading follows a
    // language change only by being built again. The caller still has to put the label into a
    // layout.
    auto* label =
        new BrandLabel(lorvane::tr(key), Brand::font(kHeadingSize, QFont::DemiBold), StyleShapes::muted, parent);
    label->setObjectName(QStringLiteral("styleHeading"));
    return label;
}

/// The row that opens and closes the quotes: a chevron and the label, the whole row clickable.
class Disclosure : public QAbstractButton
{
public:
    explicit Disclosure(QWidget* parent) : QAbstractButton(parent)
    {
        // Being checkable makes a click flip the state and emit `toggled`, which
        // `StyleCard::quotes` uses to show or hide the quotes.
        setCheckable(true);
        // The font is set on the widget itself so that `sizeHint()` measures with the same font
        // that `paintEvent()` draws with.
        setFont(Brand::font(kDisclosureSize, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // The width is the text plus 22: the 18 pixels before the text in `paintEvent()` and 4 to
        // spare. The height never goes below 18, which leaves room for the 12 pixel chevron even
        // with a small font.
        return QSize(fontMetrics().horizontalAdvance(text()) + 22, qMax(fontMetrics().height(), 14) + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = Brand::schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The chevron is 12 pixels high and is centred by starting 6 above the middle: in a row 20
        // high it runs from 4 to 16. The text starts at 18, which leaves a gap of 6 after the
        // chevron.
        const qreal middle = height() / 2.0;
        Symbols::draw(painter, isChecked() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                      QRectF(0, middle - 6, 12, 12), StyleShapes::muted(scheme));
        painter.setPen(StyleShapes::ink(scheme));
        painter.setFont(font());
        painter.drawText(QRectF(18, 0, width() - 18, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

/// One quote: italic text with a thin bar along its leading edge.
class Quote : public QWidget
{
public:
    Quote(const QString& quote, QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        // The left margin of 10 keeps the text clear of the bar that `paintEvent()` draws: 2
        // pixels of bar, then 8 of space.
        layout->setContentsMargins(10, 0, 0, 0);
        QFont italic = Brand::font(TypeScale::kCallout);
        italic.setItalic(true);
        layout->addWidget(StyleShapes::text(quote, italic, StyleShapes::ink, this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(0, 0, 2, height()), Brand::withOpacity(StyleShapes::ink(Brand::schemeOf(this)), 0.35));
    }
};

} // namespace

StyleCard::StyleCard(const StyleProfile& profile, QWidget* parent)
    : StyleShapes::Box(kRadius, StyleShapes::cardFill, StyleShapes::cardBorder, parent), m_profile(profile)
{
    setObjectName(QStringLiteral("styleCard"));
    // With `Maximum` the size hint is the upper limit for the height, so spare room on the page
    // doesn't stretch the card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_column->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    m_badgeBox = new StyleShapes::Box(6, StyleShapes::faded(StyleShapes::ink, 0.1), {}, this);
    auto* badgeLayout = new QHBoxLayout(m_badgeBox);
    badgeLayout->setContentsMargins(8, 4, 8, 4);
    m_badge = new BrandLabel(QString(), Brand::font(kBadgeSize, QFont::Bold), StyleShapes::ink, m_badgeBox);
    m_badge->setObjectName(QStringLiteral("styleLanguageBadge"));
    badgeLayout->addWidget(m_badge);
    header->addWidget(m_badgeBox);
    m_title = new BrandLabel(QString(), Brand::font(kCardTitleSize, QFont::DemiBold), StyleShapes::ink, this);
    m_title->setObjectName(QStringLiteral("styleStatus"));
    header->addWidget(m_title);
    // The stretch takes the spare width, which pushes the counts to the right end of the header.
    header->addStretch(1);
    m_counts = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), StyleShapes::muted, this);
    m_counts->setObjectName(QStringLiteral("styleCounts"));
    header->addWidget(m_counts);
    m_column->addLayout(header);

    m_buildingRow = new QWidget(this);
    m_buildingRow->setObjectName(QStringLiteral("styleBuildingRow"));
    auto* building = new QHBoxLayout(m_buildingRow);
    building->setContentsMargins(0, 0, 0, 0);
    building->setSpacing(10);
    building->addWidget(new ActivitySpinner(StyleShapes::ink, m_buildingRow));
    m_buildingText = StyleShapes::text(QString(), Brand::font(TypeScale::kCallout), StyleShapes::ink, m_buildingRow);
    building->addWidget(m_buildingText, 1);
    // Read out again as it changes, like any status line.
    Accessibility::mark(m_buildingRow, Accessibility::Kind::status);
    m_column->addWidget(m_buildingRow);

    m_error = StyleShapes::text(QString(), Brand::font(TypeScale::kCallout), red, this);
    m_error->setObjectName(QStringLiteral("styleError"));
    m_column->addWidget(m_error);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_approve = new BrandActionButton(QString(), true, this);
    m_approve->setObjectName(QStringLiteral("styleApprove"));
    actions->addWidget(m_approve);
    m_open = new BrandActionButton(QString(), true, this);
    m_open->setObjectName(QStringLiteral("styleOpenZezurezez"));
    actions->addWidget(m_open);
    actions->addStretch(1);
    m_delete = new BrandActionButton(QString(), false, this);
    m_delete->setObjectName(QStringLiteral("styleDelete"));
    actions->addWidget(m_delete);
    m_column->addLayout(actions);

    // The card doesn't act on a press itself; it passes the click on, and its look changes when a
    // new profile arrives through `setProfile()`.
    connect(m_approve, &QPushButton::clicked, this, &StyleCard::approveClicked);
    connect(m_open, &QPushButton::clicked, this, &StyleCard::openClicked);
    connect(m_delete, &QPushButton::clicked, this, &StyleCard::deleteClicked);
    // Both calls come last because they use what was built above: `refresh()` writes to every
    // label and button, and `rebuildDescription()` looks up the place of `m_error` in the column.
    refresh();
    rebuildDescription();
}

QPushButton* StyleCard::deleteButton() const
{
    // The conversion to `QPushButton` needs the complete `BrandActionButton` type; a forward
    // declaration isn't enough.
    return m_delete;
}

void StyleCard::setProfile(const StyleProfile& profile)
{
    // An equal profile changes nothing, so repeated updates with the same data don't rebuild
    // widgets or disturb a text selection in the summary.
    if (profile == m_profile)
        return;
    // Must be compared before the assignment below overwrites the old value. A change of state or
    // error alone then only refreshes the fixed widgets and leaves the description standing.
    const bool described = profile.profile != m_profile.profile;
    m_profile = profile;
    refresh();
    if (described)
        rebuildDescription();
}

void StyleCard::setQuotesOpen(bool open)
{
    // Stored even when there are no quotes to show, so that a description built later starts out
    // open or closed as asked.
    m_quotesOpen = open;
    if (m_quotesBody)
        m_quotesBody->setVisible(open);
    // The disclosure exists only while the description has quotes, hence the search by name.
    // `setChecked` emits `toggled` only on a real change, and the handler then sets the same state
    // again, so the two can't loop.
    if (auto* disclosure = findChild<QAbstractButton*>(QStringLiteral("styleQuotesDisclosure")))
        disclosure->setChecked(open);
}

// Brings the fixed widgets in line with `m_profile` and the current interface language. It sets
// every text again, also on hidden widgets, so it can be called any number of times and serves a
// language change as well as a new profile.
void StyleCard::refresh()
{
    // The interface language, which is separate from `m_profile.language`, the language of the
    // style shown in the badge.
    const QString uiLanguage = L10n::language();
    const StylePageRules::Status status = StylePageRules::status(m_profile.state);
    // The language code is shown in capitals: "en" becomes "EN".
    m_badge->setText(m_profile.language.toUpper());
    m_title->setText(lorvane::tr(status.titleKey));
    m_counts->setText(StylePageRules::counts(m_profile, uiLanguage));
    m_buildingRow->setVisible(status.buildingRow);
    m_buildingText->setText(lorvane::tr(QStringLiteral("Looking for repeated habits in your writing…")));
    // The row, not the label inside it, is marked as the status element, so it needs the label's
    // text as its own name.
    m_buildingRow->setAccessibleName(m_buildingText->text());
    m_error->setVisible(m_profile.error.has_value());
    // Without an error the old text is cleared too, so the hidden label doesn't keep a message
    // that no longer applies.
    m_error->setText(m_profile.error ? lorvane::tr(ServiceText::shown(*m_profile.error)) : QString());
    // A single value decides over both buttons, so at most one of approve and open is visible, and
    // neither is when the action is something else.
    const StylePageRules::FirstAction action = StylePageRules::firstAction(m_profile);
    m_approve->setText(lorvane::tr(QStringLiteral("This sounds like me")));
    m_approve->setVisible(action == StylePageRules::FirstAction::approve);
    m_open->setText(lorvane::tr(QStringLiteral("Open Zezurezez")));
    m_open->setVisible(action == StylePageRules::FirstAction::openZezurezez);
    m_delete->setText(lorvane::tr(QStringLiteral("Delete this style")));
}

void StyleCard::rebuildDescription()
{
    // Deleted at once rather than later: the old section leaves the column with it, and a search
    // by name, as in `setQuotesOpen()`, can't find an old disclosure beside the new one. A profile
    // without a description ends here, with no section at all.
    delete m_description;
    m_description = nullptr;
    if (!m_profile.profile)
        return;
    const StyleDescription& description = *m_profile.profile;
    // The finished section goes into the column right after the error line. With header 0,
    // building row 1, error 2 and actions 3, it is inserted at 3 and the actions move to 4.
    m_description = new QWidget(this);
    m_description->setObjectName(QStringLiteral("styleDescription"));
    auto* column = new QVBoxLayout(m_description);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    if (description.summary) {
        auto* summary = new StyleShapes::SelectableLabel(Brand::font(kSummarySize, QFont::DemiBold), StyleShapes::ink,
                                                         m_description);
        summary->setObjectName(QStringLiteral("styleSummary"));
        summary->setText(*description.summary);
        column->addWidget(summary);
    }
    if (description.traits) {
        auto* grid = new QGridLayout;
        grid->setObjectName(QStringLiteral("styleTraits"));
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(14);
        // Equal stretch shares the spare width evenly between the two columns.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        int index = 0;
        for (const StylePageRules::Trait& trait : StylePageRules::traits(*description.traits)) {
            auto* cell = new QWidget(m_description);
            cell->setObjectName(QStringLiteral("styleTrait"));
            auto* cellColumn = new QVBoxLayout(cell);
            cellColumn->setContentsMargins(0, 0, 0, 0);
            cellColumn->setSpacing(4);
            cellColumn->addWidget(heading(trait.headingKey, cell));
            auto* text = StyleShapes::text(trait.text, Brand::font(TypeScale::kCallout), StyleShapes::ink, cell);
            text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            cellColumn->addWidget(text);
            // A shorter cell keeps its text at the top of the row; the cell itself spans its column, so its
            // text wraps at the column's width.
            cellColumn->addStretch(1);
            // Fills the grid row by row, two cells to a row: five traits land at (0,0), (0,1),
            // (1,0), (1,1) and (2,0).
            grid->addWidget(cell, index / 2, index % 2);
            ++index;
        }
        column->addLayout(grid);
    }
    // Turns a missing list into an empty one, so that the sections below treat "absent" and
    // "empty" alike and leave out the heading in both cases.
    const auto list = [](const std::optional<std::vector<QString>>& items) {
        QStringList rows;
        if (items)
            for (const QString& item : *items)
                rows << item;
        return rows;
    };
    if (const QStringList habits = list(description.habits); !habits.isEmpty())
        column->addWidget(sectionList(QStringLiteral("Your recurring habits"), habits));
    if (const QStringList avoid = list(description.avoid); !avoid.isEmpty())
        column->addWidget(sectionList(QStringLiteral("Keep out of your writing"), avoid));
    if (const QStringList cautions = list(description.cautions); !cautions.isEmpty()) {
        // The cautions form one running paragraph instead of a bulleted list: "A." and "B." become
        // "A. B.".
        auto* line = StyleShapes::text(cautions.join(QLatin1Char(' ')), Brand::font(TypeScale::kCaption),
                                       StyleShapes::muted, m_description);
        line->setObjectName(QStringLiteral("styleCautions"));
        column->addWidget(line);
    }
    // Takes both languages: that of the style and that of the interface.
    const QStringList facts = StylePageRules::facts(description.facts, m_profile.language, L10n::language());
    if (!facts.isEmpty())
        column->addWidget(sectionList(QStringLiteral("Counted in your examples"), facts));
    if (const std::vector<QString> quoted = description.quotes(); !quoted.empty())
        column->addWidget(quotes(quoted));

    // After the error line, before the actions.
    m_column->insertWidget(m_column->indexOf(m_error) + 1, m_description);
}

// Builds a heading with one bulleted line per row. Its widgets belong to `m_description`, which
// must already exist, and go when that is deleted. Callers pass only lists with rows, since an
// empty one would leave a bare heading.
QWidget* StyleCard::sectionList(const QString& titleKey, const QStringList& rows)
{
    auto* section = new QWidget(m_description);
    section->setObjectName(QStringLiteral("styleSection"));
    section->setAccessibleName(lorvane::tr(titleKey));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(heading(titleKey, section));
    for (const QString& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        // Aligned to the top so that the bullet stays beside the first line when the text wraps.
        // The text takes the stretch and thus the remaining width.
        line->addWidget(
            new BrandLabel(QStringLiteral("•"), Brand::font(TypeScale::kCallout), StyleShapes::muted, section), 0,
            Qt::AlignTop);
        auto* text = StyleShapes::text(row, Brand::font(TypeScale::kCallout), StyleShapes::ink, section);
        text->setObjectName(QStringLiteral("styleSectionRow"));
        line->addWidget(text, 1);
        column->addLayout(line);
    }
    return section;
}

// Builds the disclosure and the quotes under it, both starting in the state held in
// `m_quotesOpen`, so a rebuild doesn't close what the user had opened.
QWidget* StyleCard::quotes(const std::vector<QString>& quotes)
{
    auto* group = new QWidget(m_description);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* disclosure = new Disclosure(group);
    disclosure->setObjectName(QStringLiteral("styleQuotesDisclosure"));
    disclosure->setText(lorvane::tr(QStringLiteral("What we noticed in your examples")));
    disclosure->setAccessibleName(disclosure->text());
    // Set before `toggled` is connected, so restoring the state doesn't run the handler while the
    // body is still missing.
    disclosure->setChecked(m_quotesOpen);
    column->addWidget(disclosure);
    auto* body = new QWidget(group);
    body->setObjectName(QStringLiteral("styleQuotes"));
    auto* list = new QVBoxLayout(body);
    // The gap of 8 above the quotes is a margin of the body and not spacing of the column, so it
    // disappears with the body when the quotes are closed.
    list->setContentsMargins(0, 8, 0, 0);
    list->setSpacing(8);
    for (const QString& quote : quotes)
        list->addWidget(new Quote(quote, body));
    body->setVisible(m_quotesOpen);
    column->addWidget(body);
    m_quotesBody = body;
    connect(disclosure, &QAbstractButton::toggled, this, [this](bool open) {
        // Remembers the user's own click as well, so the next rebuild and `setQuotesOpen()` work
        // from the same state.
        m_quotesOpen = open;
        if (m_quotesBody)
            m_quotesBody->setVisible(open);
    });
    return group;
}

void StyleCard::changeEvent(QEvent* event)
{
    StyleShapes::Box::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Both halves are needed: `refresh()` translates the fixed widgets again, while the
        // headings in the description were translated when they were built and have to be made
        // anew.
        refresh();
        rebuildDescription();
    }
}

} // namespace lorvane
