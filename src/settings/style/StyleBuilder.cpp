/*
 * Builds the form in which a user gathers samples of their own writing, agrees to the analysis and
 * asks for a style guide. A StyleDraft held by reference is the shared state: the language menu,
 * paste field and consent box write to it as they change, and refresh() carries it back to the
 * widgets. Choosing files, adding or removing a sample, opening the policy and creating the style
 * are only announced by signals. Whoever changes the draft in response has to call refresh(), or
 * the list and counters stay as they were.
 */
#include "settings/style/StyleBuilder.h"

#include "settings/controls/LightTextField.h"
#include "settings/controls/SettingsLabel.h"
#include "settings/style/StylePageRules.h"

#include "core/Localization.h"
#include "core/style/StyleSamples.h"
#include "core/document/WordCount.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/menus/LanguageMenu.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lorvane {

namespace {

// Gives the label a key, not a translated text, so these labels are left out of retranslate().
// Wrapping is the default; captions that belong on one line pass false.
SettingsLabel* label(const QString& key, QFont font, StyleShapes::Colour colour, QWidget* parent, bool wraps = true)
{
    auto* text = new SettingsLabel(key, std::move(font), std::move(colour), parent);
    text->setWordWrap(wraps);
    return text;
}

/// A thin line between parts of the builder.
class BuilderDivider : public QWidget
{
public:
    // Fixes the height alone; the width comes from the layout.
    explicit BuilderDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The scheme is looked up at paint time, so a repaint is enough to pick up new colours.
        painter.fillRect(rect(), Brand::withOpacity(Brand::lineInk(Brand::schemeOf(this)), 0.12));
    }
};

/// The area that opens the file dialog and takes dropped files: a dashed rounded box, all of it clickable.
class UploadArea : public QAbstractButton
{
public:
    explicit UploadArea(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAcceptDrops(true);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        row->addWidget(new StyleShapes::Symbol(QStringLiteral("doc.badge.plus"), 20, StyleShapes::ink, this));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(label(QStringLiteral("Upload your writing"), Brand::font(TypeScale::kBody, QFont::DemiBold),
                               StyleShapes::ink, this, false));
        texts->addWidget(label(QStringLiteral("TXT or Markdown · multiple files"), Brand::font(TypeScale::kCaption),
                               StyleShapes::muted, this, false));
        row->addLayout(texts);
        row->addStretch(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Called with the dropped URLs. The class declares no signals of its own, so the builder sets
    // this function instead; it may be empty, and dropEvent() tests for that.
    std::function<void(const QList<QUrl>&)> dropped;

    // Both sizes come from the layout made in the constructor. With the fixed vertical policy, the
    // area stays exactly as high as its symbol and two lines of text need.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = Brand::schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.5);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, Brand::withOpacity(StyleShapes::ink(scheme), 0.05));
        QPen pen(Brand::withOpacity(StyleShapes::ink(scheme), 0.3), 1);
        // Dashes are measured in pen widths; with a pen 1 wide this means 5 drawn and 4 left open.
        pen.setDashPattern({5, 4});
        painter.setPen(pen);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // A drag without URLs, such as selected text, is not accepted, and no drop follows. The
        // kind of file is not looked at here; the URLs are passed on as they come.
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }

    void dropEvent(QDropEvent* event) override
    {
        const QList<QUrl> urls = event->mimeData()->urls();
        event->acceptProposedAction();
        if (dropped)
            dropped(urls);
    }
};

/// A plain text button in ink, as a link.
class LinkButton : public QAbstractButton
{
public:
    explicit LinkButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFont(Brand::font(TypeScale::kCaption));
    }

    QSize sizeHint() const override
    {
        // Measures the current caption, so each translation gets the width it needs.
        return QSize(fontMetrics().horizontalAdvance(text()) + 2, fontMetrics().height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (!isEnabled())
            painter.setOpacity(0.4);
        painter.setPen(StyleShapes::ink(Brand::schemeOf(this)));
        painter.setFont(font());
        painter.drawText(QRectF(rect()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

/// The bar under the counters: how far the words are towards the 1,200 a guide needs.
class GoalBar : public QProgressBar
{
public:
    explicit GoalBar(QWidget* parent) : QProgressBar(parent)
    {
        // The text is switched off because paintEvent() draws the whole bar itself and the figures
        // stand in the labels above it.
        setTextVisible(false);
        setFixedHeight(6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = Brand::schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Brand::withOpacity(StyleShapes::ink(scheme), 0.1));
        painter.drawRoundedRect(track, 3, 3);
        const int span = maximum() - minimum();
        // An empty range gives 0 instead of a division by zero. On a track 400 wide, 300 of 1,200
        // words give a share of 0.25 and a filled part of 100. QProgressBar starts with a value
        // below its minimum, so the share can also be negative; then the track alone is drawn.
        const qreal share = span > 0 ? qreal(value() - minimum()) / span : 0;
        if (share <= 0)
            return;
        painter.setBrush(StyleShapes::ink(scheme));
        painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * share, track.height()), 3, 3);
    }
};

/// A sample's name on one line. A long file name is cut in the middle: it keeps its start and its ending,
/// where names differ most.
class SampleName : public BrandLabel
{
public:
    SampleName(const QString& name, QWidget* parent)
        : BrandLabel(name, Brand::font(TypeScale::kCallout), StyleShapes::ink, parent)
    {
        setElided(true);
    }

protected:
    // Draws the text itself to have the cut in the middle. The name is shortened anew for the
    // current width at each paint, while text() keeps the full name.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(colour());
        painter.setFont(font());
        const QRect box = contentsRect();
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, box.width()));
    }
};

/// One listed sample: its name, its words and the button that removes it.
QWidget* sampleRow(const StyleSample& sample, int position, StyleBuilder* builder, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("styleSampleRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 7, 0, 7);
    line->setSpacing(10);
    auto* name = new SampleName(sample.name, row);
    name->setObjectName(QStringLiteral("styleSampleName"));
    // Ignoring the name's preferred width keeps a long file name from widening the whole form. The
    // stretch then gives the name whatever room the word count and the button leave.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(name, 1);
    QFont digits = Brand::font(TypeScale::kCaption);
    // Counted and translated once, when the row is made. The label holds the finished text and no
    // key, so a new language needs a new row.
    auto* words = new BrandLabel(StylePageRules::number(WordCount::style(sample.text), L10n::language()) +
                                     QLatin1Char(' ') + lorvane::tr(QStringLiteral("words")),
                                 digits, StyleShapes::muted, row);
    words->setObjectName(QStringLiteral("styleSampleWords"));
    words->setTabularDigits(true);
    line->addWidget(words);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("styleSampleRemove"));
    remove->setAutoRaise(true);
    remove->setFixedSize(24, 24);
    remove->setIcon(Symbols::icon(QStringLiteral("xmark"), StyleShapes::muted(Brand::schemeOf(parent)), 11));
    remove->setToolTip(lorvane::tr(QStringLiteral("Remove example")));
    // The position tells a screen reader's user which of the otherwise equal buttons has the
    // focus, for example "Remove example 2" in English.
    remove->setAccessibleName(lorvane::tr(QStringLiteral("Remove example")) + QLatin1Char(' ') +
                              QString::number(position));
    remove->setCursor(Qt::PointingHandCursor);
    // The id is copied into the lambda. A reference to the sample or its position could be out of
    // date by the time of the click, as the draft's list changes in between.
    QObject::connect(remove, &QToolButton::clicked, builder,
                     [builder, id = sample.id] { Q_EMIT builder->removeRequested(id); });
    line->addWidget(remove);
    return row;
}

} // namespace

// The draft is not copied, so it must outlive the builder. Widgets are made from top to bottom in
// the order they appear, and most of their texts and values are filled in by the two calls at the
// end.
StyleBuilder::StyleBuilder(StyleDraft& draft, QWidget* parent)
    : StyleShapes::Box(12, StyleShapes::cardFill, StyleShapes::cardBorder, parent), m_draft(draft)
{
    setObjectName(QStringLiteral("styleBuilder"));
    // The height may not grow beyond what the content asks for, so spare room in the page stays
    // outside the card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    // Kept with its exact type because placeBeside() inserts notices at an index of this column.
    m_column = column;
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* mark = new StyleShapes::Box(10, StyleShapes::faded(StyleShapes::ink, 0.1), {}, this);
    // The margins of 9 on both sides leave 40 - 18 = 22, the size of the symbol inside.
    mark->setFixedSize(40, 40);
    auto* markLayout = new QVBoxLayout(mark);
    markLayout->setContentsMargins(9, 9, 9, 9);
    markLayout->addWidget(new StyleShapes::Symbol(QStringLiteral("signature"), 22, StyleShapes::ink, mark));
    header->addWidget(mark, 0, Qt::AlignTop);
    auto* intro = new QVBoxLayout;
    intro->setSpacing(6);
    intro->addWidget(
        label(QStringLiteral("Start with your words."), Brand::font(17, QFont::DemiBold), StyleShapes::ink, this));
    intro->addWidget(label(QStringLiteral("Add emails, articles or posts you wrote yourself. Remove quoted replies, "
                                          "signatures and other people’s writing."),
                           Brand::font(TypeScale::kCallout), StyleShapes::ink, this));
    header->addLayout(intro, 1);
    column->addLayout(header);

    auto* goal = new QHBoxLayout;
    goal->setSpacing(8);
    QFont goalFont = Brand::font(22, QFont::DemiBold);
    // The number is a label of its own, apart from the sentence beside it, so that
    // refreshCounters() can fill it from StyleSamples and format it for the language.
    m_goalNumber = new BrandLabel(QString(), goalFont, StyleShapes::ink, this);
    m_goalNumber->setTabularDigits(true);
    goal->addWidget(m_goalNumber, 0, Qt::AlignBaseline);
    goal->addWidget(label(QStringLiteral("words to start, across at least 3 texts"), Brand::font(TypeScale::kCallout),
                          StyleShapes::ink, this),
                    1, Qt::AlignBaseline);
    column->addLayout(goal);
    column->addWidget(label(QStringLiteral("Aim for 3,000 words from different days and topics. More text helps "
                                           "reveal repeated habits; it does not guarantee an exact match."),
                            Brand::font(TypeScale::kCaption), StyleShapes::muted, this));
    column->addWidget(label(QStringLiteral("Examples are used to create a private style guide, not to train a shared "
                                           "model."),
                            Brand::font(TypeScale::kCaption), StyleShapes::muted, this));
    column->addWidget(new BuilderDivider(this));

    auto* languageRow = new QHBoxLayout;
    languageRow->addWidget(label(QStringLiteral("Writing language"), Brand::font(TypeScale::kBody, QFont::Medium),
                                 StyleShapes::ink, this, false));
    languageRow->addStretch(1);
    m_language = new LanguageMenu(QStringLiteral("Writing language"), m_draft.language, false, false, this);
    m_language->setObjectName(QStringLiteral("styleLanguageMenu"));
    languageRow->addWidget(m_language);
    column->addLayout(languageRow);
    // Writes the choice to the draft at once. refresh() compares before it sets, so this does not
    // go round in a circle.
    connect(m_language, &BrandMenuButton::chosen, this, [this] { m_draft.language = m_language->selection(); });

    auto* upload = new UploadArea(this);
    upload->setObjectName(QStringLiteral("styleUploadArea"));
    upload->dropped = [this](const QList<QUrl>& urls) { Q_EMIT filesDropped(urls); };
    m_upload = upload;
    connect(m_upload, &QAbstractButton::clicked, this, &StyleBuilder::chooseFilesRequested);
    column->addWidget(m_upload);

    column->addWidget(label(QStringLiteral("Or paste one text"), Brand::font(TypeScale::kBody, QFont::Medium),
                            StyleShapes::ink, this));
    m_paste = new QPlainTextEdit(this);
    m_paste->setObjectName(QStringLiteral("stylePasteField"));
    m_paste->setFont(Brand::font(14));
    m_paste->setFixedHeight(kPasteHeight);
    // Tab moves on to the next control instead of typing a tab, so the keyboard can leave the
    // field.
    m_paste->setTabChangesFocus(true);
    LightTextField::apply(m_paste);
    auto* placeholder = new BrandLabel(
        QString(), Brand::font(14), [](ColorScheme) { return Brand::grey(0.42); }, m_paste);
    placeholder->setObjectName(QStringLiteral("stylePastePlaceholder"));
    // The label lies on top of the paste field; letting the mouse through means that a click on
    // the hint still puts the cursor in the field.
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder->move(12, 7);
    m_placeholder = placeholder;
    column->addWidget(m_paste);
    // Runs for typing and also when refresh() sets the text, so the draft and the hint follow in
    // both cases.
    connect(m_paste, &QPlainTextEdit::textChanged, this, [this] {
        m_draft.paste = m_paste->toPlainText();
        m_placeholder->setVisible(m_draft.paste.isEmpty());
    });

    auto* pasteRow = new QHBoxLayout;
    pasteRow->setSpacing(8);
    pasteRow->addWidget(label(QStringLiteral("At least 100 words per example."), Brand::font(TypeScale::kCaption),
                              StyleShapes::muted, this),
                        1);
    m_addExample = new BrandActionButton(QString(), false, this);
    m_addExample->setObjectName(QStringLiteral("styleAddExample"));
    pasteRow->addWidget(m_addExample);
    column->addLayout(pasteRow);
    // The click is passed on as it is. The length of the pasted text is not tested here, so
    // whoever receives the signal has to apply the limit named in the label.
    connect(m_addExample, &QPushButton::clicked, this, &StyleBuilder::addExampleRequested);

    // A container for the rows alone, so that refreshSamples() can empty or hide the list without
    // touching the rest of the column.
    m_samples = new QWidget(this);
    m_samples->setObjectName(QStringLiteral("styleSamples"));
    m_sampleRows = new QVBoxLayout(m_samples);
    m_sampleRows->setContentsMargins(0, 0, 0, 0);
    m_sampleRows->setSpacing(0);
    column->addWidget(m_samples);

    auto* counters = new QVBoxLayout;
    counters->setSpacing(6);
    auto* counterRow = new QHBoxLayout;
    QFont digits = Brand::font(TypeScale::kCaption);
    m_words = new BrandLabel(QString(), digits, StyleShapes::muted, this);
    m_words->setObjectName(QStringLiteral("styleWordCounter"));
    m_words->setTabularDigits(true);
    counterRow->addWidget(m_words);
    counterRow->addStretch(1);
    m_count = new BrandLabel(QString(), digits, StyleShapes::muted, this);
    m_count->setObjectName(QStringLiteral("styleSampleCounter"));
    m_count->setTabularDigits(true);
    counterRow->addWidget(m_count);
    counters->addLayout(counterRow);
    m_goal = new GoalBar(this);
    m_goal->setObjectName(QStringLiteral("styleGoalBar"));
    // The range ends at the minimum for a guide, not at the 3,000 words advised above, so the bar
    // is full as soon as that minimum is reached.
    m_goal->setRange(0, int(StyleSamples::minimumWords));
    counters->addWidget(m_goal);
    column->addLayout(counters);

    auto* consentRow = new QHBoxLayout;
    consentRow->setSpacing(8);
    m_consent = new QCheckBox(this);
    m_consent->setObjectName(QStringLiteral("styleConsent"));
    consentRow->addWidget(m_consent, 0, Qt::AlignTop);
    m_consentText = label(QStringLiteral("These are my texts. I agree to send them to the AI provider configured by "
                                         "Lorvane to create my private style guide."),
                          Brand::font(TypeScale::kCallout), StyleShapes::ink, this);
    // A click on the words ticks the box, as a check box's own label would.
    m_consentText->installEventFilter(this);
    consentRow->addWidget(m_consentText, 1);
    column->addLayout(consentRow);
    // m_create is made further down. That works because nothing toggles the box before the
    // refresh() at the end of the constructor, and by then the button exists.
    connect(m_consent, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.consent = on;
        m_create->setEnabled(on);
    });

    auto* privacy = new QVBoxLayout;
    privacy->setSpacing(4);
    privacy->addWidget(label(QStringLiteral("Raw examples are encrypted during analysis and removed when it finishes. "
                                            "Your style guide and up to ten short sentences from your examples remain "
                                            "until you delete them; they are sent to the AI provider with rewrites "
                                            "that use this style."),
                             Brand::font(TypeScale::kCaption), StyleShapes::muted, this));
    m_policy = new LinkButton(this);
    m_policy->setObjectName(QStringLiteral("stylePrivacyPolicy"));
    privacy->addWidget(m_policy, 0, Qt::AlignLeft);
    column->addLayout(privacy);
    connect(m_policy, &QAbstractButton::clicked, this, &StyleBuilder::privacyRequested);

    auto* actionRow = new QHBoxLayout;
    actionRow->setSpacing(12);
    m_create = new BrandActionButton(QString(), true, this);
    m_create->setObjectName(QStringLiteral("styleCreate"));
    actionRow->addWidget(m_create);
    actionRow->addWidget(label(QStringLiteral("Up to 3 analyses a day. A new set replaces the previous profile in "
                                              "that language."),
                               Brand::font(TypeScale::kCaption), StyleShapes::muted, this),
                         1);
    column->addLayout(actionRow);
    connect(m_create, &QPushButton::clicked, this, &StyleBuilder::createRequested);

    // Both calls use widgets from all over the form, so they have to come after the last one is
    // made. The first sets the texts that are not SettingsLabels, the second brings in the draft.
    retranslate();
    refresh();
}

namespace {

// Tells whether a layout item contains the control, however deep: as the item's own widget, inside
// that widget, or somewhere in a nested layout. A spacer has neither widget nor layout and gives
// false.
bool holds(QLayoutItem* item, const QWidget* control)
{
    if (item->widget())
        return item->widget() == control || item->widget()->isAncestorOf(control);
    if (QLayout* inner = item->layout()) {
        for (int i = 0; i < inner->count(); ++i)
            if (holds(inner->itemAt(i), control))
                return true;
    }
    return false;
}

} // namespace

// Puts a notice above or below the whole row that holds the control, not inside that row. If the
// row is item 5, `above` inserts at 5 and pushes the row to 6; otherwise the notice becomes item
// 6. If no item holds the control, the notice ends up in no place of the column.
void StyleBuilder::placeBeside(QWidget* notice, QWidget* control, bool above)
{
    // Taken out first, so that a notice shown earlier is not listed twice and the indexes below
    // are counted without it.
    if (QWidget* owner = notice->parentWidget(); owner && owner->layout())
        owner->layout()->removeWidget(notice);
    for (int i = 0; i < m_column->count(); ++i) {
        if (holds(m_column->itemAt(i), control)) {
            m_column->insertWidget(above ? i : i + 1, notice);
            return;
        }
    }
}

// The button still belongs to the builder, as does the one from createButton(). Either can be
// given to placeBeside() as the control.
QPushButton* StyleBuilder::addExampleButton() const
{
    return m_addExample;
}

QPushButton* StyleBuilder::createButton() const
{
    return m_create;
}

// Returns the text as last written by refreshCounters(), already translated and formatted, not a
// number to calculate with.
QString StyleBuilder::wordCounter() const
{
    return m_words->text();
}

QString StyleBuilder::sampleCounter() const
{
    return m_count->text();
}

// Copies the draft into the widgets and can be called at any time, also when nothing has changed.
// Values are compared before they are set, so an unchanged field is left alone.
void StyleBuilder::refresh()
{
    if (m_language->selection() != m_draft.language)
        m_language->setSelection(m_draft.language);
    // Setting the text again would move the cursor to the start and drop the undo history, which
    // would disturb someone who is typing while a sample is added or removed.
    if (m_paste->toPlainText() != m_draft.paste)
        m_paste->setPlainText(m_draft.paste);
    m_placeholder->setVisible(m_draft.paste.isEmpty());
    if (m_consent->isChecked() != m_draft.consent)
        m_consent->setChecked(m_draft.consent);
    // Needed besides the toggled handler: if the box already matches the draft, no signal comes.
    // On the first refresh without consent, the box starts unticked and this line alone disables
    // the button. Consent is the one condition; the counters do not hold it back.
    m_create->setEnabled(m_draft.consent);
    refreshSamples();
    refreshCounters();
}

// Rebuilds the rows only when the ids or their order differ from m_listed. A sample's name and
// text must therefore not change under the same id, or its row would go on showing the old ones.
void StyleBuilder::refreshSamples()
{
    std::vector<QUuid> ids;
    for (const StyleSample& sample : m_draft.samples)
        ids.push_back(sample.id);
    // Set before the early return, so the list's visibility is right even when the rows are kept.
    m_samples->setVisible(!ids.empty());
    if (ids == m_listed)
        return;
    m_listed = ids;
    // A layout item does not own its widget, so both are deleted. takeAt() returns null once the
    // layout is empty, which ends the loop.
    while (QLayoutItem* item = m_sampleRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int position = 0;
    for (const StyleSample& sample : m_draft.samples) {
        // A line goes before every row but the first: three samples give three rows and two lines.
        // The increment below hands sampleRow() a position that starts at 1.
        if (position > 0)
            m_sampleRows->addWidget(new BuilderDivider(m_samples));
        m_sampleRows->addWidget(sampleRow(sample, ++position, this, m_samples));
    }
}

void StyleBuilder::refreshCounters()
{
    const QString language = L10n::language();
    const qint64 words = StyleSamples::words(m_draft.texts());
    m_words->setText(StylePageRules::number(words, language) + QStringLiteral(" / ") +
                     L10n::counted(StyleSamples::minimumWords, QStringLiteral("words")));
    m_count->setText(StylePageRules::number(m_draft.samples.size(), language) + QStringLiteral(" / ") +
                     L10n::counted(StyleSamples::minimumCount, QStringLiteral("examples")));
    // Capped before the cast, so a very large count cannot overflow the int. With a minimum of
    // 1,200, a draft of 3,000 words sets the bar to 1,200, while the label above still shows
    // 3,000.
    m_goal->setValue(int(qMin(words, StyleSamples::minimumWords)));
    m_goalNumber->setText(StylePageRules::number(StyleSamples::minimumWords, language));
}

// Sets the texts that do not translate themselves: button captions, the hint in the paste field
// and the names for screen readers. Sample rows and counters are not included; refresh() takes
// care of those.
void StyleBuilder::retranslate()
{
    m_paste->setAccessibleName(lorvane::tr(QStringLiteral("Or paste one text")));
    static_cast<BrandLabel*>(m_placeholder)
        ->setText(lorvane::tr(QStringLiteral("Only your own writing, in the selected language…")));
    // The hint is placed with move() and is in no layout, so nothing else would fit its size to
    // the new text.
    m_placeholder->adjustSize();
    m_addExample->setText(lorvane::tr(QStringLiteral("Add example")));
    m_goal->setAccessibleName(lorvane::tr(QStringLiteral("Example word count")));
    // The box has no caption of its own. It borrows the key of the sentence beside it, so what is
    // read aloud stays the same as what is shown.
    m_consent->setAccessibleName(lorvane::tr(m_consentText->key()));
    m_policy->setText(lorvane::tr(QStringLiteral("Privacy policy")));
    m_policy->updateGeometry();
    m_create->setText(lorvane::tr(QStringLiteral("Create my style")));
    m_upload->setAccessibleName(lorvane::tr(QStringLiteral("Upload your writing")));
}

bool StyleBuilder::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of a mouse button over the consent text, and not while the box is
    // disabled. toggle() emits the same signal as a click on the box, so the draft and the create
    // button follow. Returning true ends the event here; everything else goes to the base class.
    if (watched == m_consentText && event->type() == QEvent::MouseButtonRelease && m_consent->isEnabled()) {
        m_consent->toggle();
        return true;
    }
    return StyleShapes::Box::eventFilter(watched, event);
}

void StyleBuilder::changeEvent(QEvent* event)
{
    StyleShapes::Box::changeEvent(event);
    // With unchanged samples, refreshSamples() would find equal ids and keep the rows in the old
    // language. Emptying m_listed makes the lists differ, so the rows are built again; with no
    // samples there is nothing to rebuild.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The rows and counters hold translated words and language-formatted numbers.
        m_listed.clear();
        refresh();
    }
}

} // namespace lorvane
