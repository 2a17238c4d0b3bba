#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <vector>

namespace lorvane {

/// One writing sample of the style builder. Names need not be unique: the identifier alone tells two
/// samples apart in the list.
struct StyleSample
{
    QUuid id;
    /// The file's name with its extension, or "Pasted text" and a number.
    QString name;
    /// Trimmed of white space at both ends.
    QString text;

    bool operator==(const StyleSample& other) const = default;
};

/// What the user has gathered in the style builder: it belongs to the settings window, not to the page, so
/// it outlives switching panes and closing the window.
struct StyleDraft
{
    /// The writing language of the samples: "en" or "uk".
    QString language = QStringLiteral("en");
    std::vector<StyleSample> samples;
    /// The paste field's text.
    QString paste;
    bool consent = false;

    /// The samples' texts, in order.
    QStringList texts() const
    {
        QStringList all;
        for (const StyleSample& sample : samples)
            all << sample.text;
        return all;
    }
};

} // namespace lorvane
