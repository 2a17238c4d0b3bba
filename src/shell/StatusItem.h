#pragma once

#include "core/ProcessingActivity.h"

#include <QObject>
#include <QString>

#include <optional>

namespace lorvane {

class AppState;

/// The tray item and its menus: the item's image, tooltip and label follow what runs and whether a finished
/// job waits to be looked at; its menu shows the panel, opens the settings and quits. It asks for those
/// through its signals; the delegate answers them.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    /// Which picture the item shows.
    enum class Image {
        /// The tool artwork: nothing runs and nothing waits.
        idle,
        /// A job is pending.
        working,
        /// A finished job's result waits to be looked at.
        unread,
    };

    /// What the item shows: its text (an English key, shown through `tr`) and its picture.
    struct Look
    {
        QString text;
        Image image = Image::idle;
        bool operator==(const Look&) const = default;
    };

    /// The text follows what runs (a job or a recognition), the picture follows the pending job: a job that is
    /// pending but not busy shows the working picture with the idle text.
    static Look look(std::optional<ProcessingActivity> activity, bool pending, bool completionUnread,
                     const std::optional<QString>& finishedTitle);

    explicit StatusItem(AppState& state, QObject* parent = nullptr);
    ~StatusItem() override;

    /// Builds the item and its menu; only the first call does anything.
    void create();
    /// Shows the look of the state's activity and `completionUnread`.
    void update(bool completionUnread);
    /// Takes the menu titles again in the current interface language.
    void localize();

    Look currentLook() const { return m_look; }

Q_SIGNALS:
    /// "Show Lorvane".
    void showRequested();
    /// "Settings".
    void settingsRequested();
    /// "Quit Lorvane".
    void quitRequested();

private:
    AppState& m_state;
    Look m_look{QStringLiteral("Show Lorvane"), Image::idle};
    bool m_created = false;
};

} // namespace lorvane
