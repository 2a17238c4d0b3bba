// Renders every registered window and view state into PNG files, in the light and dark schemes and in the
// chosen interface languages, so a person can look at them. Arguments: [--out DIR] [--languages en,de,...]
// [--widows] [filter ...]; a state is rendered when its name contains one of the filters (all states without any).
// With --widows it also names every wrapped label whose last line holds a single word.
#include "Gallery.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "platform/Appearance.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/LineBreaks.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QLoggingCategory>
#include <QTextLayout>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <map>
#include <memory>

namespace lorvane::gallery {

namespace {

std::map<QString, Factory>& registry()
{
    static std::map<QString, Factory> states;
    return states;
}

QStringList& missed()
{
    static QStringList states;
    return states;
}

/// The gallery signs nobody in and never reaches the user's secrets.
class NoSecrets final : public SecretStore
{
public:
    Status read(const QString&, const QString&, QByteArray*) override { return Status::NotFound; }
    Status update(const QString&, const QString&, const QByteArray&) override { return Status::Unavailable; }
    Status add(const QString&, const QString&, const QByteArray&) override { return Status::Unavailable; }
    Status remove(const QString&, const QString&) override { return Status::NotFound; }
};

/// Pictures are taken still and opaque, in the scheme the gallery pins on each view.
class StillAppearance final : public Appearance
{
public:
    bool dark() const override { return Brand::applicationScheme() == ColorScheme::dark; }
    bool reduceMotion() const override { return true; }
    bool reduceTransparency() const override { return true; }
};

QColor backdrop(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? Brand::grey(0.16) : Brand::grey(0.93);
}

/// The offscreen platform has no window manager to pass size hints or window states to, and says so for every
/// window the gallery shows; what is left is for a person to read.
QtMessageHandler standardHandler = nullptr;

void quietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    standardHandler(type, context, message);
}

/// The wrapped labels of a window whose last line is one word alone ("it.", "an."), as they are laid out now.
QStringList widowsIn(QWidget* window)
{
    QStringList found;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || !label->wordWrap() || label->textFormat() == Qt::RichText)
            continue;
        const QString text = label->text();
        if (text.simplified().count(QLatin1Char(' ')) < 2)
            continue;
        // A brand label draws its last two words bound together where they fit a line.
        const QString shown = qobject_cast<BrandLabel*>(label)
                                  ? LineBreaks::keepLastWordsTogether(text, QFontMetricsF(label->font()),
                                                                      label->contentsRect().width())
                                  : text;
        QTextLayout layout(shown, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QTextLine> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->contentsRect().width());
            lines.append(line);
        }
        layout.endLayout();
        if (lines.size() < 2)
            continue;
        const QString last = shown.mid(lines.last().textStart(), lines.last().textLength()).trimmed();
        if (!last.contains(QLatin1Char(' ')) && !last.contains(QChar(0x00A0)))
            found.append(text);
    }
    return found;
}

} // namespace

int add(const QString& name, Factory factory)
{
    registry()[name] = std::move(factory);
    return int(registry().size());
}

void misses(const QString& state, const QString& what)
{
    missed() << state + QStringLiteral(": ") + what;
}

} // namespace lorvane::gallery

int main(int argc, char** argv)
{
    using namespace lorvane;
    gallery::standardHandler = qInstallMessageHandler(gallery::quietPlatformNotes);
    // The views' own account of what they do is for whoever asks for it (QT_LOGGING_RULES).
    QLoggingCategory::setFilterRules(
        QStringLiteral("app.lorvane.desktop.*.debug=false\napp.lorvane.desktop.*.info=false"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lorvane-gallery"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder of the pictures."),
                                 QStringLiteral("dir"), QStringLiteral("gallery"));
    QCommandLineOption languagesOption(QStringLiteral("languages"), QStringLiteral("Interface languages."),
                                       QStringLiteral("codes"), QStringLiteral("en,de"));
    QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("Only list the states."));
    QCommandLineOption widowsOption(QStringLiteral("widows"),
                                    QStringLiteral("Name wrapped labels that end in a word alone on its line."));
    parser.addOptions({outOption, languagesOption, listOption, widowsOption});
    parser.addPositionalArgument(QStringLiteral("filter"), QStringLiteral("Parts of state names to render."));
    parser.process(app);

    QTextStream out(stdout);
    const QStringList filters = parser.positionalArguments();
    const auto wanted = [&](const QString& name) {
        if (filters.isEmpty())
            return true;
        for (const QString& filter : filters)
            if (name.contains(filter))
                return true;
        return false;
    };

    Platform platform;
    platform.secretStore = std::make_shared<gallery::NoSecrets>();
    platform.appearance = std::make_shared<gallery::StillAppearance>();
    Platform::install(platform);

    // The gallery never touches the user's preferences.
    QTemporaryDir home;
    Preferences::useFile(home.filePath(QStringLiteral("preferences.ini")));

    const QDir folder(parser.value(outOption));
    QDir().mkpath(folder.absolutePath());
    int rendered = 0;
    for (const auto& [name, factory] : gallery::registry()) {
        if (!wanted(name))
            continue;
        if (parser.isSet(listOption)) {
            out << name << '\n';
            continue;
        }
        for (const QString& language : parser.value(languagesOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                Preferences::setUiLanguage(language);
                Brand::setApplicationScheme(scheme);
                std::unique_ptr<QWidget> widget(factory({scheme, language}));
                if (!widget)
                    continue;
                Brand::pinScheme(widget.get(), scheme);
                if (!widget->testAttribute(Qt::WA_Resized))
                    widget->adjustSize();
                widget->show();
                QApplication::processEvents();
                // Drawn on a clear picture and laid over the backdrop, as a compositor does: what a translucent
                // window clears shows the backdrop, not black.
                // At the screen's scale, in device pixels, as a window on that screen is drawn.
                const qreal ratio = widget->devicePixelRatioF();
                QImage drawn((QSizeF(widget->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                drawn.setDevicePixelRatio(ratio);
                drawn.fill(Qt::transparent);
                widget->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
                QPixmap picture(drawn.size());
                picture.setDevicePixelRatio(ratio);
                picture.fill(gallery::backdrop(scheme));
                {
                    QPainter painter(&picture);
                    painter.drawImage(0, 0, drawn);
                }
                if (parser.isSet(widowsOption))
                    for (const QString& text : gallery::widowsIn(widget.get()))
                        out << name << " (" << language << "): " << text << '\n';
                QString file = name;
                file.replace(QLatin1Char('/'), QLatin1Char('-'));
                file += QLatin1Char('-') + QString(scheme == ColorScheme::dark ? "dark" : "light") + QLatin1Char('-') +
                        language + QStringLiteral(".png");
                const QString path = folder.filePath(file);
                if (!picture.save(path)) {
                    out << "could not write " << path << '\n';
                    return 1;
                }
                ++rendered;
            }
        }
    }
    if (!parser.isSet(listOption))
        out << rendered << " pictures in " << folder.absolutePath() << '\n';
    Platform::install({});
    for (const QString& miss : std::as_const(gallery::missed()))
        out << "not as named: " << miss << '\n';
    return gallery::missed().isEmpty() ? 0 : 1;
}
