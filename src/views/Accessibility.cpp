/*
 * Keeps what assistive technology should hear about a widget in dynamic properties on the widget
 * itself, and answers Qt's accessibility queries from them. Marking a widget stores its kind and
 * installs a factory; when Qt next asks for the widget's interface, the factory builds one that
 * looks the properties up at every query. The setters write the same properties, and those for the
 * checked and expanded states also send an event. The property has to be written before the event
 * goes out, because a listener may query the state while handling it.
 */
#include "views/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace lorvane::Accessibility {

namespace {

constexpr const char* kKindProperty = "lorvaneAccessibleKind";
constexpr const char* kValueProperty = "lorvaneAccessibleValue";
constexpr const char* kCheckedProperty = "lorvaneAccessibleChecked";
constexpr const char* kExpandedProperty = "lorvaneAccessibleExpanded";

// The four child methods of the interface all ask this, so that count, lookup, index and hit test
// agree on whether there are children.
bool withoutChildren(Kind kind)
{
    return kind == Kind::decoration || kind == Kind::combined || kind == Kind::status;
}

bool isSelectable(Kind kind)
{
    return kind == Kind::selectable || kind == Kind::segment || kind == Kind::choice;
}

// The kind alone gives a role; the pressed state and the press or toggle action also need the
// widget to be a QAbstractButton.
bool isButton(Kind kind)
{
    return isSelectable(kind) || kind == Kind::option || kind == Kind::menuButton;
}

/// The interface of a marked widget. It reads the kind from the widget each time, so a widget marked again
/// changes its kind without a new interface.
class MarkedWidget : public QAccessibleWidget
{
public:
    explicit MarkedWidget(QWidget* widget) : QAccessibleWidget(widget) {}

    // The factory builds this interface only for a widget with a kind, so the fallback matters
    // only if the property is cleared later: the widget then reads as a childless label.
    Kind kind() const { return kindOf(widget()).value_or(Kind::combined); }

    QAccessible::Role role() const override
    {
        // With no default case, a compiler can warn when a new kind lacks a role. The return after
        // the switch covers a stored integer that matches no enumerator.
        switch (kind()) {
        case Kind::decoration:
            return QAccessible::Graphic;
        case Kind::combined:
            return QAccessible::StaticText;
        case Kind::selectable:
        case Kind::menuButton:
            return QAccessible::Button;
        case Kind::segmentBar:
            return QAccessible::PageTabList;
        case Kind::segment:
            return QAccessible::PageTab;
        case Kind::choice:
            return QAccessible::ListItem;
        case Kind::option:
            return QAccessible::CheckBox;
        case Kind::status:
            return QAccessible::StatusBar;
        case Kind::window:
            return QAccessible::Window;
        case Kind::image:
            return QAccessible::Graphic;
        }
        return QAccessible::Client;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const Kind kind = this->kind();
        auto* button = qobject_cast<QAbstractButton*>(widget());
        if (kind == Kind::decoration)
            state.invisible = true;
        if (isSelectable(kind)) {
            // Qt would call a checkable button a check box; these are chosen, not ticked.
            state.selectable = true;
            state.selected = button && button->isChecked();
        }
        if (kind == Kind::option) {
            state.checkable = true;
            // An option's tick comes from setChecked, not from the button's own isChecked. Until
            // the first call the property is invalid and reads as false.
            state.checked = widget()->property(kCheckedProperty).toBool();
        }
        if (kind == Kind::menuButton) {
            const bool expanded = widget()->property(kExpandedProperty).toBool();
            state.expandable = true;
            state.expanded = expanded;
            state.collapsed = !expanded;
        }
        if (isButton(kind) && button && button->isDown())
            state.pressed = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (kind() == Kind::decoration)
            return {};
        if (t == QAccessible::Value) {
            const QVariant value = widget()->property(kValueProperty);
            // A value set to an empty string is still valid and is returned as it is; a widget
            // that was given none falls through to Qt's text.
            if (value.isValid())
                return value.toString();
        }
        QString text = QAccessibleWidget::text(t);
        // An accessible name set on the widget wins; the label stands in only when Qt finds none.
        // "&Open" is then read as "Open".
        if (t == QAccessible::Name && text.isEmpty()) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
                text = button->text();
                text.remove(QLatin1Char('&'));
            }
        }
        return text;
    }

    // Qt leaves popup windows out of the application's children, so an open popup of a menu button is
    // reached through the button: it is the button's last child, and the button its parent.
    int childCount() const override
    {
        return withoutChildren(kind()) ? 0 : QAccessibleWidget::childCount() + int(openPopups().size());
    }
    QAccessibleInterface* child(int index) const override
    {
        if (withoutChildren(kind()) || index < 0)
            return nullptr;
        // Qt's own children come first, open popups after them. With 2 own children and 1 popup,
        // childCount is 3, child(2) takes popup 2 - 2 = 0, and indexOfChild gives 2 + 0 = 2 for
        // it.
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        const QList<QWidget*> popups = openPopups();
        return index - own < popups.size() ? QAccessible::queryAccessibleInterface(popups.at(index - own)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (withoutChildren(kind()) || !child)
            return -1;
        const int index = QAccessibleWidget::indexOfChild(child);
        if (index >= 0)
            return index;
        // An object that is not a widget casts to null, which the popup list does not contain, so
        // the result is -1.
        const qsizetype popup = openPopups().indexOf(qobject_cast<QWidget*>(child->object()));
        return popup < 0 ? -1 : QAccessibleWidget::childCount() + int(popup);
    }
    QAccessibleInterface* parent() const override
    {
        QWidget* owner = widget()->parentWidget();
        // The counterpart of child(): both directions must agree or the tree cannot be walked back
        // up. This override runs only for a popup that is itself marked.
        if (widget()->isWindow() && owner && kindOf(owner) == Kind::menuButton)
            return QAccessible::queryAccessibleInterface(owner);
        return QAccessibleWidget::parent();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return withoutChildren(kind()) ? nullptr : QAccessibleWidget::childAt(x, y);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<QAbstractButton*>(widget()) && widget()->isEnabled() && isButton(kind()))
            names.prepend(ownAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        // The button's own action ends here even when it is disabled; other actions, such as
        // setting the focus, go on to Qt.
        if (button && isButton(kind()) && action == ownAction()) {
            if (button->isEnabled())
                button->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // Built afresh for each query, so a popup that has closed or been destroyed is not kept. An
    // index is therefore good only while the same popups stay open.
    QList<QWidget*> openPopups() const
    {
        QList<QWidget*> popups;
        if (kind() != Kind::menuButton)
            return popups;
        for (QObject* child : widget()->children()) {
            auto* window = qobject_cast<QWidget*>(child);
            if (window && window->isWindow() && window->isVisible())
                popups << window;
        }
        return popups;
    }

    // Shared by actionNames and doAction, so the name offered is the name accepted.
    QString ownAction() const
    {
        return kind() == Kind::option ? QAccessibleActionInterface::toggleAction()
                                      : QAccessibleActionInterface::pressAction();
    }
};

// Null lets Qt go on to its other factories, so unmarked widgets keep their usual interface. Qt
// caches and owns the one returned here.
QAccessibleInterface* interfaceFor(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->property(kKindProperty).isValid())
        return nullptr;
    return new MarkedWidget(widget);
}

void installOnce()
{
    // Qt asks the factory installed last first. This runs once a widget exists, hence after
    // QApplication has installed the factory for standard widgets, and so ours is asked before it.
    static const bool installed = [] {
        QAccessible::installFactory(&interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

// The flags in `changed` say which states changed, not their new values; those are read from the
// interface.
void notifyState(QWidget* widget, QAccessible::State changed)
{
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void mark(QWidget* widget, Kind kind)
{
    if (!widget)
        return;
    installOnce();
    // Read before the property is written, since afterwards a kind is always found. It keeps a
    // second mark from adding a second connection, which would announce each toggle twice.
    const bool wasMarked = kindOf(widget).has_value();
    widget->setProperty(kKindProperty, int(kind));
    // An interface Qt made before the mark (a name set earlier while a screen reader listens) is cached for
    // the widget's lifetime: drop it so the next question gets ours.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(widget);
    // With nothing cached, the query above already builds a MarkedWidget, as the kind is set by
    // then, and nothing is dropped.
    if (existing && !dynamic_cast<MarkedWidget*>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    if (!wasMarked && isSelectable(kind)) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // Qt reports a toggle as a change of "checked"; a selectable element announces "selected".
            QObject::connect(button, &QAbstractButton::toggled, button, [button] {
                QAccessibleEvent selection(button, QAccessible::Selection);
                QAccessible::updateAccessibility(&selection);
            });
        }
    }
}

std::optional<Kind> kindOf(const QWidget* widget)
{
    const QVariant kind = widget ? widget->property(kKindProperty) : QVariant();
    if (!kind.isValid())
        return std::nullopt;
    return Kind(kind.toInt());
}

void setValue(QWidget* widget, const QString& value)
{
    if (!widget)
        return;
    widget->setProperty(kValueProperty, value);
}

void setChecked(QWidget* widget, bool checked)
{
    if (!widget)
        return;
    // The first call announces even `false`, as there is no earlier value to compare: false,
    // false, true sends an event, none, then an event.
    const QVariant before = widget->property(kCheckedProperty);
    widget->setProperty(kCheckedProperty, checked);
    if (before.isValid() && before.toBool() == checked)
        return;
    QAccessible::State changed;
    changed.checked = true;
    notifyState(widget, changed);
}

void setExpanded(QWidget* widget, bool expanded)
{
    if (!widget)
        return;
    const QVariant before = widget->property(kExpandedProperty);
    widget->setProperty(kExpandedProperty, expanded);
    if (before.isValid() && before.toBool() == expanded)
        return;
    // Both flags are named because the interface reports them as opposites, so one change flips
    // the two.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    notifyState(widget, changed);
}

} // namespace lorvane::Accessibility
