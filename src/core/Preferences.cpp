/*
 * Reads and writes the preferences through a short-lived QSettings object per call. Getters go
 * through `raw` and then a type check that replaces an unusable value with a default or nothing.
 * Setters go through `setValue`, which writes the file privately, raises the revision and only
 * then emits `preferenceChanged`. The shared state is the override path, guarded by a mutex, and
 * the atomic revision counter, which caches such as the interface language compare with the number
 * they stored.
 */
#include "core/Preferences.h"

#include "core/Notifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QVariantList>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

namespace lorvane {

namespace {

QMutex fileMutex;
QString overrideFile;
// Atomic because `writePrivately` raises it without holding `fileMutex`, from whichever thread
// writes.
std::atomic<quint64> revisions{0};

// A fresh object per call: QSettings objects are not to be shared between threads, while objects on the
// same file within one process see each other's changes at once.
std::unique_ptr<QSettings> store()
{
    QString file;
    {
        // Held only while the path is copied, so file access never runs under the lock.
        QMutexLocker lock(&fileMutex);
        file = overrideFile;
    }
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Lorvane"),
                                       QStringLiteral("Lorvane"));
}

// An absent key gives an invalid QVariant and so the fallback, while a stored empty text is
// returned as it is.
QString stringOr(const char* key, const char* fallback)
{
    const QVariant value = Preferences::raw(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return QString::fromLatin1(fallback);
}

// The INI file keeps every value as text, so a Boolean written earlier comes back as "true" or "false".
bool boolOr(const char* key, bool fallback)
{
    const QVariant value = Preferences::raw(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    // The match is exact: text such as "1" or "True" ends here, as does an absent key.
    return fallback;
}

// Accepts numeric types and text that parses as a number; Booleans, lists and invalid values give
// nothing.
std::optional<double> numberOf(const QVariant& value)
{
    double number = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        number = value.toDouble();
        break;
    case QMetaType::QString: {
        // Numbers read back from the file arrive as text.
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    // Text such as "inf" or "nan" parses successfully, so parsing alone does not keep it out.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

// A list read back from INI text arrives as strings: "640, 480" becomes a QStringList, is
// converted to variants and yields (640, 480). One element, three elements or one unreadable
// number refuses the whole pair.
std::optional<std::pair<double, double>> pairOf(const char* key)
{
    const QVariantList list = [&] {
        const QVariant value = Preferences::raw(key);
        if (value.typeId() == QMetaType::QVariantList)
            return value.toList();
        if (value.typeId() == QMetaType::QStringList) {
            QVariantList converted;
            for (const QString& text : value.toStringList())
                converted.append(text);
            return converted;
        }
        return QVariantList();
    }();
    if (list.size() != 2)
        return std::nullopt;
    const auto first = numberOf(list.at(0));
    const auto second = numberOf(list.at(1));
    if (!first || !second)
        return std::nullopt;
    return std::make_pair(*first, *second);
}

// Both sides must be above zero, so a stored "640, 0" counts as no size at all.
std::optional<QSizeF> sizeOf(const char* key)
{
    const auto pair = pairOf(key);
    if (!pair || pair->first <= 0 || pair->second <= 0)
        return std::nullopt;
    return QSizeF(pair->first, pair->second);
}

// The preferences are the user's alone, like the workspace: their folder is made 0700 before the file is written
// (the file is replaced through a temporary file in it), and the file 0600, whatever the umask.
void writePrivately(const std::function<void(QSettings&)>& change)
{
    const std::unique_ptr<QSettings> settings = store();
    const QFileInfo file(settings->fileName());
    const QString folder = file.absolutePath();
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Missing parents get default permissions; only the last folder is created owner-only from the
    // start.
    if (QDir().mkpath(QFileInfo(folder).absolutePath()) && !QFileInfo::exists(folder))
        QDir().mkdir(folder, ownerOnly | QFileDevice::ExeOwner);
    // Also covers a folder that already existed, whose mode `mkdir` did not set.
    QFile::setPermissions(folder, ownerOnly | QFileDevice::ExeOwner);
    change(*settings);
    // The file must be written out before its permissions are set, since the write may create or
    // replace it.
    settings->sync();
    QFile::setPermissions(file.absoluteFilePath(), ownerOnly);
    // Raised after the change, so a value cached under the old number is read again. A cache must
    // take the revision before it reads the value, as `L10n::language` does.
    ++revisions;
}

void setValue(const char* key, const QVariant& value)
{
    writePrivately([&](QSettings& settings) { settings.setValue(QLatin1String(key), value); });
    // Emitted last, so a slot that reads the preference back finds the new value and the new
    // revision.
    Q_EMIT Notifier::instance().preferenceChanged(QLatin1String(key));
}

void setPair(const char* key, double first, double second)
{
    // Both numbers share one key, so they change together and cause a single notification.
    setValue(key, QVariantList{first, second});
}

} // namespace

void Preferences::useFile(const QString& path)
{
    QMutexLocker lock(&fileMutex);
    overrideFile = path;
    // Invalidates cached values, which came from the previous file; no `preferenceChanged` is
    // emitted here.
    ++revisions;
}

quint64 Preferences::revision()
{
    return revisions;
}

QVariant Preferences::raw(const char* key)
{
    return store()->value(QLatin1String(key));
}

void Preferences::remove(const char* key)
{
    writePrivately([&](QSettings& settings) { settings.remove(QLatin1String(key)); });
    Q_EMIT Notifier::instance().preferenceChanged(QLatin1String(key));
}

std::optional<QString> Preferences::uiLanguage()
{
    // There is no default here, so the caller can tell "never chosen" and use the system locale. A
    // stored empty text counts as a choice, which `languageFor` turns into "en".
    const QVariant value = raw(kUiLanguage);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

void Preferences::setUiLanguage(const QString& code)
{
    setValue(kUiLanguage, code);
}

QString Preferences::theme()
{
    return stringOr(kTheme, kDefaultTheme);
}

void Preferences::setTheme(const QString& theme)
{
    setValue(kTheme, theme);
}

bool Preferences::disableAnimations()
{
    return boolOr(kDisableAnimations, false);
}

void Preferences::setDisableAnimations(bool disabled)
{
    setValue(kDisableAnimations, disabled);
}

QString Preferences::hotkey()
{
    return stringOr(kHotkey, kDefaultHotkey);
}

void Preferences::setHotkey(const QString& hotkey)
{
    setValue(kHotkey, hotkey);
}

QString Preferences::selectionAction()
{
    return stringOr(kSelectionAction, kDefaultSelectionAction);
}

void Preferences::setSelectionAction(const QString& action)
{
    setValue(kSelectionAction, action);
}

bool Preferences::permissionsOnboardingCompleted()
{
    return boolOr(kPermissionsOnboardingCompleted, false);
}

void Preferences::setPermissionsOnboardingCompleted(bool completed)
{
    setValue(kPermissionsOnboardingCompleted, completed);
}

std::optional<QPointF> Preferences::panelTrailingAnchor()
{
    // Unlike the sizes, a position may be zero or negative, so "-120, 40" is accepted.
    const auto pair = pairOf(kPanelTrailingAnchor);
    if (!pair)
        return std::nullopt;
    return QPointF(pair->first, pair->second);
}

void Preferences::setPanelTrailingAnchor(const QPointF& anchor)
{
    setPair(kPanelTrailingAnchor, anchor.x(), anchor.y());
}

std::optional<QSizeF> Preferences::settingsPreferredSize()
{
    return sizeOf(kSettingsPreferredSize);
}

void Preferences::setSettingsPreferredSize(const QSizeF& size)
{
    setPair(kSettingsPreferredSize, size.width(), size.height());
}

std::optional<QSizeF> Preferences::historyPreferredSize()
{
    return sizeOf(kHistoryPreferredSize);
}

void Preferences::setHistoryPreferredSize(const QSizeF& size)
{
    setPair(kHistoryPreferredSize, size.width(), size.height());
}

} // namespace lorvane
