#pragma once

class QWidget;

namespace lorvane {

/// Bringing a message to where the person is looking.
namespace InView {

/// The room kept above and below the widget once it is scrolled to.
inline constexpr int kMargin = 16;

/// Scrolls each scroll area around `widget`, innermost first, so that the whole widget is seen. A widget just
/// shown is placed by the layouts first. Nothing happens while the widget is not on screen.
void reveal(QWidget* widget);

} // namespace InView

} // namespace lorvane
