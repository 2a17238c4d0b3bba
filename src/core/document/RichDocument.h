#pragma once

#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace lorvane {

/// The document limits the service accepts.
namespace DocumentLimits {
constexpr qint64 blocks = 400;
constexpr qint64 runs = 2048;
constexpr qint64 characters = 24000;
} // namespace DocumentLimits

/// A document that breaks the service contract. It says neither which rule failed nor anything in words:
/// the caller chooses what to show.
class ContractError : public std::exception
{
public:
    enum class Kind { document };

    explicit ContractError(Kind kind = Kind::document) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    const char* what() const noexcept override { return "document breaks the service contract"; }
    bool operator==(const ContractError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

/// A stretch of text with one set of character attributes. An absent attribute and `false` differ.
struct RichRun
{
    QString text;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strike;
    std::optional<QString> color;
    std::optional<QString> highlight;
    std::optional<QString> link;

    RichRun() = default;
    explicit RichRun(QString runText) : text(std::move(runText)) {}

    static RichRun fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const RichRun& other) const;
};

/// One paragraph.
struct RichBlock
{
    QString type = QStringLiteral("p");
    std::vector<RichRun> runs;
    std::optional<QString> list;
    std::optional<qint64> depth;
    std::optional<qint64> indent;
    std::optional<QString> align;

    RichBlock() = default;
    explicit RichBlock(std::vector<RichRun> blockRuns) : runs(std::move(blockRuns)) {}

    static RichBlock fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const RichBlock& other) const;
};

/// The one document format: job input, drafts, editor contents, saved work and files all pass through it.
struct RichDocument
{
    qint64 version = 1;
    std::vector<RichBlock> blocks;

    RichDocument() = default;
    explicit RichDocument(std::vector<RichBlock> documentBlocks) : blocks(std::move(documentBlocks)) {}

    /// Plain text to document: one paragraph per piece between two line feeds, nothing trimmed or dropped.
    static RichDocument fromText(const QString& text);
    /// Document to plain text: paragraphs joined with two line feeds, trimmed at both ends.
    QString text() const;
    /// The same document when it keeps the service contract; throws `ContractError` otherwise.
    const RichDocument& validated() const;

    static RichDocument fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const RichDocument& other) const;
};

} // namespace lorvane
