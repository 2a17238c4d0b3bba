#pragma once

// Rich text records for the text tests: runs and blocks built in one line, and a document as compact JSON, which
// shows every attribute when a comparison fails.
#include "core/document/RichDocument.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace lorvane::test {

inline QString json(const RichDocument& document)
{
    return QString::fromUtf8(QJsonDocument(document.toJson().toObject()).toJson(QJsonDocument::Compact));
}

inline RichRun run(const QString& text, const std::function<void(RichRun&)>& change = {})
{
    RichRun result(text);
    if (change)
        change(result);
    return result;
}

inline RichBlock block(const QString& type, std::vector<RichRun> runs,
                       const std::function<void(RichBlock&)>& change = {})
{
    RichBlock result(std::move(runs));
    result.type = type;
    if (change)
        change(result);
    return result;
}

} // namespace lorvane::test
