#include "settings/style/StylePage.h"

#include "settings/window/SettingsModel.h"
#include "settings/controls/InView.h"
#include "settings/style/StyleBuilder.h"
#include "settings/style/StyleCard.h"
#include "settings/style/StyleDraft.h"
#include "settings/style/StylePageRules.h"
#include "settings/style/StyleSampleFiles.h"
#include "settings/style/StyleShapes.h"

#include "core/Localization.h"
#include "core/style/StyleSamples.h"
#include "core/Teardown.h"
#include "core/jobs/ToolMode.h"
#include "session/service/APIClient.h"
#include "session/service/StyleRequests.h"
#include "session/state/AppState.h"
#include "session/state/StateTexts.h"
#include "views/Accessibility.h"
#include "views/ViewBinding.h"
#include "views/brand/menus/BrandConfirmation.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/brand/palette/TypeScale.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <set>

namespace lorvane {

namespace {

constexpr char kApproved[] = "Your style is ready. Select it in the Zezurezez.";
constexpr char kDeleted[] = "Style deleted.";
constexpr char kNotReady[] = "Add at least 1,200 words across 3 texts, with 100 words or more in each.";
constexpr char kDeleteQuestion[] = "Delete this style guide and its evidence excerpts?";
constexpr char kDeleteConfirm[] = "Delete this style";

/// What the page says about a failed request: the error's own sentence, else the general one.
QString failureNotice(const std::exception_ptr& error)
{
    return StateTexts::errorDisplay(error).message;
}

} // namespace

StylePage::StylePage(AppState& state, SettingsModel& model, QWidget* parent)
    : SettingsPage(SettingsPane::style, state, model, parent)
{
    m_refresh = [state = QPointer<AppState>(&state)]() -> QCoro::Task<void> {
        return state ? state->refreshStylePage() : []() -> QCoro::Task<void> { co_return; }();
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    auto* noticeBox = new StyleShapes::Box(10, StyleShapes::faded(StyleShapes::ink, 0.07), {}, this);
    noticeBox->setObjectName(QStringLiteral("styleNotice"));
    auto* noticeLayout = new QVBoxLayout(noticeBox);
    noticeLayout->setContentsMargins(12, 12, 12, 12);
    m_noticeText = StyleShapes::text(QString(), Brand::font(TypeScale::kCallout), StyleShapes::ink, noticeBox);
    m_noticeText->setObjectName(QStringLiteral("styleNoticeText"));
    noticeLayout->addWidget(m_noticeText);
    // Read out again whenever the message changes.
    Accessibility::mark(noticeBox, Accessibility::Kind::status);
    noticeBox->hide();
    m_noticeBox = noticeBox;
    column->addWidget(m_noticeBox);

    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setSpacing(kSpacing);
    column->addLayout(m_cardColumn);

    m_builder = new StyleBuilder(draft(), this);
    column->addWidget(m_builder);
    // What answers a press of the builder shows below the control pressed: shown at the top of the page, it
    // pushed that control down under the pointer.
    connect(m_builder, &StyleBuilder::chooseFilesRequested, this, [this] {
        m_pressed = m_builder->uploadArea();
        chooseFiles();
        m_pressed = nullptr;
    });
    connect(m_builder, &StyleBuilder::filesDropped, this, [this](const QList<QUrl>& urls) {
        m_pressed = m_builder->uploadArea();
        // Each dropped file is tried on its own: one that is refused does not keep the others out.
        for (const QUrl& url : urls)
            addFiles({url});
        m_pressed = nullptr;
    });
    connect(m_builder, &StyleBuilder::addExampleRequested, this, [this] {
        m_pressed = m_builder->addExampleButton();
        addPasted();
        m_pressed = nullptr;
    });
    connect(m_builder, &StyleBuilder::removeRequested, this, &StylePage::removeSample);
    connect(m_builder, &StyleBuilder::createRequested, this, [this] { build(); });
    connect(m_builder, &StyleBuilder::privacyRequested, this, &StylePage::openPrivacyPolicy);

    follow(this, [this] { refreshCards(); }).on(&state, &AppState::stylePageChanged);
}

StylePage::~StylePage()
{
    // The poll's wait ends here and now, while the page is whole, and finds it no longer shown: it stops
    // instead of waiting for a turn of the event loop that may never come.
    m_shown = false;
    const Teardown teardown;
    endPollWait();
    closeConfirmation();
}

void StylePage::setRefresh(Refresh refresh)
{
    m_refresh = std::move(refresh);
}

void StylePage::setWait(Wait wait)
{
    m_wait = std::move(wait);
}

StyleDraft& StylePage::draft() const
{
    return model().styleDraft();
}

bool StylePage::building() const
{
    return StylePageRules::building(state().stylePage());
}

QList<StyleCard*> StylePage::cards() const
{
    QList<StyleCard*> ordered;
    for (int i = 0; i < m_cardColumn->count(); ++i)
        if (auto* card = qobject_cast<StyleCard*>(m_cardColumn->itemAt(i)->widget()))
            ordered << card;
    return ordered;
}

BrandPopup* StylePage::confirmation() const
{
    return m_confirmation;
}

StyleCard* StylePage::card(const QString& revision) const
{
    const auto found = m_cards.find(revision);
    return found == m_cards.end() ? nullptr : found->second;
}

void StylePage::setNotice(const QString& notice, QWidget* near)
{
    m_notice = notice;
    if (notice.isEmpty()) {
        showNotice();
    } else if (near && near->isVisible()) {
        showNear(near);
    } else {
        if (m_noticeBox->parentWidget() != this) {
            if (QLayout* holder = m_noticeBox->parentWidget()->layout())
                holder->removeWidget(m_noticeBox);
            static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_noticeBox);
        }
        showNotice();
        // The box sits at the top of the page, which may be scrolled down to the builder: the page scrolls up to
        // it, or the outcome would go unseen.
        InView::reveal(m_noticeBox);
    }
    Q_EMIT noticeChanged();
}

void StylePage::showNear(QWidget* near)
{
    // The answer to a press stands right above the control pressed, and the page scrolls by its height, so the
    // control stays under the pointer; where the page cannot scroll that far (it fits its window), the answer
    // goes below the control instead, which moves nothing above it.
    QScrollArea* area = nullptr;
    for (QWidget* around = parentWidget(); around && !area; around = around->parentWidget())
        area = qobject_cast<QScrollArea*>(around);
    const int scrolled = area ? area->verticalScrollBar()->value() : 0;
    const int before = near->mapTo(window(), QPoint(0, 0)).y();
    const auto moved = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return near->mapTo(window(), QPoint(0, 0)).y() - before;
    };
    m_builder->placeBeside(m_noticeBox, near, true);
    showNotice();
    if (const int shift = moved(); shift != 0 && area)
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + shift);
    if (moved() != 0) {
        if (area)
            area->verticalScrollBar()->setValue(scrolled);
        m_builder->placeBeside(m_noticeBox, near, false);
        showNotice();
        moved();
    }
    InView::reveal(m_noticeBox);
}

void StylePage::showNotice()
{
    m_noticeText->setText(lorvane::tr(m_notice));
    m_noticeBox->setAccessibleName(m_noticeText->text());
    m_noticeBox->setVisible(!m_notice.isEmpty());
}

void StylePage::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    refreshEnabled();
    Q_EMIT submittingChanged();
}

void StylePage::refreshEnabled()
{
    m_builder->setEnabled(!m_submitting && !building());
}

void StylePage::refreshCards()
{
    const std::vector<StyleProfile>& profiles = state().stylePage();
    std::set<QString> listed;
    for (const StyleProfile& profile : profiles) {
        // Two guides with one revision would be one card; the first stands, as the service lists it.
        if (!listed.insert(profile.revision).second)
            continue;
        if (StyleCard* existing = card(profile.revision)) {
            existing->setProfile(profile);
            continue;
        }
        auto* created = new StyleCard(profile, this);
        const QString revision = profile.revision;
        connect(created, &StyleCard::approveClicked, this, [this, created] { approve(created->profile()); });
        connect(created, &StyleCard::openClicked, this, [this] { state().choose(ToolMode::zezurezez); });
        connect(created, &StyleCard::deleteClicked, this, [this, revision] { askToDelete(revision); });
        m_cards.emplace(revision, created);
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (listed.count(it->first)) {
            ++it;
            continue;
        }
        if (m_deleting == it->first)
            closeConfirmation();
        delete it->second;
        it = m_cards.erase(it);
    }
    // The cards stay the same widgets; only their order follows the list.
    while (m_cardColumn->count() > 0)
        delete m_cardColumn->takeAt(0);
    std::set<QString> placed;
    for (const StyleProfile& profile : profiles)
        if (placed.insert(profile.revision).second)
            m_cardColumn->addWidget(card(profile.revision));

    if (m_revealLanguage) {
        // The new guide is the one being built or waiting for review; an older one in the language may be listed
        // beside it.
        const auto inLanguage = [this](const StyleProfile& profile) { return profile.language == *m_revealLanguage; };
        auto guide = std::find_if(profiles.begin(), profiles.end(), [&](const StyleProfile& profile) {
            return inLanguage(profile) && (profile.state == QLatin1String("building") ||
                                           profile.state == QLatin1String("review"));
        });
        if (guide == profiles.end())
            guide = std::find_if(profiles.begin(), profiles.end(), inLanguage);
        if (guide != profiles.end()) {
            m_revealLanguage.reset();
            // A card just placed is shown by its layout on the next turn of the event loop; revealed after it.
            QMetaObject::invokeMethod(
                this, [shown = QPointer<StyleCard>(card(guide->revision))] { InView::reveal(shown); },
                Qt::QueuedConnection);
        }
    }

    const bool nowBuilding = building();
    refreshEnabled();
    if (nowBuilding != m_lastBuilding) {
        m_lastBuilding = nowBuilding;
        // The poll waits afresh, or ends, by the new value.
        endPollWait();
    }
    ensurePolling();
}

void StylePage::askToDelete(const QString& revision)
{
    StyleCard* owner = card(revision);
    if (!owner)
        return;
    closeConfirmation();
    m_deleting = revision;
    BrandPopup* popup = BrandConfirmation::popover(owner->deleteButton(), QString::fromLatin1(kDeleteQuestion),
                                                   QString::fromLatin1(kDeleteConfirm));
    m_confirmation = popup;
    auto* confirmation = static_cast<BrandConfirmation*>(popup->content());
    // A click outside, Escape and Cancel all end the same way: nothing is deleted.
    connect(popup, &BrandPopup::closed, this, [this, popup] {
        if (m_confirmation == popup) {
            m_deleting.reset();
            m_confirmation = nullptr;
        }
        popup->deleteLater();
    });
    connect(confirmation, &BrandConfirmation::cancelled, this, [this] { closeConfirmation(); });
    connect(confirmation, &BrandConfirmation::confirmed, this, [this, revision] {
        StyleCard* confirmed = card(revision);
        // The popover closes before the request leaves.
        closeConfirmation();
        if (confirmed)
            remove(confirmed->profile());
    });
    popup->open(PopupPlacement::Edge::below);
}

void StylePage::closeConfirmation()
{
    m_deleting.reset();
    if (BrandPopup* popup = m_confirmation) {
        m_confirmation = nullptr;
        popup->close();
    }
}

QCoro::Task<void> StylePage::approve(StyleProfile profile)
{
    QPointer<StylePage> self(this);
    const std::stop_token visit = this->visit();
    QPointer<AppState> state(&this->state());
    APIClient* client = &state->client();
    std::optional<QString> failure;
    try {
        QCoro::Task<void> request = StyleRequests::approve(client, profile.language, profile.revision);
        co_await request;
    } catch (...) {
        failure = failureNotice(std::current_exception());
    }
    if (self && !visit.stop_requested())
        setNotice(failure ? *failure : QString::fromLatin1(kApproved));
    // The guide did change on the service: the lists follow even when the page went, so the rewrite options
    // offer it at once.
    if (failure || !state)
        co_return;
    QCoro::Task<void> refresh = self ? m_refresh() : state->refreshStylePage();
    co_await refresh;
}

QCoro::Task<void> StylePage::remove(StyleProfile profile)
{
    QPointer<StylePage> self(this);
    const std::stop_token visit = this->visit();
    QPointer<AppState> state(&this->state());
    APIClient* client = &state->client();
    std::optional<QString> failure;
    try {
        QCoro::Task<void> request = StyleRequests::remove(client, profile.language);
        co_await request;
    } catch (...) {
        failure = failureNotice(std::current_exception());
    }
    if (self && !visit.stop_requested())
        setNotice(failure ? *failure : QString::fromLatin1(kDeleted));
    if (failure || !state)
        co_return;
    QCoro::Task<void> refresh = self ? m_refresh() : state->refreshStylePage();
    co_await refresh;
}

void StylePage::chooseFiles()
{
    if (m_submitting || building())
        return;
    const QList<QUrl> urls = model().chooseSamples(this);
    if (!urls.isEmpty())
        addFiles(urls);
}

void StylePage::addFiles(const QList<QUrl>& urls)
{
    if (m_submitting || building())
        return;
    setNotice(QString());
    for (const QUrl& url : urls) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        const StyleSampleFiles::Reading reading = StyleSampleFiles::read(path);
        if (reading.refusal) {
            setNotice(*reading.refusal, m_pressed);
            break;
        }
        if (!add(reading.text, QFileInfo(path).fileName()))
            break;
    }
    m_builder->refresh();
}

bool StylePage::addPasted()
{
    setNotice(QString());
    const QString name =
        lorvane::tr(QStringLiteral("Pasted text")) + QLatin1Char(' ') + QString::number(draft().samples.size() + 1);
    const bool added = add(draft().paste, name);
    if (added)
        draft().paste.clear();
    m_builder->refresh();
    return added;
}

bool StylePage::add(const QString& text, const QString& name)
{
    const QString trimmed = text.trimmed();
    if (const std::optional<QString> refusal = StyleSamples::refusal(trimmed, draft().texts())) {
        setNotice(*refusal, m_pressed);
        return false;
    }
    draft().samples.push_back({QUuid::createUuid(), name, trimmed});
    return true;
}

void StylePage::removeSample(const QUuid& id)
{
    std::vector<StyleSample>& samples = draft().samples;
    std::erase_if(samples, [&id](const StyleSample& sample) { return sample.id == id; });
    m_builder->refresh();
}

QCoro::Task<void> StylePage::build()
{
    if (m_submitting || building())
        co_return;
    setNotice(QString());
    const QPointer<QWidget> create = m_builder->createButton();
    m_pressed = create;
    const bool pasteRefused = !draft().paste.trimmed().isEmpty() && !addPasted();
    m_pressed = nullptr;
    if (pasteRefused)
        co_return;
    const QStringList texts = draft().texts();
    if (!StyleSamples::ready(texts)) {
        setNotice(QString::fromLatin1(kNotReady), create);
        co_return;
    }
    setSubmitting(true);
    QPointer<StylePage> self(this);
    const std::stop_token visit = this->visit();
    QPointer<AppState> state(&this->state());
    QPointer<SettingsModel> model(&this->model());
    APIClient* client = &state->client();
    const QString language = draft().language;
    std::set<QUuid> sent;
    for (const StyleSample& sample : draft().samples)
        sent.insert(sample.id);
    std::optional<QString> failure;
    try {
        QCoro::Task<void> request = StyleRequests::build(client, draft().language, texts, draft().consent);
        co_await request;
    } catch (...) {
        failure = failureNotice(std::current_exception());
    }
    const bool current = self && !visit.stop_requested();
    if (failure) {
        if (current) {
            // The builder takes its controls back first: the answer stands among them.
            setSubmitting(false);
            setNotice(*failure, create);
        }
        co_return;
    }
    // The service has the samples now: they leave the list and the consent is asked again next time, even
    // when the page went meanwhile. Samples added elsewhere since then stay.
    if (model) {
        std::erase_if(model->styleDraft().samples,
                      [&sent](const StyleSample& sample) { return sent.count(sample.id); });
        model->styleDraft().consent = false;
    }
    if (current) {
        m_builder->refresh();
        m_revealLanguage = language;
    }
    if (state) {
        QCoro::Task<void> refresh = current ? m_refresh() : state->refreshStylePage();
        co_await refresh;
    }
    if (self && !visit.stop_requested())
        setSubmitting(false);
}

void StylePage::openPrivacyPolicy()
{
    QUrl url = APIClient::base();
    url.setPath(url.path() + QStringLiteral("/privacy"));
    QDesktopServices::openUrl(url);
}

void StylePage::showEvent(QShowEvent* event)
{
    SettingsPage::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    refreshOnce();
    ensurePolling();
}

void StylePage::hideEvent(QHideEvent* event)
{
    SettingsPage::hideEvent(event);
    m_shown = false;
    m_revealLanguage.reset();
    endPollWait();
}

void StylePage::endPollWait()
{
    if (!m_pollWait)
        return;
    // Held here while the request runs: the wait may end, and the poll with it, inside the request.
    std::stop_source wait = *m_pollWait;
    m_pollWait.reset();
    wait.request_stop();
}

QCoro::Task<void> StylePage::refreshOnce()
{
    QCoro::Task<void> refresh = m_refresh();
    co_await refresh;
}

void StylePage::ensurePolling()
{
    if (m_shown && !m_polling && building())
        poll();
}

QCoro::Task<void> StylePage::poll()
{
    QPointer<StylePage> self(this);
    m_polling = true;
    while (m_shown && building()) {
        std::stop_source waiting;
        m_pollWait = waiting;
        QCoro::Task<bool> wait =
            m_wait ? m_wait(StylePageRules::kPollMilliseconds / 1000.0, waiting.get_token())
                   : AppState::sleep(std::chrono::milliseconds(StylePageRules::kPollMilliseconds), waiting.get_token());
        co_await wait;
        if (!self)
            co_return;
        m_pollWait.reset();
        // Hidden, or the guides changed meanwhile: look again whether to go on, and wait afresh if so.
        if (waiting.stop_requested())
            continue;
        QCoro::Task<void> refresh = m_refresh();
        co_await refresh;
        if (!self)
            co_return;
    }
    m_polling = false;
}

void StylePage::changeEvent(QEvent* event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        showNotice();
}

} // namespace lorvane
