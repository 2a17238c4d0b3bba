#pragma once

#include "support/ViewFixture.h"

#include "shell/placement/WindowPlacement.h"
#include "shell/windows/WindowPresentation.h"

#include <QWidget>

#include <memory>

namespace lorvane::test {

/// What a test of the shell's windows stands on: the view fixture, the placement and presentation over its
/// state, and a stand-in for the floating panel (a frameless tool window of the panel's size), registered with
/// the presentation. The test registers the windows it needs.
class PresentationFixture : protected ViewFixture
{
protected:
    void setUpPresentation()
    {
        setUpView();
        m_placement = std::make_unique<WindowPlacement>(*m_state);
        m_presentation = std::make_unique<WindowPresentation>(*m_state, *m_placement);
        m_panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        m_panel->resize(418, 67);
        m_presentation->setPanel(m_panel.get());
    }

    void tearDownPresentation()
    {
        m_presentation.reset();
        m_placement.reset();
        m_panel.reset();
        tearDownView();
    }

    std::unique_ptr<WindowPlacement> m_placement;
    std::unique_ptr<WindowPresentation> m_presentation;
    std::unique_ptr<QWidget> m_panel;
};

} // namespace lorvane::test
