/*
 * Draws and drives a popover of rewrite options. Clicks write to AppState, and its change signals
 * come back through a ViewBinding to refresh(), which sets texts, marks and visibility from the
 * state. Whether the language list is unfolded, and which row is focused, is kept here and not in
 * AppState. Arrow keys reach the list through the panel's event filter, which has a pure rule work
 * out the effect before it is applied. The constructor builds the button, popup and panel before
 * it binds, because binding runs refresh() at once.
 */
#include "views/ZezurezezOptions.h"

#include "views/Accessibility.h"
#include "views/ViewBinding.h"
#include "views/brand/BrandActionStyle.h"
#include "views/brand/ColourPairs.h"
#include "views/brand/BrandLabel.h"
#include "views/brand/BrandMenu.h"
#include "views/brand/BrandPopup.h"
#include "views/brand/FocusRing.h"
#include "views/brand/Symbols.h"

#include "core/Localization.h"
#include "session/state/AppState.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace lorvane {

namespace ZezurezezOptionsRules {

bool anyOn(bool usesOwnStyle, bool translationEnabled)
{
    return usesOwnStyle || translationEnabled;
}

bool showsStyleMenu(bool usesOwnStyle, size_t readyStyleCount)
{
    // With the own style on, two ready styles give true and one gives false; with it off, any
    // number gives false.
    return usesOwnStyle && readyStyleCount >= 2;
}

bool closesBeforeOwnStyle(bool usesOwnStyle, size_t readyStyleCount)
{
    // usesOwnStyle is the value before the click, so false means the click is about to turn the
    // style on. Turning it off leaves the popover open even when no style is ready.
    return !usesOwnStyle && readyStyleCount == 0;
}

std::vector<BrandChoice<QString>> styleChoices(const std::vector<StyleProfile>& readyStyles)
{
    std::vector<BrandChoice<QString>> choices;
    for (const StyleProfile& style : readyStyles) {
        // A two-way choice: a style whose language is not exactly "uk" takes the English title.
        // The title is used as it is, without the lorvane::tr that targetName applies.
        const QString name =
            style.language == QLatin1String("uk") ? title(TranslationLanguage::uk) : title(TranslationLanguage::en);
        choices.push_back({style.revision, name, std::nullopt});
    }
    return choices;
}

ListKeyEffect listKey(std::optional<TranslationLanguage> focused, TranslationLanguage target, ListKey key)
{
    // Left and right are settled before any position is looked up, so left folds the list even
    // when no row has focus.
    if (key == ListKey::left)
        return {std::nullopt, true};
    if (key == ListKey::right)
        return {};
    const TranslationLanguage current = focused.value_or(target);
    const auto found = std::find(allTranslationLanguages.begin(), allTranslationLanguages.end(), current);
    // A language outside the list gives an empty effect, which the caller treats as no change.
    if (found == allTranslationLanguages.end())
        return {};
    const auto count = std::ptrdiff_t(allTranslationLanguages.size());
    const std::ptrdiff_t position = found - allTranslationLanguages.begin();
    // Up adds count - 1 instead of subtracting 1, because % keeps the sign of a negative operand
    // in C++ and the index would fall below zero. With three languages, up from position 0 gives
    // (0 + 2) % 3 = 2, and down from position 2 gives (2 + 1) % 3 = 0.
    const std::ptrdiff_t next = (position + (key == ListKey::up ? count - 1 : 1)) % count;
    return {allTranslationLanguages[size_t(next)], false};
}

EscapeEffect escape(bool languagesPresented)
{
    return languagesPresented ? EscapeEffect::foldList : EscapeEffect::closePopover;
}

} // namespace ZezurezezOptionsRules

namespace {

/// Names a control and states its value, only where either changed: a screen reader repeats the focused
/// control on every change it is told of, and the options refresh on every change of the state. The value is
/// also the control's accessible value; the description keeps it for readers that never ask for a value.
void describe(QWidget* control, const QString& name, const QString& value)
{
    if (control->accessibleName() != name)
        control->setAccessibleName(name);
    if (control->accessibleDescription() != value)
        control->setAccessibleDescription(value);
    Accessibility::setValue(control, value);
}

using namespace ZezurezezOptionsRules;

constexpr qreal kRowRadius = 7;
constexpr qreal kRowHeight = 38;
constexpr qreal kRowPadding = 10;
constexpr qreal kCheckBox = 20;
constexpr qreal kTranslateHeight = 44;
// Width of the check half of the translate row. The 20-wide box centred in it leaves 9 on each
// side, close to the 10 of kRowPadding, so the two check boxes of the column almost line up.
constexpr qreal kCheckColumn = 38;

QColor rowForeground(bool active, ColorScheme scheme)
{
    return active ? Brand::ink(scheme) : Brand::lineInk(scheme);
}

void paintRowBackground(QPainter& painter, const QRectF& box, bool active, ColorScheme scheme)
{
    // An inactive row paints no background at all, so whatever lies behind it stays visible.
    if (!active)
        return;
    QPainterPath shape;
    shape.addRoundedRect(box, kRowRadius, kRowRadius);
    painter.fillPath(shape, Brand::withOpacity(Brand::ink(scheme), 0.08));
}

/// The check box of an option: a filled checked square in ink when on, an empty one in muted ink when off.
void paintCheckBox(QPainter& painter, const QRectF& box, bool on, ColorScheme scheme)
{
    Symbols::draw(painter, on ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), box,
                  on ? Brand::ink(scheme) : Brand::mutedInk(scheme));
}

QString targetName(TranslationLanguage language)
{
    return lorvane::tr(title(language));
}

// Wider than the four arrows the panel's filter handles: Escape is included so that a language row
// passes it on to its parents too.
bool isListKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right ||
           key == Qt::Key_Escape;
}

/// The "Option" button: the house's secondary push button whose label is the text, the dot while an
/// option is on, and an upward chevron.
class OptionsButton : public QPushButton
{
public:
    explicit OptionsButton(QWidget* parent) : QPushButton(parent)
    {
        setObjectName(QStringLiteral("zezurezezOptionsButton"));
        setFont(Brand::font(BrandActionStyle::kFontSize, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        FocusRing::follow(this);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        Accessibility::mark(this, Accessibility::Kind::menuButton);
    }

    void setDot(bool dot)
    {
        // refresh() calls this each time, so an unchanged dot returns early. A changed one alters
        // the size hint by kDot + kGap = 13, which needs a new layout as well as a repaint.
        if (m_dot == dot)
            return;
        m_dot = dot;
        updateGeometry();
        update();
    }
    bool dot() const { return m_dot; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // These widths have to match the steps of x in paintEvent. A text 50 wide needs 50 + 8 +
        // 11 = 69, and 82 with the dot, before the padding is added on both sides.
        qreal width = metrics.horizontalAdvance(text()) + kGap + kChevron;
        if (m_dot)
            width += kDot + kGap;
        const qreal height = std::max<qreal>({qreal(metrics.height()), 16.0, kChevron});
        // Rounded up, so that a fractional width does not cost the content its last pixel.
        return {qCeil(width + 2 * BrandActionStyle::kHorizontalPadding),
                qCeil(height + 2 * BrandActionStyle::kVerticalPadding)};
    }
    // The text is drawn without eliding, so a layout must not squeeze the button below its full
    // hint.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool pressed = isDown();
        const ColorScheme scheme = Brand::schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The background helper also picks the colour for the text and the chevron, so both agree
        // with the enabled and pressed state it was given.
        const QColor foreground =
            BrandActionStyle::paintBackground(painter, rect(), false, scheme, isEnabled(), pressed);

        const QRectF content =
            QRectF(rect()).adjusted(BrandActionStyle::kHorizontalPadding, 0, -BrandActionStyle::kHorizontalPadding, 0);
        const QFontMetricsF metrics(font());
        const qreal textWidth = metrics.horizontalAdvance(text());
        qreal x = content.left();
        painter.setFont(font());
        painter.setPen(foreground);
        // The extra pixel is slack for rounding in the measured width, so the last glyph is not
        // clipped by the text box.
        painter.drawText(QRectF(x, content.top(), textWidth + 1, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
        x += textWidth + kGap;
        if (m_dot) {
            painter.setPen(Qt::NoPen);
            // The dot takes ink and not the foreground from above, so its colour depends on the
            // scheme alone and not on whether the button is pressed or disabled.
            painter.setBrush(Brand::ink(scheme));
            painter.drawEllipse(QRectF(x, content.center().y() - kDot / 2, kDot, kDot));
            x += kDot + kGap;
        }
        Symbols::draw(painter, QStringLiteral("chevron.up"),
                      QRectF(x, content.center().y() - kChevron / 2, kChevron, kChevron), foreground);
        FocusRing::paintIfShown(painter, this, BrandActionStyle::kCornerRadius);
    }

private:
    static constexpr qreal kGap = 8;
    static constexpr qreal kDot = 5;
    static constexpr qreal kChevron = 11;
    bool m_dot = false;
};

/// "Use my style": the check box and the text in an option row.
class OwnStyleRow : public QAbstractButton
{
public:
    explicit OwnStyleRow(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("ownStyleRow"));
        setFont(Brand::font(13, QFont::Medium));
        setFocusPolicy(Qt::StrongFocus);
        FocusRing::follow(this);
        Accessibility::mark(this, Accessibility::Kind::option);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The row is not checkable: a click just emits clicked, and the box changes when refresh()
    // passes the state's value here. If the state does not take the change, the box stays as it
    // was.
    void setActive(bool active)
    {
        m_active = active;
        Accessibility::setChecked(this, active);
        update();
    }
    QSize sizeHint() const override
    {
        // Everything but the text adds up to 58: 20 of padding, the 20 box, a gap of 10 and 8
        // spare. paintEvent takes 50 from the width, so at the hinted width the text has 8 more
        // than it needs and is not elided.
        return {qCeil(2 * kRowPadding + kCheckBox + 10 + QFontMetrics(font()).horizontalAdvance(text()) + 8),
                int(kRowHeight)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = Brand::schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintRowBackground(painter, rect(), m_active, scheme);
        if (FocusRing::shown(this))
            FocusRing::paint(painter, rect(), kRowRadius);
        const QRectF content = QRectF(rect()).adjusted(kRowPadding, 0, -kRowPadding, 0);
        // Centred by hand: in a row 38 high the 20-high box runs from y = 9 to y = 29.
        paintCheckBox(painter, QRectF(content.left(), content.center().y() - kCheckBox / 2, kCheckBox, kCheckBox),
                      m_active, scheme);
        painter.setFont(font());
        painter.setPen(rowForeground(m_active, scheme));
        const QRectF textBox = content.adjusted(kCheckBox + 10, 0, 0, 0);
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font()).elidedText(text(), Qt::ElideRight, qFloor(textBox.width())));
    }

private:
    bool m_active = false;
};

/// The check box half of the translate row.
class TranslateCheck : public QAbstractButton
{
public:
    explicit TranslateCheck(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("translateCheck"));
        setFocusPolicy(Qt::StrongFocus);
        FocusRing::follow(this);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(int(kCheckColumn), int(kTranslateHeight));
        Accessibility::mark(this, Accessibility::Kind::option);
    }
    // Like OwnStyleRow, this shows a value handed in from the state and does not toggle itself on
    // a click.
    void setActive(bool active)
    {
        m_active = active;
        Accessibility::setChecked(this, active);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (FocusRing::shown(this))
            FocusRing::paint(painter, rect(), kRowRadius);
        // In the 38 by 44 button the box starts at (9, 12), the centre (19, 22) less half the box
        // each way.
        const QRectF box(QRectF(rect()).center() - QPointF(kCheckBox / 2, kCheckBox / 2), QSizeF(kCheckBox, kCheckBox));
        paintCheckBox(painter, box, m_active, Brand::schemeOf(this));
    }

private:
    bool m_active = false;
};

/// The half of the translate row that unfolds the language list: "Translate", the target's name under it
/// and a chevron pointing to where the list appears.
class LanguageButton : public QAbstractButton
{
public:
    explicit LanguageButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("translationLanguageButton"));
        setFocusPolicy(Qt::StrongFocus);
        FocusRing::follow(this);
        Accessibility::mark(this, Accessibility::Kind::menuButton);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(int(kTranslateHeight));
    }
    void setTexts(const QString& heading, const QString& target, bool active)
    {
        // The heading lives in the button's own text and the target in a separate field, because
        // paintEvent draws them as two lines in different fonts. Either can widen the size hint,
        // hence updateGeometry.
        setText(heading);
        m_target = target;
        m_active = active;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        // The wider of the two lines decides, measured in the same fonts paintEvent uses; a font
        // changed in one place has to change in the other. Lines of 60 and 45 give 60 + 8 + 11 +
        // 12 = 91, and at that width paintEvent arrives back at 60 for the text.
        const qreal texts = std::max(QFontMetrics(Brand::font(13, QFont::Medium)).horizontalAdvance(text()),
                                     QFontMetrics(Brand::font(11)).horizontalAdvance(m_target));
        return {qCeil(texts + 8 + kChevron + 12), int(kTranslateHeight)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = Brand::schemeOf(this);
        const QColor foreground = rowForeground(m_active, scheme);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (FocusRing::shown(this))
            FocusRing::paint(painter, rect(), kRowRadius);
        // No margin on the left, since the check column beside this button already supplies the
        // gap.
        const QRectF content = QRectF(rect()).adjusted(0, 0, -12, 0);
        const QRectF chevron(content.right() - kChevron, content.center().y() - kChevron / 2, kChevron, kChevron);
        const QFont headingFont = Brand::font(13, QFont::Medium);
        const QFont targetFont = Brand::font(11);
        const QFontMetricsF headingMetrics(headingFont);
        const QFontMetricsF targetMetrics(targetFont);
        // The two lines and the 3 between them are centred as one block. Line heights of 16 and 14
        // make 33, so in a row 44 high the heading starts at 22 - 16.5 = 5.5.
        const qreal textsHeight = headingMetrics.height() + 3 + targetMetrics.height();
        const qreal top = content.center().y() - textsHeight / 2;
        const qreal textWidth = chevron.left() - 8 - content.left();
        painter.setFont(headingFont);
        painter.setPen(foreground);
        painter.drawText(QRectF(content.left(), top, textWidth, headingMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         headingMetrics.elidedText(text(), Qt::ElideRight, textWidth));
        painter.setFont(targetFont);
        painter.setPen(Brand::mutedInk(scheme));
        painter.drawText(QRectF(content.left(), top + headingMetrics.height() + 3, textWidth, targetMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         targetMetrics.elidedText(m_target, Qt::ElideRight, textWidth));
        Symbols::draw(painter, QStringLiteral("chevron.right"), chevron, foreground);
    }

private:
    static constexpr qreal kChevron = 11;
    QString m_target;
    bool m_active = false;
};

/// The translate row: the two buttons side by side on one highlight.
class TranslateRow : public QWidget
{
public:
    explicit TranslateRow(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        check = new TranslateCheck(this);
        language = new LanguageButton(this);
        layout->addWidget(check);
        // The stretch gives this half the width the fixed check leaves over: in the 226-wide
        // column, 226 - 38 = 188.
        layout->addWidget(language, 1);
    }
    void setActive(bool active)
    {
        m_active = active;
        // Passed on to the check alone. The language half gets its active flag through setTexts,
        // so refresh() has to make both calls for the row to look consistent.
        check->setActive(active);
        update();
    }

    TranslateCheck* check;
    LanguageButton* language;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Painted by the parent, so one rounded highlight runs under both halves; the buttons draw
        // no background of their own and add just their content and focus ring on top.
        paintRowBackground(painter, rect(), m_active, Brand::schemeOf(this));
    }

private:
    bool m_active = false;
};

/// A thin rule in line ink.
class Rule : public QWidget
{
public:
    Rule(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
    {
        // A horizontal rule fixes its height and lets the layout stretch its width. A vertical one
        // is fixed both ways, so its height does not follow the options or the list beside it.
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedSize(1, kDividerHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Brand::withOpacity(Brand::lineInk(Brand::schemeOf(this)), 0.12));
    }
};

} // namespace

/// One language of the list.
class LanguageRow : public QAbstractButton
{
public:
    LanguageRow(TranslationLanguage language, ZezurezezOptions* options, QWidget* parent)
        : QAbstractButton(parent), m_language(language), m_options(options)
    {
        setObjectName(QStringLiteral("languageRow-") + toRaw(language));
        setFont(Brand::font(13, QFont::Medium));
        // Checked keeps the chosen language; assistive technology hears it as selected.
        setCheckable(true);
        Accessibility::mark(this, Accessibility::Kind::choice);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(int(kRowHeight));
    }
    TranslationLanguage language() const { return m_language; }

protected:
    // Left empty because a checkable QAbstractButton would flip its own state on a click, and
    // clicking the chosen language again would clear its mark. The mark is set by refresh()
    // through setChecked, which does not pass through here.
    void nextCheckState() override {}
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override
    {
        // QAbstractButton would move the focus to a neighbouring button on an arrow key. An
        // ignored event goes on to the parent widgets instead. Arrows are normally taken earlier
        // by the panel's event filter, so in practice this matters for Escape.
        if (isListKey(event->key())) {
            event->ignore();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = Brand::schemeOf(this);
        const bool active = isChecked();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintRowBackground(painter, rect(), active, scheme);
        // The ring follows the focused language kept by the options and not this widget's own
        // focus. focusLanguage repaints all rows when it runs, so the ring leaves the old row as
        // it appears on the new one.
        if (m_options->focusedLanguage() == m_language)
            FocusRing::paint(painter, rect(), kRowRadius);
        const QRectF content = QRectF(rect()).adjusted(kRowPadding, 0, -kRowPadding, 0);
        const QRectF mark(content.right() - 13, content.center().y() - 6.5, 13, 13);
        const QColor foreground = rowForeground(active, scheme);
        painter.setFont(font());
        painter.setPen(foreground);
        // Room for the mark is kept whether or not the row is checked, so choosing a language does
        // not change where its name is elided. In a row 180 wide the mark starts at 157 and the
        // text runs from 10 to 145.
        const QRectF textBox(content.left(), content.top(), mark.left() - 12 - content.left(), content.height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font()).elidedText(text(), Qt::ElideRight, qFloor(textBox.width())));
        if (active)
            Symbols::draw(painter, QStringLiteral("checkmark"), mark, foreground);
    }

private:
    TranslationLanguage m_language;
    ZezurezezOptions* m_options;
};

/// The popover's content: the options column and, while unfolded, the language list beside it.
class OptionsPanel : public QWidget
{
public:
    explicit OptionsPanel(ZezurezezOptions* options) : QWidget(options), m_options(options)
    {
        setObjectName(QStringLiteral("zezurezezOptionsPanel"));
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        layout->setSpacing(8);
        // Holds the panel at its layout's size hint, so showing or hiding a child resizes it
        // without further calls. The popup around it still has to be told through refit().
        layout->setSizeConstraint(QLayout::SetFixedSize);

        column = new QWidget(this);
        column->setFixedWidth(kColumnWidth);
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(4);
        ownStyle = new OwnStyleRow(column);
        columnLayout->addWidget(ownStyle);

        // The wrapper carries the menu's side margins, so hiding it removes the menu together with
        // its indent and the column closes up.
        styleMenuBox = new QWidget(column);
        auto* styleLayout = new QHBoxLayout(styleMenuBox);
        styleLayout->setContentsMargins(10, 0, 10, 0);
        // Created without title or choices; refresh() fills them in before the popover can be
        // opened.
        styleMenu = new BrandMenu<QString>(QString(), QString(), {}, QStringLiteral("signature"), styleMenuBox);
        styleMenu->setObjectName(QStringLiteral("writingStyleMenu"));
        styleLayout->addWidget(styleMenu, 0, Qt::AlignLeft);
        columnLayout->addWidget(styleMenuBox);

        auto* ruleBox = new QWidget(column);
        auto* ruleLayout = new QVBoxLayout(ruleBox);
        ruleLayout->setContentsMargins(8, 3, 8, 3);
        ruleLayout->addWidget(new Rule(Qt::Horizontal, ruleBox));
        columnLayout->addWidget(ruleBox);

        translate = new TranslateRow(column);
        columnLayout->addWidget(translate);
        // The column, the divider and the list all sit on the bottom edge. When the list is taller
        // than the options it extends upward, and the options keep their distance from the bottom.
        layout->addWidget(column, 0, Qt::AlignBottom);

        divider = new Rule(Qt::Vertical, this);
        layout->addWidget(divider, 0, Qt::AlignBottom);

        list = new QWidget(this);
        list->setObjectName(QStringLiteral("translationLanguageList"));
        list->setFixedWidth(kListWidth);
        list->installEventFilter(this);
        auto* listLayout = new QVBoxLayout(list);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->setSpacing(4);
        listHeading = new BrandLabel(
            {}, Brand::font(11, QFont::DemiBold), [](ColorScheme scheme) { return Brand::mutedInk(scheme); }, list);
        listHeading->setContentsMargins(9, 9, 9, 9);
        listLayout->addWidget(listHeading);
        for (const TranslationLanguage language : allTranslationLanguages) {
            auto* row = new LanguageRow(language, options, list);
            // The filter sees a key before the row does. It is installed on the list and its rows
            // but not on the options column, so arrow keys pressed there keep their usual meaning.
            row->installEventFilter(this);
            listLayout->addWidget(row);
            rows << row;
        }
        layout->addWidget(list, 0, Qt::AlignBottom);
        // Has to match the initial false of m_languagesPresented: setLanguagesPresented returns
        // early when the value is unchanged and would not correct a wrong start.
        divider->hide();
        list->hide();
    }

    // Gives null for a language without a row, which focusLanguage checks for.
    LanguageRow* row(TranslationLanguage language) const
    {
        for (LanguageRow* row : rows)
            if (row->language() == language)
                return row;
        return nullptr;
    }

    // Plain pointers into the widget tree, set in the constructor and deleted by their Qt parents.
    // ZezurezezOptions connects to these widgets directly and fills them in refresh().
    QWidget* column;
    OwnStyleRow* ownStyle;
    QWidget* styleMenuBox;
    BrandMenu<QString>* styleMenu;
    TranslateRow* translate;
    Rule* divider;
    QWidget* list;
    BrandLabel* listHeading;
    QList<LanguageRow*> rows;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The arrow keys belong to the list while one of its rows (or the list) has the keyboard.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
                m_options->listKey(key == Qt::Key_Up     ? ListKey::up
                                   : key == Qt::Key_Down ? ListKey::down
                                   : key == Qt::Key_Left ? ListKey::left
                                                         : ListKey::right);
                // Consumed even for the right arrow, which has no effect, so the row's own key
                // handling does not run for an arrow. Other keys, Escape among them, go on to the
                // row.
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    ZezurezezOptions* m_options;
};

// Reports focus however it was gained, by Tab, mouse or setFocus. When focusLanguage itself set
// the focus, the nested call finds the row already focused and does not set it again, which ends
// the recursion.
void LanguageRow::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    m_options->focusLanguage(m_language);
}

ZezurezezOptions::ZezurezezOptions(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new OptionsButton(this);
    layout->addWidget(m_button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_popup = new BrandPopup(m_button);
    m_popup->setObjectName(QStringLiteral("zezurezezOptionsPopup"));
    m_panel = new OptionsPanel(this);
    m_popup->setContent(m_panel);
    // With the list unfolded it takes two presses to close: the first folds the list and clears
    // the flag, the second then finds it folded and closes the popover.
    m_popup->onEscape = [this] {
        if (escape(m_languagesPresented) == EscapeEffect::foldList)
            setLanguagesPresented(false);
        else
            setPresented(false);
    };
    // The single place that emits presentedChanged(false), so a close that did not come through
    // setPresented is reported as well. Folding the list here makes the next opening start with
    // the options alone.
    connect(m_popup, &BrandPopup::closed, this, [this] {
        setLanguagesPresented(false);
        Q_EMIT presentedChanged(false);
    });

    connect(m_button, &QPushButton::clicked, this, [this] { setPresented(!presented()); });
    connect(this, &ZezurezezOptions::presentedChanged, m_button,
            [this](bool presented) { Accessibility::setExpanded(m_button, presented); });
    connect(this, &ZezurezezOptions::languagesPresentedChanged, m_panel->translate->language,
            [this](bool presented) { Accessibility::setExpanded(m_panel->translate->language, presented); });
    connect(m_panel->ownStyle, &QAbstractButton::clicked, this, [this] { chooseOwnStyle(); });
    connect(m_panel->styleMenu, &BrandMenuButton::chosen, this,
            [this] { m_state.setStyleRevision(m_panel->styleMenu->selection()); });
    // Passes no language, so the click asks for a change of the on/off value alone; chooseLanguage
    // is the one that names a target.
    connect(m_panel->translate->check, &QAbstractButton::clicked, this,
            [this] { m_state.setTranslation(!m_state.translationEnabled(), std::nullopt); });
    connect(m_panel->translate->language, &QAbstractButton::clicked, this,
            [this] { setLanguagesPresented(!m_languagesPresented); });
    for (LanguageRow* row : std::as_const(m_panel->rows))
        connect(row, &QAbstractButton::clicked, this, [this, language = row->language()] { chooseLanguage(language); });

    // One click can fire several of these, such as a language choice that also turns translation
    // on; the binding merges them into one refresh.
    follow(this, [this] { refresh(); })
        .on(&m_state, &AppState::profilesChanged, &AppState::styleRevisionChanged, &AppState::translationEnabledChanged,
            &AppState::translationTargetChanged, &AppState::languageChanged);
    // Only later changes of the pending job close the popover, not the job there is when it is built.
    if (m_state.pending())
        m_pendingKey = m_state.pending()->key;
    // pendingDidChange() runs right here for the first time. With the key stored just above it
    // compares equal and returns.
    follow(this, [this] { pendingDidChange(); }).on(&m_state, &AppState::pendingChanged);
}

ZezurezezOptions::~ZezurezezOptions() = default;

bool ZezurezezOptions::presented() const
{
    // Read from the popup each time and not from a flag, so the answer stays right when the popup
    // closes on its own.
    return m_popup->isVisible();
}

void ZezurezezOptions::setPresented(bool presented)
{
    if (presented == this->presented())
        return;
    if (!presented) {
        // Nothing is emitted here: the handler of BrandPopup::closed folds the list and sends the
        // signal.
        m_popup->close();
        return;
    }
    // A change made earlier in this turn of the event loop may still be waiting in the binding.
    // Refreshing directly gives the popover its current content and size before it is placed.
    refresh();
    m_popup->open(PopupPlacement::Edge::below);
    // The panel itself takes the keyboard, so opening the popover does not put the focus on one of
    // the options.
    m_panel->setFocus(Qt::PopupFocusReason);
    Q_EMIT presentedChanged(true);
}

void ZezurezezOptions::setLanguagesPresented(bool presented)
{
    if (presented == m_languagesPresented)
        return;
    // Set before the focus is moved, because focusLanguage leaves the focus alone while this flag
    // is false. The list is also shown first, since a hidden row cannot take the keyboard.
    m_languagesPresented = presented;
    m_panel->divider->setVisible(presented);
    m_panel->list->setVisible(presented);
    if (presented) {
        focusLanguage(m_state.translationTarget());
    } else {
        m_focusedLanguage.reset();
        // Folding in an open popover hands the keyboard back to the button that unfolds the list;
        // with the popover closed, the focus is left where it is.
        if (m_popup->isVisible())
            m_panel->translate->language->setFocus(Qt::OtherFocusReason);
    }
    // The panel has just changed width: folded it is 8 + 226 + 8 = 242, unfolded 8 + 226 + 8 + 1 +
    // 8 + 180 + 8 = 439.
    if (m_popup->isVisible())
        m_popup->refit();
    Q_EMIT languagesPresentedChanged(presented);
}

void ZezurezezOptions::focusLanguage(std::optional<TranslationLanguage> language)
{
    m_focusedLanguage = language;
    // While the list is folded the value is stored but no hidden row is given the focus.
    if (language && m_languagesPresented) {
        if (LanguageRow* row = m_panel->row(*language); row && !row->hasFocus())
            row->setFocus(Qt::OtherFocusReason);
    }
    for (LanguageRow* row : std::as_const(m_panel->rows))
        row->update();
}

void ZezurezezOptions::listKey(ListKey key)
{
    // Qualified because the member function of the same name hides the rule of the namespace
    // inside this class.
    const ListKeyEffect effect = ZezurezezOptionsRules::listKey(m_focusedLanguage, m_state.translationTarget(), key);
    if (effect.fold)
        setLanguagesPresented(false);
    else if (effect.focus)
        focusLanguage(effect.focus);
}

void ZezurezezOptions::chooseOwnStyle()
{
    // Read once before the change, as both the closing rule and the new value depend on the old
    // one. Off with no ready style closes the popover and then calls setOwnStyle(true); on with no
    // ready style leaves it open and calls setOwnStyle(false).
    const bool uses = m_state.usesOwnStyle();
    if (closesBeforeOwnStyle(uses, m_state.readyStyles().size()))
        setPresented(false);
    m_state.setOwnStyle(!uses);
}

void ZezurezezOptions::chooseLanguage(TranslationLanguage language)
{
    // Choosing a language also turns translation on if it was off. The list then folds, but the
    // popover stays open.
    m_state.setTranslation(true, language);
    setLanguagesPresented(false);
}

void ZezurezezOptions::pendingDidChange()
{
    const std::optional<QString> key =
        m_state.pending() ? std::optional<QString>(m_state.pending()->key) : std::nullopt;
    // Signals about the same job change nothing here. Going from no job to "a" closes the popover;
    // "a" ending just stores the empty key, so a later job that is again "a" counts as new.
    if (key == m_pendingKey)
        return;
    m_pendingKey = key;
    if (m_state.pending()) {
        // Folded first, so the closed handler finds nothing left to fold. Both calls return at
        // once when the popover is already closed and the list folded.
        setLanguagesPresented(false);
        setPresented(false);
    }
}

void ZezurezezOptions::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Refreshes within the event itself and not on the next turn, since the texts are set by code
    // and do not translate themselves.
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

// Derives all it shows from the state, so it can run at any time and any number of times, also
// while the popover is hidden. Whether the list is unfolded and which row is focused are left
// untouched.
void ZezurezezOptions::refresh()
{
    const bool usesOwnStyle = m_state.usesOwnStyle();
    const bool translating = m_state.translationEnabled();
    const std::vector<StyleProfile> ready = m_state.readyStyles();
    const QString on = lorvane::tr(QStringLiteral("On"));
    const QString off = lorvane::tr(QStringLiteral("Off"));

    // The header knows just a QPushButton, because OptionsButton is local to this file; the cast
    // holds since the constructor creates no other kind.
    auto* button = static_cast<OptionsButton*>(m_button);
    button->setText(lorvane::tr(QStringLiteral("Option")));
    button->setDot(anyOn(usesOwnStyle, translating));
    const QString optionsName = lorvane::tr(QStringLiteral("Zezurezez options"));
    describe(button, optionsName, anyOn(usesOwnStyle, translating) ? on : off);
    // The open popover holds the keyboard focus itself, so it carries the same name.
    describe(m_panel, optionsName, QString());
    // A translated text or the dot changes the width, and both widgets have a fixed size policy,
    // so the layouts around them must ask for the hint again.
    button->updateGeometry();
    updateGeometry();

    m_panel->ownStyle->setText(lorvane::tr(QStringLiteral("Use my style")));
    // The accessible name is read back from the text, so the text has to be set first.
    describe(m_panel->ownStyle, m_panel->ownStyle->text(), usesOwnStyle ? on : off);
    m_panel->ownStyle->setActive(usesOwnStyle);

    const bool showsMenu = showsStyleMenu(usesOwnStyle, ready.size());
    m_panel->styleMenu->setTitle(lorvane::tr(QStringLiteral("Writing style")));
    // The new choices go in before the selection, so the revision is set against the current rows
    // and not the previous ones.
    m_panel->styleMenu->setChoices(styleChoices(ready));
    m_panel->styleMenu->setSelection(m_state.styleRevision());
    // Closes the menu's list before its button is hidden, so it is not left open without the
    // control it belongs to.
    if (!showsMenu)
        m_panel->styleMenu->closeList();
    m_panel->styleMenuBox->setVisible(showsMenu);

    const QString translateText = lorvane::tr(QStringLiteral("Translate"));
    m_panel->translate->setActive(translating);
    // The check has no text of its own, so its accessible name has to be given here.
    describe(m_panel->translate->check, translateText, translating ? on : off);
    const QString target = targetName(m_state.translationTarget());
    m_panel->translate->language->setTexts(translateText, target, translating);
    describe(m_panel->translate->language, lorvane::tr(QStringLiteral("Translation language")), target);

    m_panel->listHeading->setText(lorvane::tr(QStringLiteral("Translation language")));
    for (LanguageRow* row : std::as_const(m_panel->rows)) {
        row->setText(targetName(row->language()));
        describe(row, row->text(), QString());
        // Compared with the state on each refresh, so the mark moves off the old target in the
        // same pass that sets the new one.
        row->setChecked(row->language() == m_state.translationTarget());
        row->update();
    }
    // A style menu that appeared or went away changes the panel's height. A hidden popup is
    // skipped, because setPresented refreshes before it opens.
    if (m_popup->isVisible())
        m_popup->refit();
}

} // namespace lorvane
