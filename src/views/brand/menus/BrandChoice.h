#pragma once

#include <QString>

#include <optional>

namespace lorvane {

/// One option of a choice control (the brand menu, the segmented control): the value it writes into the
/// selection, its title already in the interface language, and an optional symbol drawn before the title.
template <typename ID> struct BrandChoice
{
    ID id;
    QString title;
    std::optional<QString> symbol;

    bool operator==(const BrandChoice&) const = default;
};

} // namespace lorvane
