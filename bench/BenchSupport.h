#pragma once

// What several benchmarks stand on: a secret store that holds nothing, and a document of the editor's kind.
#include "core/document/RichDocument.h"
#include "platform/SecretStore.h"

#include <QLatin1Char>
#include <QString>

#include <utility>
#include <vector>

namespace lorvane::bench {

/// The state asks for a saved session nobody has here, and keeps none.
class NoSecrets final : public SecretStore
{
public:
    Status read(const QString&, const QString&, QByteArray*) override { return Status::NotFound; }
    Status update(const QString&, const QString&, const QByteArray&) override { return Status::NotFound; }
    Status add(const QString&, const QString&, const QByteArray&) override { return Status::Success; }
    Status remove(const QString&, const QString&) override { return Status::NotFound; }
};

/// `paragraphs` paragraphs of 60 characters each, with bold, grey and list items mixed in: 400 of them make the
/// 24,000 characters the service takes.
inline RichDocument documentOf(int paragraphs)
{
    std::vector<RichBlock> blocks;
    for (int i = 0; i < paragraphs; ++i) {
        RichRun start(QStringLiteral("Paragraph %1 opens with plain words, ").arg(i, 4, 10, QLatin1Char('0')));
        RichRun rest(QString(60 - start.text.size(), QLatin1Char('x')));
        if (i % 3 == 0)
            rest.bold = true;
        if (i % 10 == 0)
            rest.color = QStringLiteral("#999999");
        RichBlock block({start, rest});
        if (i % 7 == 0) {
            block.type = QStringLiteral("li");
            block.list = QStringLiteral("ol");
            block.depth = i % 2;
        }
        blocks.push_back(block);
    }
    return RichDocument(std::move(blocks));
}

} // namespace lorvane::bench
