/*
 * Builds a column of labels around a browser sign-in button and keeps it in step with the session
 * state. The constructor makes the widgets, then `retranslate` fills in the wording and `restyle`
 * the colours; both end in `refresh`, which sets what depends on the state: the button's label,
 * icon and availability, and the error. A change of the busy flag or the error runs `refresh`
 * alone, while a dynamic property or parent change runs `restyle`. The widgets must all exist
 * before any of the three is called.
 */
#include "views/panel/SignInView.h"

#include "views/brand/artwork/BrandMark.h"

#include "core/Localization.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "views/ViewBinding.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/palette/TypeScale.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lorvane {

namespace {

// The designs' text styles, in points.
constexpr qreal kNameSize = 24;
constexpr int kBrandMarkSize = 36;
constexpr int kSignInSpacing = 16;
constexpr int kIconSize = 14;

// The label starts empty: its text is set by the caller, and its colour comes later, when
// `restyle` passes it to `colour`.
QLabel* textLabel(const QString& name, qreal size, QFont::Weight weight, QWidget* parent)
{
    // Drawn in the colour its palette is given below, and wrapped without a word alone on the last line.
    auto* label = new BrandLabel(QString(), Brand::font(size, weight), {}, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// Works on a copy of the label's palette, so the roles not named here keep their colours.
void colour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
}

} // namespace

SignInView::SignInView(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("signInView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSignInSpacing);
    // This stretch and the equal one at the end share the spare height, which keeps the content
    // vertically centred.
    column->addStretch(1);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_mark = new BrandMark(this);
    m_mark->setObjectName(QStringLiteral("brandMark"));
    m_mark->setFixedSize(kBrandMarkSize, kBrandMarkSize);
    m_mark->setAccessibleName(QStringLiteral("Lorvane"));
    header->addWidget(m_mark);
    // The product's name is never translated.
    m_name = textLabel(QStringLiteral("productName"), kNameSize, QFont::DemiBold, this);
    m_name->setText(QStringLiteral("Lorvane"));
    // `textLabel` turns wrapping on; the name is kept on one line beside the mark.
    m_name->setWordWrap(false);
    header->addWidget(m_name);
    header->addStretch(1);
    // The header has to stay the column's second item: `setBrandMark` looks it up at index 1, the
    // stretch above being index 0.
    column->addLayout(header);

    m_title = textLabel(QStringLiteral("signInTitle"), TypeScale::kTitle3, QFont::Normal, this);
    column->addWidget(m_title);
    m_introduction = textLabel(QStringLiteral("signInIntroduction"), TypeScale::kBody, QFont::Normal, this);
    column->addWidget(m_introduction);
    m_error = textLabel(QStringLiteral("signInError"), TypeScale::kBody, QFont::Normal, this);
    // Lets the reader select the error message, to copy it elsewhere, with the mouse or the
    // keyboard.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(m_error);

    m_signIn = new BrandActionButton(QString(), true, this);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    m_signIn->setIconSize(QSize(kIconSize, kIconSize));
    // A sign-in that is already running is not started twice: the button is disabled while busy.
    connect(m_signIn, &QPushButton::clicked, this, [this] {
        if (!m_state.busy())
            m_state.login();
    });
    column->addWidget(m_signIn, 0, Qt::AlignLeft);

    m_ways = textLabel(QStringLiteral("signInWays"), TypeScale::kCallout, QFont::Normal, this);
    column->addWidget(m_ways);
    m_accountNote = textLabel(QStringLiteral("signInAccountNote"), TypeScale::kCaption, QFont::Normal, this);
    column->addWidget(m_accountNote);
    column->addStretch(1);

    retranslate();
    restyle();
    follow(this, [this] { refresh(); }).on(&m_state, &AppState::busyChanged, &AppState::errorChanged);
}

// The view becomes the new mark's parent and deletes the old one, so a pointer kept to the old
// mark is invalid afterwards.
void SignInView::setBrandMark(QWidget* mark)
{
    // Passing the mark already in place would delete it and then go on using it, so that call does
    // nothing; neither does null, which leaves the present mark standing.
    if (!mark || mark == m_mark)
        return;
    mark->setParent(this);
    mark->setObjectName(QStringLiteral("brandMark"));
    mark->setFixedSize(kBrandMarkSize, kBrandMarkSize);
    layout()->itemAt(1)->layout()->replaceWidget(m_mark, mark);
    delete m_mark;
    m_mark = mark;
    m_mark->show();
}

void SignInView::retranslate()
{
    m_title->setText(lorvane::tr(QStringLiteral("Your words. A little more clarity.")));
    m_introduction->setText(
        lorvane::tr(QStringLiteral("Sign in with your Lorvane account to use your shared plan and allowance.")));
    m_ways->setText(lorvane::tr(QStringLiteral("Continue with Google, Apple or your email in the browser.")));
    // The host is read from the API's base address each time, so the note names the server in use;
    // only the words before it are translated.
    m_accountNote->setText(lorvane::tr(QStringLiteral("Account and subscription settings stay on ")) +
                           APIClient::base().host() + QLatin1Char('.'));
    refresh();
}

void SignInView::restyle()
{
    const ColorScheme scheme = Brand::schemeOf(this);
    const QColor ink = Brand::ink(scheme);
    const QColor muted = Brand::mutedInk(scheme);
    colour(m_name, ink);
    colour(m_title, ink);
    colour(m_introduction, muted);
    colour(m_error, Brand::red(scheme));
    colour(m_ways, muted);
    colour(m_accountNote, muted);
    // The button's icon is drawn in a colour that depends on the scheme, and `refresh` is where it
    // is made.
    refresh();
}

void SignInView::refresh()
{
    const bool busy = m_state.busy();
    m_signIn->setEnabled(!busy);
    m_signIn->setText(busy ? lorvane::tr(QStringLiteral("Opening browser…"))
                           : lorvane::tr(QStringLiteral("Sign in with browser")));
    // Read back from the button, so assistive technology gets the busy wording as well.
    m_signIn->setAccessibleName(m_signIn->text());
    const auto colours = BrandActionStyle::colours(true, Brand::schemeOf(this), false);
    m_signIn->setIcon(Symbols::icon(QStringLiteral("arrow.up.forward.app"), colours.foreground, kIconSize));
    // The state's message is translated only here, which is why a change of language has to pass
    // through `refresh`. Without an error the label is hidden and its text emptied, so no earlier
    // message lingers in it.
    const auto& error = m_state.error();
    m_error->setVisible(error.has_value());
    m_error->setText(error ? lorvane::tr(*error) : QString());
    QWidget::update();
}

bool SignInView::event(QEvent* event)
{
    // A scheme pinned on this view or its window after it was built.
    if (event->type() == QEvent::DynamicPropertyChange || event->type() == QEvent::ParentChange)
        restyle();
    return QWidget::event(event);
}

} // namespace lorvane
