#pragma once

#include "session/state/AppState.h"

#include <QWidget>

class QLabel;

namespace lorvane {

class BrandActionButton;
class BrandLabel;
class FittedImage;

/// The review of a captured screen area before its text is recognised: the image as large as the screen
/// allows, a progress line while recognition runs, the error of a failed recognition, and Cancel and
/// Recognize. Recognition happens on this computer; nothing is sent to the service from here. The screen
/// shows the image waiting in the state's review and follows its recognition.
class CaptureConfirmation : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 16;
    static constexpr int kRowSpacing = 10;
    static constexpr int kImageRadius = 12;
    static constexpr int kImagePadding = 12;

    explicit CaptureConfirmation(AppState& state, QWidget* parent = nullptr);

    /// Drops the review and its error, unless recognition runs.
    void cancel();
    /// Starts recognising the image in review; returns at once. Does nothing while recognition runs.
    void recognize();

    /// What `recognize` recognises with; the state's on-device recogniser unless replaced (tests do).
    void setRecognizer(AppState::Recognizer recognizer) { m_recognizer = std::move(recognizer); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();

    AppState& m_state;
    AppState::Recognizer m_recognizer;
    BrandLabel* m_title = nullptr;
    BrandLabel* m_hint = nullptr;
    FittedImage* m_image = nullptr;
    QWidget* m_progress = nullptr;
    BrandLabel* m_progressText = nullptr;
    QLabel* m_error = nullptr;
    BrandLabel* m_note = nullptr;
    BrandActionButton* m_cancel = nullptr;
    BrandActionButton* m_recognize = nullptr;
};

} // namespace lorvane
